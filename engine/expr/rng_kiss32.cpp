#include "engine/expr/rng_kiss32.h"

#include <cmath>
#include <cstring>
#include <string>

#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/number_text.h"
#include "engine/interp/tokenizer.h"
#include "engine/system/mt64.h"
#include "engine/system/settings.h"

namespace {

constexpr Kiss32State kInitial = {123456789u, 521288629u, 362436069u, 2262615u};
constexpr uint32_t kDefaultSeed = 123456789u;
constexpr int kWarmUp = 100;
constexpr int kRejectingCode = 5;

// The version the engine starts with is 14.20, whose code is 5.
constexpr int16_t kStartCode = 5;

// A state token ends at a blank or at punctuation other than - + . _ and
// backslash.
constexpr char kStateDelims[] = " !\"#$%&'()*,/:;<=>?@[]^`{|}~";

constexpr char kHex[] = "0123456789abcdef";

void hex_write(char *out, uint32_t v, int digits) {
    for (int i = digits - 1; i >= 0; --i) {
        out[i] = kHex[v & 15];
        v >>= 4;
    }
}

bool is_lower_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

// One token and nothing after it: 0 with the token in *out, or the code
// already reported.
int read_token(std::string *out, const char *expected) {
    out->assign(tok_get(&cmd_tok, kStateDelims));
    if (out->empty()) return err_found_where_expected(nullptr, 0, expected, 0);
    if (out->size() >= static_cast<size_t>(KISS32_TOKEN_LIMIT))
        return err_found_where_expected(out->c_str(), 1, expected, 0);
    const char *more = tok_get(&cmd_tok, tok_delims);
    if (more[0] != '\0') return err_found_where_expected(more, 1, nullptr, 0);
    return 0;
}

int apply_state(const std::string &tok) {
    if (kiss32_state_parse(tok.c_str()) == 0) return 0;
    return rng_state_invalid(tok.c_str(), "kiss32 state", false);
}

}  // namespace

Kiss32State kiss32_state = kInitial;
int16_t kiss32_variant = kStartCode;

uint32_t kiss32_next32() {
    Kiss32State &s = kiss32_state;
    s.x = 69069u * s.x + 1234567u;
    s.y ^= s.y << 13;
    s.y ^= s.y >> 17;
    s.y ^= s.y << 5;
    s.z = 65184u * (s.z & 65535u) + (s.z >> 16);
    s.w = 63663u * (s.w & 65535u) + (s.w >> 16);
    return s.x + s.y + s.z + (s.w << 16);
}

double kiss32_uniform() {
    double u = static_cast<double>(kiss32_next32()) * 0x1p-32;
    if (kiss32_variant == kRejectingCode)
        while (u == 0) u = static_cast<double>(kiss32_next32()) * 0x1p-32;
    return u;
}

void kiss32_seed(int seed) {
    // |INT_MIN| is taken modulo 2^32, as the unsigned word holds it.
    uint32_t s = seed < 0 ? 0u - static_cast<uint32_t>(seed) : static_cast<uint32_t>(seed);
    if (s == kDefaultSeed) {
        kiss32_state = kInitial;
    } else {
        kiss32_state = {s, kInitial.y, kInitial.z, kInitial.w};
        const bool rejecting = kiss32_variant == kRejectingCode;
        for (int i = 0; i < kWarmUp; ++i) {
            if (rejecting)
                kiss32_uniform();
            else
                kiss32_next32();
        }
    }
    kiss32_set_version(version_in_force);
}

char *kiss32_state_text(char *out) {
    out[0] = 'X';
    hex_write(out + 1, kiss32_state.x, 8);
    hex_write(out + 9, kiss32_state.y, 8);
    hex_write(out + 17, kiss32_state.z, 8);
    hex_write(out + 25, kiss32_state.w, 8);
    hex_write(out + 33, static_cast<uint16_t>(kiss32_variant), 4);
    hex_write(out + 37, static_cast<uint32_t>(rng_check_value(out, 37)), 4);
    out[KISS32_STATE_LEN] = 0;
    return out;
}

int kiss32_state_parse(const char *text) {
    if (!text) return 1;
    const size_t n = std::strlen(text);
    if (n != static_cast<size_t>(KISS32_STATE_LEN) && n != static_cast<size_t>(KISS32_STATE_LEN_OLD)) return 1;
    if (text[0] != 'X') return 1;
    for (size_t i = 1; i < n; ++i)
        if (!is_lower_hex(text[i])) return 1;
    const int body = static_cast<int>(n) - 4;
    uint16_t check = 0;
    hex_field_read(&check, text + body, 2);
    if (check != rng_check_value(text, body)) return 1;
    uint16_t code = 1;
    if (n == static_cast<size_t>(KISS32_STATE_LEN)) {
        hex_field_read(&code, text + 33, 2);
        if (code < 1 || code > 5) return 1;
    }
    Kiss32State s{};
    hex_field_read(&s.x, text + 1, 4);
    hex_field_read(&s.y, text + 9, 4);
    hex_field_read(&s.z, text + 17, 4);
    hex_field_read(&s.w, text + 25, 4);
    kiss32_state = s;
    kiss32_variant = static_cast<int16_t>(code);
    return 0;
}

int kiss32_version_of_code(int code) {
    switch (code) {
    case 1: return 1110;
    case 2: return 1120;
    case 3: return 1200;
    case 4: return 1210;
    default: return 1400;
    }
}

int kiss32_code_of_version(int version) {
    if (version <= 1110) return 1;
    if (version == 1120) return 2;
    if (version == 1200) return 3;
    if (version >= 1201 && version <= 1399) return 4;
    return 5;
}

void kiss32_set_version(int version) { kiss32_variant = static_cast<int16_t>(kiss32_code_of_version(version)); }

int set_rngstate_kiss32() {
    std::string tok;
    if (int rc = read_token(&tok, "kiss32 state")) return rc;
    return apply_state(tok);
}

int set_seed_kiss32() {
    std::string tok;
    if (int rc = read_token(&tok, "integer < 2^31")) return rc;
    if (tok[0] == 'X') return apply_state(tok);
    double x = 0;
    if (text_to_double(tok.c_str(), &x, false) != 0)
        return err_found_where_expected(tok.c_str(), 1, "integer < 2^31", 0);
    const double r = std::round(x);
    if (!(r >= -2147483648.0 && r <= 2147483647.0))
        return err_found_where_expected(tok.c_str(), 1, "integer < 2^31", 0);
    kiss32_seed(static_cast<int>(r));
    return 0;
}
