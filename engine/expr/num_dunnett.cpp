#include "engine/expr/num_dunnett.h"

#include <cmath>
#include <cstdlib>
#include <memory>

#include "engine/expr/math_kernels.h"
#include "engine/expr/num_beta_dist.h"
#include "engine/expr/num_gamma.h"
#include "engine/expr/num_normal.h"
#include "engine/expr/num_quadrature.h"
#include "engine/stats/weighted_sums.h"
#include "engine/system/numeric_limits.h"

namespace {

constexpr double PI = 3.141592653589793;

struct FreeDeleter {
    void operator()(double *p) const { std::free(p); }
};
using Rule = std::unique_ptr<double, FreeDeleter>;

double missing() { return MissingValue::DOUBLE_DOT; }

bool bad_k(double k) { return num_is_missing(k) || k < 1 || k != std::floor(k); }
bool bad_df(double df) { return num_is_missing(df) || df < 2; }

// P(max_i |Z_i - Z_0| <= h) for k independent comparisons with a common
// standard normal control, integrated over the control.
double many_one_normal(int k, const double *hermite, int nh, double h) {
    const double sqrt_pi = safe_exp(0.5 * safe_ln(PI));
    const double sqrt2 = safe_exp(0.5 * safe_ln(2));
    CompSum sum;
    for (int j = 0; j < nh; ++j) {
        const double y = sqrt2 * hermite[j];
        const double d = normal_cdf(y + h) - normal_cdf(y - h);
        double pw = d;
        for (int m = 1; m < k; ++m) pw *= d;
        sum.add(hermite[nh + j] / sqrt_pi * pw);
    }
    const double v = sum.value();
    return v > 1 ? 1 : v;
}

struct Rules {
    Rule lag, her;
    int nl = 0, nh = 0;
    double df = 0;
};

double cdf_with(int k, const Rules &r, double x) {
    const double sqrt2 = safe_exp(0.5 * safe_ln(2));
    if (!r.lag) return many_one_normal(k, r.her.get(), r.nh, sqrt2 * x);
    const double a = r.df / 2;
    const double c = safe_exp(-num_lngamma(a));
    const double s = x / safe_sqrt(a);
    const double *t = r.lag.get();
    CompSum sum;
    for (int i = 0; i < r.nl; ++i)
        sum.add(c * t[r.nl + i] * many_one_normal(k, r.her.get(), r.nh, sqrt2 * safe_sqrt(t[i]) * s));
    const double v = sum.value();
    // A rule of high order for many df can come back with unusable nodes.
    if (!std::isfinite(v) || v < 0) return missing();
    return v > 1 ? 1 : v;
}

bool get_rules(double df, int lo, int ho, Rules *r) {
    r->nl = lo < DUNNETT_MIN_ORDER ? DUNNETT_LAGUERRE_ORDER : lo;
    r->nh = ho < DUNNETT_MIN_ORDER ? DUNNETT_HERMITE_ORDER : ho;
    r->df = df;
    if (df <= DUNNETT_DF_NORMAL) {
        r->lag.reset(gauss_laguerre_nodes(r->nl, df / 2 - 1));
        if (!r->lag) return false;
    }
    r->her.reset(gauss_hermite_nodes(r->nh));
    return r->her != nullptr;
}

}  // namespace

double dunnett_cdf(double k, double df, double x, int laguerre_order, int hermite_order) {
    if (bad_k(k) || bad_df(df) || num_is_missing(x)) return missing();
    if (x < 0) return 0;
    Rules r;
    if (!get_rules(df, laguerre_order, hermite_order, &r)) return missing();
    return cdf_with(static_cast<int>(k), r, x);
}

double invdunnett_general(double k, double df, double p, int laguerre_order, int hermite_order) {
    if (bad_k(k) || bad_df(df) || num_is_missing(p) || p < 0 || p >= 1) return missing();
    if (p == 0) return 0;
    Rules r;
    if (!get_rules(df, laguerre_order, hermite_order, &r)) return missing();
    const int ki = static_cast<int>(k);
    auto F = [&](double x) { return cdf_with(ki, r, x); };
    double x0 = r.lag ? t_tail_inv((1 - p) / 2, df) : inv_normal_cdf((1 + p) / 2);
    if (num_is_missing(x0) || !std::isfinite(x0)) return missing();
    double F0 = F(x0);
    if (num_is_missing(F0)) return missing();
    if (F0 < 0.1) {
        x0 += 1;
        F0 = F(x0);
    }
    double x1 = F0 <= p ? x0 + 1 : (x0 <= 1 ? 0 : x0 - 1);
    double F1 = F(x1);
    for (int step = 0; step < DUNNETT_SECANT_STEPS; ++step) {
        if (F1 == F0) return missing();
        double xn = x1 - (F1 - p) * (x1 - x0) / (F1 - F0);
        if (xn < 0) xn = 0;
        x0 = x1;
        F0 = F1;
        x1 = xn;
        F1 = F(x1);
        if (std::fabs(x1 - x0) <= DUNNETT_SECANT_TOL) return x1;
    }
    return missing();
}

double expr_dunnettprob(double k, double df, double x) { return dunnett_cdf(k, df, x, 0, 0); }
double expr_invdunnettprob(double k, double df, double p) { return invdunnett_general(k, df, p, 0, 0); }
