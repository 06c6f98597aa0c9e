#include "engine/expr/axis_scale.h"

#include <cmath>

#include "engine/expr/math_kernels.h"
#include "engine/system/numeric_limits.h"

namespace {

constexpr double kMultipliers[] = {1, 2, 5, 10, 20};
constexpr int kStartChoices = 3;  // the start is one of 1, 2, 5, else 10
constexpr double kTrimFraction = 0.75;

bool near(double a, double b) { return std::fabs(a - b) < AXIS_SCALE_TOL; }

}  // namespace

void axis_scale_try(AxisRange range, AxisScale *s) {
    const double lo = range.lo, hi = range.hi;
    int n = s->count;
    const double d = (hi - lo) / n;
    double m = std::trunc(safe_ln(d) / safe_ln(10));
    if (d < 1) m -= 1;
    const double t = safe_pow(10, m), v = d / t;
    int c = kStartChoices;
    for (int i = 0; i < kStartChoices; ++i)
        if (kMultipliers[i] + AXIS_SCALE_TOL <= v) {
            c = i;
            break;
        }
    constexpr int kLast = sizeof kMultipliers / sizeof kMultipliers[0] - 1;
    double step = 0, first = 0, last = 0, K = 0, C = 0;
    for (;; ++c) {
        step = kMultipliers[c] * t;
        const double r = lo / step;
        K = std::trunc(r);
        if (r < 0) K -= 1;
        if (near(K + 1, r)) K += 1;
        first = K * step;
        const double Q = hi / step;
        C = std::trunc(Q);
        if (!(Q < -1)) C += 1;
        if (near(C, Q + 1)) C -= 1;
        last = C * step;
        if (C - K < n || c == kLast) break;
    }
    first -= step * std::trunc((n - (C - K)) / 2);
    last = first + step * (n - 1);
    if (lo < first) first = lo;
    if (last < hi) last = hi;
    while (n > AXIS_SCALE_MIN_TICKS && lo > first + kTrimFraction * step) {
        first += step;
        --n;
    }
    while (n > AXIS_SCALE_MIN_TICKS && hi < last - kTrimFraction * step) {
        last -= step;
        --n;
    }
    s->first = first;
    s->last = last;
    s->step = step;
    s->waste = std::fabs(first - lo) + std::fabs(last - hi);
    s->count = n;
}

int axis_scale_choose(double lo, double hi, int maxcount, double *first, double *last, double *step) {
    AxisScale best{lo, hi, hi > lo ? hi - lo : 1, MissingValue::DOUBLE_DOT, 2};
    const bool scalable = std::isfinite(lo) && std::isfinite(hi) && hi > lo;
    double best_waste = MissingValue::DOUBLE_DOT;
    for (int n = AXIS_SCALE_MIN_TICKS; scalable && n <= maxcount + AXIS_SCALE_EXTRA_COUNTS; ++n) {
        AxisScale s{};
        s.count = n;
        axis_scale_try({lo, hi}, &s);
        if (s.count <= maxcount && s.waste <= best_waste) {
            best = s;
            best_waste = s.waste;
        }
    }
    *first = best.first;
    *last = best.last;
    *step = best.step;
    return best.count;
}
