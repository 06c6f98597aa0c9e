#include "engine/expr/num_densities.h"

#include <cmath>

#include "engine/expr/math_kernels.h"
#include "engine/expr/num_gamma.h"
#include "engine/system/numeric_limits.h"

namespace {

constexpr double kDot = MissingValue::DOUBLE_DOT;
constexpr double kPi = 3.141592653589793;

double clean(double x) { return (num_is_missing_or_nan(x) || !std::isfinite(x)) ? kDot : x; }

}  // namespace

double t_density(double df, double t) {
    if (num_is_missing_or_nan(df) || num_is_missing_or_nan(t) || df <= 0) return kDot;
    const double h = df / 2;
    const double g1 = num_lngamma(h + 0.5), g0 = num_lngamma(h);
    if (num_is_missing_or_nan(g1) || num_is_missing_or_nan(g0)) return kDot;
    const double c = safe_exp((g1 - g0) - safe_ln(kPi * df) / 2);
    if (num_is_missing_or_nan(c) || !std::isfinite(c)) return kDot;
    if (t * t == 0) return c;
    // Plain library functions: a power that overflows makes the density 0.
    return clean(c / std::exp((h + 0.5) * std::log1p(t * t / df)));
}

double f_density(double df1, double df2, double f) {
    if (num_is_missing_or_nan(df1) || num_is_missing_or_nan(df2) || num_is_missing_or_nan(f) || df1 <= 0 || df2 <= 0) return kDot;
    if (f < 0) return 0;
    const double a = df1 / 2, b = df2 / 2;
    const double gab = num_lngamma(a + b), ga = num_lngamma(a), gb = num_lngamma(b);
    const double lr = safe_ln(a / b);
    if (num_is_missing_or_nan(gab) || num_is_missing_or_nan(ga) || num_is_missing_or_nan(gb) || num_is_missing_or_nan(lr)) return kDot;
    const double c = safe_exp(a * lr + ((gab - ga) - gb));
    if (num_is_missing_or_nan(c)) return kDot;
    if (f != 0) {
        const double lf = safe_ln(f);
        const double l1 = safe_ln(1 + a * f / b);
        if (num_is_missing_or_nan(lf) || num_is_missing_or_nan(l1)) return kDot;
        return clean(c * safe_exp(lf * (a - 1) - (a + b) * l1));
    }
    if (a < 1) return kDot;
    return a > 1 ? 0 : c;
}

double beta_density(double a, double b, double x) {
    if (num_is_missing_or_nan(a) || num_is_missing_or_nan(b) || a <= 0 || b <= 0 || num_is_missing_or_nan(x)) return kDot;
    if (x < 0 || x > 1) return 0;
    const double gab = num_lngamma(a + b), ga = num_lngamma(a), gb = num_lngamma(b);
    if (num_is_missing_or_nan(gab) || num_is_missing_or_nan(ga) || num_is_missing_or_nan(gb)) return kDot;
    const double l = gab - ga - gb;
    if (x == 0) {
        if (a < 1) return kDot;
        return a > 1 ? 0 : clean(safe_exp(l));
    }
    if (x == 1) {
        if (b < 1) return kDot;
        return b > 1 ? 0 : clean(safe_exp(l));
    }
    return clean(safe_exp(safe_ln(x) * (a - 1) + l + (b - 1) * std::log1p(-x)));
}
