#include "engine/expr/num_gamma_dist.h"

#include <cmath>
#include <cstdint>

#include "engine/expr/math_kernels.h"
#include "engine/expr/num_gamma.h"
#include "engine/expr/num_gamma_ratio.h"
#include "engine/expr/num_search.h"
#include "engine/system/numeric_limits.h"

namespace {

constexpr double kDot = MissingValue::DOUBLE_DOT;
constexpr double kFirstBracket = 500;
constexpr double kCapLo = 5e16;
constexpr double kTolFloor = 4.9406564584124654e-324;  // least subnormal
constexpr double kChi2DenBound = 8e307;

bool bad_shape(double a) { return a < GAMMA_SHAPE_MIN || a > GAMMA_SHAPE_MAX; }
bool bad_df(double df) { return df < CHI2_DF_MIN || df > CHI2_DF_MAX; }

// 0: P, 1: Q; "." when the ratio fails (it stores 2 in P).
double ratio(double a, double x, int which) {
    double p = 0, q = 0;
    const int32_t ind = 0;
    incomplete_gamma_ratio(&a, &x, &p, &q, &ind);
    if (p == 2) return kDot;
    return which == 0 ? p : q;
}

// Doubles the bracket until g(hi) passes p; the last bracket is capped at
// [5e16, 1e17], and a root beyond it is "." rather than a loop without end.
bool widen(double a, double p, bool lower, double &lo, double &hi) {
    for (;;) {
        if (hi >= GAMMA_SHAPE_MAX) return false;
        lo = hi;
        if (2 * hi > GAMMA_SHAPE_MAX) {
            lo = kCapLo;
            hi = GAMMA_SHAPE_MAX;
        } else {
            hi = 2 * hi;
        }
        const double v = lower ? gamma_p(a, hi) : gamma_p_tail(a, hi);
        if (num_is_missing_or_nan(v) || num_poll_break()) return false;
        if (lower ? v > p : !(p < v)) return true;
    }
}

}  // namespace

double gamma_p(double a, double x) {
    if (num_is_missing_or_nan(a) || num_is_missing_or_nan(x) || bad_shape(a)) return kDot;
    if (x <= 0) return 0;
    return ratio(a, x, 0);
}

double gamma_p_tail(double a, double x) {
    if (num_is_missing_or_nan(a) || num_is_missing_or_nan(x) || bad_shape(a)) return kDot;
    if (x <= 0) return 1;
    return ratio(a, x, 1);
}

double gamma_p_inv(double a, double p) {
    if (num_is_missing_or_nan(a) || num_is_missing_or_nan(p) || bad_shape(a)) return kDot;
    if (p < 0 || p >= 1) return kDot;
    if (p == 0) return 0;
    if (p > 0.5) return gamma_p_tail_inv(a, 1 - p);
    double lo = 0, hi = kFirstBracket;
    const double v = gamma_p(a, hi);
    if (num_is_missing_or_nan(v)) return kDot;
    if (!(p < v) && !widen(a, p, true, lo, hi)) return kDot;
    return num_bisect([a](double x) { return gamma_p(a, x); }, p, lo, hi, true, kTolFloor, true);
}

double gamma_p_tail_inv(double a, double p) {
    if (num_is_missing_or_nan(a) || num_is_missing_or_nan(p) || bad_shape(a)) return kDot;
    if (p <= 0 || p > 1) return kDot;
    if (p == 1) return 0;
    if (p > 0.5) return gamma_p_inv(a, 1 - p);
    double lo = 0, hi = kFirstBracket;
    const double v = gamma_p_tail(a, hi);
    if (num_is_missing_or_nan(v)) return kDot;
    if (!(v <= p) && !widen(a, p, false, lo, hi)) return kDot;
    return num_bisect([a](double x) { return gamma_p_tail(a, x); }, p, lo, hi, false, kTolFloor, false);
}

double gamma_density(double a, double b, double g, double x) {
    if (num_is_missing_or_nan(x) || num_is_missing_or_nan(a) || num_is_missing_or_nan(b) || num_is_missing_or_nan(g)) return kDot;
    if (a <= 0 || b <= 0) return kDot;
    if (x < g) return 0;
    const double d = x - g;
    if (d == 0) {
        if (a < 1) return kDot;
        return a == 1 ? 1 / b : 0;
    }
    const double ld = safe_ln(d);
    const double lg = num_lngamma(a);
    if (num_is_missing_or_nan(ld) || num_is_missing_or_nan(lg)) return kDot;
    double u, e;
    if (b == 1) {
        u = (a - 1) * ld;
        e = d;
    } else {
        const double lb = safe_ln(b);
        if (num_is_missing_or_nan(lb)) return kDot;
        u = (a - 1) * (ld - lb) - lb;
        if (!std::isfinite(u)) return kDot;
        e = d / b;
        if (!std::isfinite(e)) return kDot;
    }
    return safe_exp(u - lg - e);
}

double chi2_cdf(double x, double df) {
    if (num_is_missing_or_nan(x) || num_is_missing_or_nan(df) || bad_df(df)) return kDot;
    if (x < 0) return 0;
    return gamma_p(df / 2, x / 2);
}

double chi2_tail(double x, double df) {
    if (num_is_missing_or_nan(x) || num_is_missing_or_nan(df) || bad_df(df)) return kDot;
    if (x < 0) return 1;
    return gamma_p_tail(df / 2, x / 2);
}

double chi2_inv(double df, double p) {
    if (num_is_missing_or_nan(df) || num_is_missing_or_nan(p) || bad_df(df)) return kDot;
    const double r = gamma_p_inv(df / 2, p);
    return num_is_missing_or_nan(r) ? kDot : 2 * r;
}

double chi2_tail_inv(double df, double p) {
    if (num_is_missing_or_nan(df) || num_is_missing_or_nan(p) || bad_df(df)) return kDot;
    const double r = gamma_p_tail_inv(df / 2, p);
    return num_is_missing_or_nan(r) ? kDot : 2 * r;
}

double chi2_tail_inv_legacy(double df, double p) {
    if (num_is_missing_or_nan(df) || num_is_missing_or_nan(p) || bad_df(df)) return kDot;
    const double r = gamma_p_inv(df / 2, 1 - p);
    return num_is_missing_or_nan(r) ? kDot : 2 * r;
}

double chi2_density(double df, double x) {
    if (num_is_missing_or_nan(df) || num_is_missing_or_nan(x) || bad_df(df)) return kDot;
    if (x < -kChi2DenBound || x > kChi2DenBound) return kDot;
    return gamma_density(df / 2, 2, 0, x);
}
