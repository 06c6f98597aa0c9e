#include "engine/expr/num_igaussian.h"

#include <cmath>

#include "engine/expr/math_kernels.h"
#include "engine/expr/num_gamma.h"
#include "engine/expr/num_normal.h"
#include "engine/system/numeric_limits.h"

namespace {

constexpr double kDot = MissingValue::DOUBLE_DOT;
constexpr double kLn2 = 0.6931471805599453;
constexpr double kLnPi = 1.1447298858494002;
constexpr double kLn2Pi = 1.8378770664093453;
constexpr double kEps52 = 2.220446049250313e-16;
constexpr double kRootTol = 1e-15;
constexpr double kResidualMax = 1e-12;
// The inverse-gamma log density's accepted shape, scale and point.
constexpr double kIgParamMin = 1e-300, kIgParamMax = 1e300, kIgPointMax = 8e307;

constexpr double kGrid[] = {0,     1e-300, 1e-100, 1e-50, 1e-5,  1,     5,      10,     20,
                            50,    100,    500,    1000,  5000,  1e4,   1e5,    1e10,   1e50,
                            1e100, 1e150,  1e200,  1e250, 1e275, 1e300, 8e307};

bool valid(double x) { return std::isfinite(x) && !MissingValue::is_missing(x); }
bool args_bad(double m, double a, double x) { return !valid(m) || !valid(a) || !valid(x); }

// ln of the density; x > 0, m > 0, a > 0.
double log_den(double m, double a, double x) {
    double l = 0.5 * safe_ln(a) - 0.5 * kLn2Pi - 1.5 * safe_ln(x);
    if (x != m)
        l -= a * safe_exp(2 * safe_ln(std::fabs(x - m)) - kLn2 - 2 * safe_ln(m) - safe_ln(x));
    return l;
}

double solve(double m, double a, double p) {
    auto g = [&](double x) {
        const double v = igaussian_cdf(m, a, x);
        return valid(v) ? v - p : kDot;
    };
    double xa = 0, ga = 0;
    for (size_t i = 0; i < sizeof kGrid / sizeof kGrid[0]; ++i) {
        const double x = kGrid[i];
        const double v = g(x);
        if (valid(v) && std::fabs(v) < kRootTol) return x;
        if (i > 0 && valid(v) && valid(ga) && ga * v < 0) {
            double xb = x, gb = v, xn = x, gn = v;
            for (int count = 1;; ++count) {
                xn = xb - (xb - xa) * gb / (gb - ga);
                gn = g(xn);
                if (!valid(gn)) return kDot;
                if (std::fabs(xa - xb) / (1 + std::fabs(xb)) < kRootTol || std::fabs(gn) < kRootTol) break;
                if (gn * gb >= 0) {
                    ga /= 2;
                } else {
                    xa = xb;
                    ga = gb;
                }
                xb = xn;
                gb = gn;
                if (count > IGAUSS_SOLVE_STEPS) break;
            }
            return std::fabs(gn) <= kResidualMax ? xn : kDot;
        }
        if (i > 0 && ga * v < 0) return kDot;
        xa = x;
        ga = v;
    }
    return kDot;
}

}  // namespace

double igaussian_cdf(double m, double a, double x) {
    if (args_bad(m, a, x)) return kDot;
    if (m <= 0 || a <= 0) return kDot;
    if (x <= 0) return 0;
    double r;
    if (x == m) {
        const double e = 2 * a / m + normal_log_cdf(-2 * safe_sqrt(a / x));
        if (!valid(e)) return kDot;
        r = 0.5 + safe_exp(e);
    } else {
        const double s = safe_sqrt(a / x), d = x / m - 1, u = 1 + x / m;
        if (!valid(s) || !valid(d) || !valid(u)) return kDot;
        const double e = 2 * a / m + normal_log_cdf(-s * u);
        if (!valid(e)) return kDot;
        r = normal_cdf(s * d) + safe_exp(e);
    }
    return valid(r) ? r : kDot;
}

double igaussian_tail(double m, double a, double x) {
    if (args_bad(m, a, x)) return kDot;
    if (m <= 0 || a <= 0) return kDot;
    if (x <= 0) return 1;
    const double f = igaussian_cdf(m, a, x);
    if (!valid(f)) return kDot;
    const double r = 1 - f;
    return r <= kEps52 ? 0 : r;
}

double igaussian_den(double m, double a, double x) {
    if (args_bad(m, a, x)) return kDot;
    if (x <= 0) return 0;
    if (m <= 0 || a <= 0) return kDot;
    const double l = log_den(m, a, x);
    if (!valid(l)) return kDot;
    const double r = safe_exp(l);
    return valid(r) ? r : kDot;
}

double igaussian_log_den(double m, double a, double x) {
    if (args_bad(m, a, x)) return kDot;
    if (m <= 0 || a <= 0 || x <= 0) return kDot;
    const double d = igaussian_den(m, a, x);
    if (d > 0 && valid(d)) {
        const double l = safe_ln(d);
        if (valid(l)) return l;
    }
    double l = 0.5 * (safe_ln(a) - kLn2 - kLnPi - 3 * safe_ln(x));
    if (x != m) l -= (x - m) * (x - m) * a / (x * m * m * 2);
    return valid(l) ? l : kDot;
}

double igaussian_inv(double m, double a, double p) {
    if (args_bad(m, a, p)) return kDot;
    if (m <= 0 || a <= 0 || a > IGAUSS_INV_SHAPE_MAX || p <= 0 || p >= 1) return kDot;
    if (p <= IGAUSS_INV_P_EDGE || 1 - p <= IGAUSS_INV_P_EDGE) return kDot;
    return solve(m, a, p);
}

double igaussian_tail_inv(double m, double a, double p) {
    if (args_bad(m, a, p)) return kDot;
    if (m <= 0 || a <= 0 || a > IGAUSS_INV_SHAPE_MAX || p <= 0 || p >= 1) return kDot;
    if (p <= IGAUSS_INV_P_EDGE || 1 - p <= IGAUSS_INV_P_EDGE) return kDot;
    return solve(m, a, 1 - p);
}

double inv_gamma_log_den(double a, double b, double x) {
    if (args_bad(a, b, x)) return kDot;
    if (a < kIgParamMin || a > kIgParamMax || b < kIgParamMin || b > kIgParamMax) return kDot;
    if (x < kIgParamMin || x > kIgPointMax) return kDot;
    const double lg = num_lngamma(a);
    if (!valid(lg)) return kDot;
    const double l = ((a * std::log(b) - lg) - (1 + a) * std::log(x)) - b / x;
    return valid(l) ? l : kDot;
}
