#include "engine/expr/num_noncentral_bf.h"

#include <cmath>

#include "engine/expr/num_library_dist.h"
#include "engine/system/numeric_limits.h"

namespace {

constexpr double kDot = MissingValue::DOUBLE_DOT;
constexpr double kRootTol = 1e-15;
constexpr double kHitTol = 1e-14;
constexpr double kResidualMax = 1e-12;
constexpr int kSearchSteps = 100;

bool bad(double x) { return !std::isfinite(x) || MissingValue::is_missing(x); }
bool shape_ok(double a) { return a > 0 && a <= NONCENTRAL_SHAPE_MAX; }
bool params_bad(double a, double b, double np, double x) {
    return bad(a) || bad(b) || bad(np) || bad(x) || !shape_ok(a) || !shape_ok(b) || np < 0 ||
           np > NONCENTRAL_NP_MAX;
}
double nonneg(double r) { return r < 0 ? kDot : r; }

}  // namespace

double nbeta_density(double a, double b, double np, double x) {
    if (params_bad(a, b, np, x)) return kDot;
    if (x < 0 || x > 1) return 0;
    return nonneg(noncentral_beta_pdf(a, b, np, x));
}

double nbeta_cdf(double a, double b, double np, double x) {
    if (params_bad(a, b, np, x)) return kDot;
    if (x <= 0) return 0;
    if (x >= 1) return 1;
    return nonneg(noncentral_beta_cdf(a, b, np, x));
}

double nbeta_inv(double a, double b, double np, double p) {
    if (params_bad(a, b, np, p) || p < 0 || p > 1) return kDot;
    if (p == 0) return 0;
    if (p == 1) return 1;
    return nonneg(noncentral_beta_quantile(a, b, np, p));
}

double nbeta_inv_old(double a, double b, double np, double p) { return nbeta_inv(a, b, np, p); }

double nF_density(double df1, double df2, double np, double f) {
    if (params_bad(df1, df2, np, f)) return kDot;
    if (f < 0) return 0;
    return nonneg(noncentral_f_pdf(df1, df2, np, f));
}

double nF_cdf(double df1, double df2, double np, double f) {
    if (params_bad(df1, df2, np, f)) return kDot;
    if (f <= 0) return 0;
    return nonneg(noncentral_f_cdf(df1, df2, np, f));
}

double nF_tail(double df1, double df2, double np, double f) {
    if (params_bad(df1, df2, np, f)) return kDot;
    if (f <= 0) return 1;
    return nonneg(noncentral_f_tail(df1, df2, np, f));
}

double nF_inv(double df1, double df2, double np, double p) {
    if (params_bad(df1, df2, np, p) || p < 0 || p >= 1) return kDot;
    if (p == 0) return 0;
    return nonneg(noncentral_f_quantile(df1, df2, np, p));
}

double nF_tail_inv(double df1, double df2, double np, double p) {
    if (params_bad(df1, df2, np, p) || p <= 0 || p > 1) return kDot;
    if (p == 1) return 0;
    return nonneg(noncentral_f_tail_quantile(df1, df2, np, p));
}

double nF_tail_inv_old(double df1, double df2, double np, double p) { return nF_tail_inv(df1, df2, np, p); }

// The same grid and Illinois refinement as the noncentral chi-squared
// search; the distribution function falls as np grows.
double nF_noncentrality(double df1, double df2, double f, double p) {
    if (params_bad(df1, df2, 0, f) || bad(p) || !(f > 0) || !(p > 0 && p < 1)) return kDot;
    static constexpr double grid[] = {0, 5, 10, 20, 50, 100, 500, 1000, 10000};
    auto g = [=](double np) {
        const double v = nF_cdf(df1, df2, np, f);
        return MissingValue::is_missing(v) ? kDot : v - p;
    };
    double a = 0, ga = 0;
    for (size_t i = 0; i < sizeof grid / sizeof grid[0]; ++i) {
        const double v = g(grid[i]);
        if (!MissingValue::is_missing(v) && std::fabs(v) < kHitTol) return grid[i];
        if (i > 0 && ga * v < 0) {
            if (MissingValue::is_missing(ga) || MissingValue::is_missing(v)) return kDot;
            double b = grid[i], gb = v, c = b, gc = v;
            for (int n = 0; n < kSearchSteps; ++n) {
                c = b - gb * (b - a) / (gb - ga);
                gc = g(c);
                if (MissingValue::is_missing(gc)) return kDot;
                if (std::fabs(a - b) / (std::fabs(b) + 1) < kRootTol || std::fabs(gc) < kRootTol) break;
                if (gc * gb >= 0) {
                    ga /= 2;
                } else {
                    a = b;
                    ga = gb;
                }
                b = c;
                gb = gc;
            }
            return std::fabs(gc) <= kResidualMax ? c : kDot;
        }
        a = grid[i];
        ga = v;
    }
    return kDot;
}
