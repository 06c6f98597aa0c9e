#include "engine/system/mt64.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/number_text.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/tokenizer.h"

Mt64State mt64_state = {{}, MT64_INDEX_UNSEEDED, 1};

namespace {

// MT19937-64 constants (Matsumoto and Nishimura).
constexpr int kMiddle = 156;
constexpr uint64_t kMatrixA = 0xB5026F5AA96619E9ULL;
constexpr uint64_t kUpperMask = 0xFFFFFFFF80000000ULL;
constexpr uint64_t kLowerMask = 0x7FFFFFFFULL;
constexpr uint64_t kSeedMultiplier = 6364136223846793005ULL;
constexpr int kDefaultSeed = 123456789;

// Token room of set rngstate: longer tokens are cut to TOKEN_MAX characters.
constexpr int kTokenMax = 5012;

// Field positions of the state text.
constexpr int kWordsAt = 3;
constexpr int kVersionAt = kWordsAt + 16 * MT64_WORDS;  // 4995
constexpr int kIndexAt = kVersionAt + 4;                // 4999
constexpr int kCheckAt = kIndexAt + 8;                  // 5007

constexpr char kHex[] = "0123456789abcdef";

bool is_lower_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 0;
}

void hex_write(char *out, uint64_t v, int digits) {
    for (int i = digits - 1; i >= 0; --i) {
        out[i] = kHex[v & 15];
        v >>= 4;
    }
}

void regenerate(uint64_t *mt) {
    static constexpr uint64_t mag01[2] = {0, kMatrixA};
    int i = 0;
    for (; i < MT64_WORDS - kMiddle; ++i) {
        uint64_t x = (mt[i] & kUpperMask) | (mt[i + 1] & kLowerMask);
        mt[i] = mt[i + kMiddle] ^ (x >> 1) ^ mag01[x & 1];
    }
    for (; i < MT64_WORDS - 1; ++i) {
        uint64_t x = (mt[i] & kUpperMask) | (mt[i + 1] & kLowerMask);
        mt[i] = mt[i + kMiddle - MT64_WORDS] ^ (x >> 1) ^ mag01[x & 1];
    }
    uint64_t x = (mt[MT64_WORDS - 1] & kUpperMask) | (mt[0] & kLowerMask);
    mt[MT64_WORDS - 1] = mt[kMiddle - 1] ^ (x >> 1) ^ mag01[x & 1];
}

// Reads the state token and refuses anything after it: 0 with the token in
// out, or the return code already reported.
int read_state_token(std::string *out) {
    const char *tok = tok_get(&cmd_tok, tok_delims_nopm);
    size_t n = std::strlen(tok);
    if (n > static_cast<size_t>(kTokenMax)) n = kTokenMax;
    out->assign(tok, n);
    const char *more = tok_get(&cmd_tok, tok_delims);
    if (more[0] != '\0') return err_found_where_expected(more, 1, nullptr, 0);
    return 0;
}

int apply_state(const std::string &tok) {
    if (mt64_state_parse(tok.c_str()) == 0) return 0;
    return rng_state_invalid(tok.c_str(), "mt64 state", true);
}

}  // namespace

namespace {

// Makes the next word available: seeds an unseeded stream, regenerates a
// used-up block.
void ready_next(Mt64State &s) {
    if (s.index == MT64_INDEX_UNSEEDED) mt64_seed(kDefaultSeed);
    if (s.index < 0 || s.index >= MT64_WORDS) {
        regenerate(s.words);
        s.index = 0;
    }
}

inline uint64_t temper(uint64_t x) {
    x ^= (x >> 29) & 0x5555555555555555ULL;
    x ^= (x << 17) & 0x71D67FFFEDA60000ULL;
    x ^= (x << 37) & 0xFFF7EEE000000000ULL;
    x ^= x >> 43;
    return x;
}

// 52 random bits centred in their cell, ((x >> 12) + 0.5) * 2^-52: never
// exactly 0 or 1. Formed as 1 + (x >> 12) * 2^-52 (the bits put straight
// into the fraction) less 1 - 2^-53, which is exact and so the same number,
// without an integer conversion: the fill loop then runs on vector lanes.
inline double uniform_of(uint64_t x) {
    const uint64_t one_plus = 0x3FF0000000000000ULL | x >> 12;
    double d;
    std::memcpy(&d, &one_plus, sizeof d);
    return d - (1.0 - 0x1p-53);
}

}  // namespace

uint64_t mt64_next64() {
    Mt64State &s = mt64_state;
    ready_next(s);
    return temper(s.words[s.index++]);
}

double mt64_uniform() { return uniform_of(mt64_next64()); }

void mt64_uniform_fill(double *out, size_t n) {
    Mt64State &s = mt64_state;
    // A block's words at a time, so that the loop keeps nothing but the
    // words and the output in memory.
    for (size_t k = 0; k < n;) {
        ready_next(s);
        const size_t take = std::min(n - k, static_cast<size_t>(MT64_WORDS - s.index));
        const uint64_t *w = s.words + s.index;
        for (size_t j = 0; j < take; ++j) out[k + j] = uniform_of(temper(w[j]));
        s.index += static_cast<int32_t>(take);
        k += take;
    }
}

void mt64_seed(int v) {
    // |INT_MIN| wraps to INT_MIN in 32 bits and is widened as a signed
    // value, as earlier streams were seeded.
    const int32_t m = v < 0 ? static_cast<int32_t>(0u - static_cast<uint32_t>(v)) : v;
    const int64_t a = m;
    uint64_t *mt = mt64_state.words;
    mt[0] = static_cast<uint64_t>(a);
    for (int i = 1; i < MT64_WORDS; ++i)
        mt[i] = kSeedMultiplier * (mt[i - 1] ^ (mt[i - 1] >> 62)) + static_cast<uint64_t>(i);
    mt64_state.index = MT64_WORDS;
    mt64_state.version = 1;
}

char *mt64_state_text(char *buf) {
    // The state the next draw would start from: an unseeded stream seeds
    // itself first, as a draw does.
    if (mt64_state.index == MT64_INDEX_UNSEEDED) mt64_seed(kDefaultSeed);
    buf[0] = 'X';
    buf[1] = 'A';
    buf[2] = 'A';
    for (int i = 0; i < MT64_WORDS; ++i) hex_write(buf + kWordsAt + 16 * i, mt64_state.words[i], 16);
    hex_write(buf + kVersionAt, static_cast<uint16_t>(mt64_state.version), 4);
    hex_write(buf + kIndexAt, static_cast<uint32_t>(mt64_state.index), 8);
    hex_write(buf + kCheckAt, static_cast<uint64_t>(rng_check_value(buf, kCheckAt)), 4);
    buf[MT64_STATE_LEN] = 0;
    return buf;
}

int mt64_state_parse(const char *text) {
    if (!text || std::strlen(text) != static_cast<size_t>(MT64_STATE_LEN) || text[0] != 'X') return 1;
    for (int i = kWordsAt; i < MT64_STATE_LEN; ++i)
        if (!is_lower_hex(text[i])) return 1;
    uint16_t check = 0;
    hex_field_read(&check, text + kCheckAt, 2);
    if (check != rng_check_value(text, kCheckAt)) return 1;
    uint16_t version = 0;
    hex_field_read(&version, text + kVersionAt, 2);
    if (version != 1) return 1;
    uint32_t index = 0;
    hex_field_read(&index, text + kIndexAt, 4);
    // Any other index would make the next draw read outside the block.
    if (index > static_cast<uint32_t>(MT64_INDEX_UNSEEDED)) return 1;
    mt64_state.index = static_cast<int32_t>(index);
    mt64_state.version = static_cast<int16_t>(version);
    for (int i = 0; i < MT64_WORDS; ++i) hex_field_read(&mt64_state.words[i], text + kWordsAt + 16 * i, 8);
    return 0;
}

int mt64_set_rngstate() {
    std::string tok;
    if (int rc = read_state_token(&tok)) return rc;
    if (tok.empty()) return err_found_where_expected(nullptr, 0, "mt64 state", 0);
    return apply_state(tok);
}

int mt64_set_seed() {
    std::string tok;
    if (int rc = read_state_token(&tok)) return rc;
    if (!tok.empty() && tok[0] == 'X') return apply_state(tok);
    double x = 0;
    if (tok.empty() || text_to_double(tok.c_str(), &x, false) != 0)
        return err_found_where_expected(tok.c_str(), 1, "integer < 2^31", 0);
    const double r = std::round(x);
    if (!(r >= -2147483648.0 && r <= 2147483647.0))
        return err_found_where_expected(tok.c_str(), 1, "integer < 2^31", 0);
    mt64_seed(static_cast<int>(r));
    return 0;
}

int mt64_set_version(int) {
    mt64_state.version = 1;
    return 1;
}

int mt64_version(int) { return 1400; }

void hex_field_read(void *dst, const char *hex, int nbytes) {
    uint64_t v = 0;
    for (int i = 0; i < 2 * nbytes; ++i) v = (v << 4) | static_cast<uint64_t>(hex_digit(hex[i]));
    switch (nbytes) {
    case 1: { uint8_t b = static_cast<uint8_t>(v); std::memcpy(dst, &b, 1); break; }
    case 2: { uint16_t b = static_cast<uint16_t>(v); std::memcpy(dst, &b, 2); break; }
    case 4: { uint32_t b = static_cast<uint32_t>(v); std::memcpy(dst, &b, 4); break; }
    case 8: std::memcpy(dst, &v, 8); break;
    default: break;
    }
}

int rng_check_value(const char *text, int len) {
    uint32_t h = 0;
    for (int i = 0; i < len; ++i) h = static_cast<uint32_t>(static_cast<unsigned char>(text[i])) + 31u * h;
    return static_cast<int>(h % 20009u);
}

int rng_state_invalid(const char *token, const char *what, bool shorten) {
    std::string shown = token;
    if (shorten && shown.size() > 25) shown = shown.substr(0, 19) + "..." + shown.substr(shown.size() - 3);
    out_class = OUT_ERROR;
    out_apply_class();
    out_tagl("{p}\n");
    out_text(("'" + shown + "'").c_str());
    out_newline();
    out_text("is an invalid ");
    out_text(what);
    out_newline();
    out_tagl("{p_end}\n");
    return 198;
}
