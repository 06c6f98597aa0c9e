#include "engine/expr/num_convert.h"

#include <bit>
#include <cmath>

#include "engine/expr/num_gamma.h"
#include "engine/expr/num_round.h"
#include "engine/system/numeric_limits.h"

namespace {

constexpr double kDot = MissingValue::DOUBLE_DOT;
constexpr uint64_t kExpMask = 0x7FF0000000000000ULL;
constexpr uint64_t kMissingExp = 0x7FE0000000000000ULL;  // exponent field 2046
constexpr double kLnFactorialMax = 1e304;

inline uint64_t bits_of(double x) { return std::bit_cast<uint64_t>(x); }

// The missing code of x, or -1 when x is not in the missing range.
int missing_code(double x) {
    uint64_t b = bits_of(x);
    if ((b & kExpMask) != kMissingExp) return -1;
    int c = static_cast<int>((b >> 40) & 0xFF);
    return c > 26 ? 0 : c;
}

// Truncation toward zero of x when |x| < limit, else the type's "." code;
// results above the type's largest number become "." too.
int32_t truncated_code(double x, double limit, int32_t largest, int32_t dot) {
    if (!(std::fabs(x) < limit)) return dot;  // NaN and infinities included
    int32_t v = static_cast<int32_t>(x);
    return v > largest ? dot : v;
}

}  // namespace

double byte_code_to_double(int8_t v) {
    return v <= MissingValue::BYTE_MAX_VALUE ? v : MissingValue::of_double(v - MissingValue::BYTE_DOT);
}

double int_code_to_double(int16_t v) {
    return v < MissingValue::INT_DOT ? v : MissingValue::of_double(v - MissingValue::INT_DOT);
}

double long_code_to_double(int32_t v) {
    return v < MissingValue::LONG_DOT ? v : MissingValue::of_double(v - MissingValue::LONG_DOT);
}

double float_code_to_double(const float *v) {
    double d = *v;
    uint64_t b = bits_of(d);
    if (((b & kExpMask) >> 52) == 1023 + 127) {
        // Float missing codes: keep the mantissa, move to the double "."
        // exponent and drop the sign.
        return std::bit_cast<double>((b & ~(kExpMask | (1ULL << 63))) | kMissingExp);
    }
    return d;
}

int8_t double_to_byte_code(double x) {
    int c = missing_code(x);
    if (c >= 0) return static_cast<int8_t>(MissingValue::BYTE_DOT + c);
    return static_cast<int8_t>(truncated_code(x, 128.0, MissingValue::BYTE_MAX_VALUE, MissingValue::BYTE_DOT));
}

int16_t double_to_int_code(double x) {
    int c = missing_code(x);
    if (c >= 0) return static_cast<int16_t>(MissingValue::INT_DOT + c);
    return static_cast<int16_t>(truncated_code(x, 32768.0, MissingValue::INT_MAX_VALUE, MissingValue::INT_DOT));
}

int32_t double_to_long_code(double x) {
    int c = missing_code(x);
    if (c >= 0) return MissingValue::LONG_DOT + c;
    return truncated_code(x, 2147483648.0, MissingValue::LONG_MAX_VALUE, MissingValue::LONG_DOT);
}

int double_to_float_code(double x, float *out) {
    uint64_t b = bits_of(x);
    if ((b & kExpMask) == kMissingExp) {
        // The top 23 mantissa bits carry the code into the float's own.
        uint32_t mant = static_cast<uint32_t>((b >> 29) & 0x7FFFFFu);
        *out = std::bit_cast<float>(MissingValue::FLOAT_DOT_BITS | mant);
        return 1;
    }
    int e = static_cast<int>((b & kExpMask) >> 52) - 1023;
    if (e <= 126) {
        if (e < -127) {
            *out = 0.0f;
            return 0;
        }
        float f = static_cast<float>(x);
        if (!(std::fabs(f) < MissingValue::FLOAT_DOT)) {
            *out = MissingValue::FLOAT_DOT;
            return 1;
        }
        *out = f;
        return 0;
    }
    *out = MissingValue::FLOAT_DOT;
    return 1;
}

double float_round_trip(double x) {
    float f = 0;
    double_to_float_code(x, &f);
    return float_code_to_double(&f);
}

double group_value(double x, int32_t i, int32_t f, int32_t l) {
    bool present = x < kDot;
    if (present && x > 0 && l > f) {
        double step = (x - 1e-6) / static_cast<double>(l - f);
        return std::floor(1 + static_cast<double>(i - f) * step);
    }
    if (present && f == l) return 1;
    return kDot;
}

double lnfactorial_int(double n) {
    if (!(n >= 0 && n <= kLnFactorialMax) || ceil_double(n) != n) return kDot;
    return num_lngamma(n + 1);
}
