#include "engine/system/sort_tiebreak.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/interp/errors.h"
#include "engine/interp/number_text.h"
#include "engine/interp/output_prims.h"
#include "engine/system/memory.h"

namespace {

uint32_t seed_x = SORTSEED_DEFAULT;
int range_lo = 0;
double range_span = 0;

// Bytes of "%d" for any int, with its NUL.
constexpr size_t kIntText = 12;

}  // namespace

int sortseed_next() {
    // 68969 = 3433 + 65536: the product wraps in 32 bits, then the top bit
    // goes, which is the value mod 2^31.
    seed_x = (seed_x * 3433u + seed_x * 65536u) & 0x7FFFFFFFu;
    double u = static_cast<double>(seed_x) / 2147483646.0;
    double d = static_cast<double>(range_lo) + std::trunc(range_span * u + 0.5);
    return static_cast<int>(std::trunc(d));
}

// x_n = 68969^n x_0 mod 2^31: the multiplier's power by repeated squaring.
void sortseed_skip(uint64_t n) {
    uint64_t mult = 68969u, power = 1;
    for (; n != 0; n >>= 1) {
        if (n & 1) power = (power * mult) & 0x7FFFFFFFu;
        mult = (mult * mult) & 0x7FFFFFFFu;
    }
    seed_x = static_cast<uint32_t>((power * seed_x) & 0x7FFFFFFFu);
}

void sortseed_range(int lo, int hi) {
    range_lo = lo;
    range_span = static_cast<double>(hi) - static_cast<double>(lo);
}

int sortseed_get() { return static_cast<int>(seed_x); }

void sortseed_set(int v) {
    if (v == 0) {
        seed_x = SORTSEED_DEFAULT;
        return;
    }
    int64_t m = v < 0 ? -static_cast<int64_t>(v) : v;
    seed_x = static_cast<uint32_t>(m);
}

int sortseed_parse(const char *text) {
    if (!text) text = "";
    const char *x = std::strchr(text, 'X');
    size_t n = x ? static_cast<size_t>(x - text) : std::strlen(text);
    char *part = static_cast<char *>(mem_alloc(n + 1));
    if (!part) return error(909);
    std::memcpy(part, text, n);
    part[n] = 0;
    double d = 0;
    bool ok = n > 0 && text_to_double(part, &d, false) == 0;
    std::free(part);
    double r = ok ? std::round(d) : 0;
    if (!ok || !(r >= -2147483648.0 && r <= 2147483647.0)) {
        out_class = OUT_ERROR;
        out_apply_class();
        out_text("invalid sortseed");
        out_newline();
        return 198;
    }
    sortseed_set(static_cast<int>(r));
    return 0;
}

char *sortseed_text() {
    char *buf = static_cast<char *>(mem_alloc(kIntText));
    if (!buf) return nullptr;
    std::snprintf(buf, kIntText, "%d", sortseed_get());
    return buf;
}
