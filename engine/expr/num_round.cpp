#include "engine/expr/num_round.h"

#include <cmath>

#include "engine/system/numeric_limits.h"

namespace {

constexpr double kDot = MissingValue::DOUBLE_DOT;

// floor(x + 0.5) with the sum formed as a double, as round_to_unit does for
// a unit of 1. NaN is mapped to "." so that every clamp below sees a number.
double nearest(double x) {
    if (std::isnan(x)) return kDot;
    if (num_is_missing(x)) return x;
    return std::floor(x + 0.5);
}

}  // namespace

double round_to_unit(double x, double y) {
    if (y == 0) return x;
    if (num_is_missing(y)) return kDot;
    if (num_is_missing(x)) return x;
    return y * std::floor(x / y + 0.5);
}

double trunc_double(double x) {
    double r = std::floor(x);
    return r >= 0 || r == x ? r : r + 1;
}

double floor_double(double x) { return std::floor(x); }

double ceil_double(double x) {
    double r = std::floor(x);
    if (r < 0 && r != x) r += 1;
    if (r != x && x > 0) r += 1;
    return r;
}

int32_t round_to_int32(double x) {
    double r = nearest(x);
    if (r > 2147483647.0) return INT32_MAX;
    if (r < -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(r);
}

int32_t round_to_long_code(double x) {
    double r = nearest(x);
    if (r > 2147483620.0) return MissingValue::LONG_DOT;
    if (r < -2147483647.0) return INT32_MIN;
    return static_cast<int32_t>(r);
}

int32_t round_to_int_clamped(double x) {
    double r = nearest(x);
    if (r >= 2147483647.0) return INT32_MAX;
    if (r <= -2147483647.0) return -INT32_MAX;
    return static_cast<int32_t>(r);
}
