#include "engine/expr/num_noncentral_bf.h"

#include <algorithm>
#include <cmath>

#include "engine/expr/math_kernels.h"
#include "engine/expr/num_beta_dist.h"
#include "engine/expr/num_densities.h"
#include "engine/expr/num_gamma.h"
#include "engine/expr/num_library_dist.h"
#include "engine/expr/num_normal.h"
#include "engine/expr/num_poisson.h"
#include "engine/expr/num_search.h"
#include "engine/system/numeric_limits.h"
#include "engine/system/settings.h"

namespace {

constexpr double kDot = MissingValue::DOUBLE_DOT;
// Weight bound and np limit of the densities, in every version.
constexpr double kDensityEps = 1e-10;
constexpr double kDensityNpMax = 1000;
// From this np on (version 13 and later) the Poisson weight comes from
// poisson_prob, and from this b on ln Gamma(a + b) - ln Gamma(b) from its
// series.
constexpr double kPoissonWeightNp = 1000;
constexpr double kRatioSeriesB = 10000;
constexpr double kFDfMin = 2e-10;
constexpr double kFDfMax = 1e8;
constexpr double kFArgMax = 8e307;
// Inverses.
constexpr double kInvNpMax = 1000;
constexpr double kTolFloor = 0x1.0000000000001p-1023;  // the smallest normal double's neighbour, ~1.11e-308
constexpr double kTailInvPMin = 1e-14;
constexpr double kFInvDfMin = 1e-6;
constexpr double kFInvDfMax = 1e6;
constexpr double kFInvPMax = 1 - 0x1p-12;
constexpr double kFInvPMin = 1e-8;
constexpr double kFInvOneGap = 1e-8;
// The noncentrality search.
constexpr double kNpDfMax = 1e6;
constexpr double kNpPMin = 1e-8;
constexpr double kNpPMax = 0.9995;
constexpr double kNpHit = 1e-15;
constexpr double kNpResidualMax = 1e-12;
constexpr int kNpSteps = 101;
constexpr double kNpGrid[] = {5, 10, 20, 50, 100, 500, 1000, 5000, 10000};
// The solvers of earlier versions.
constexpr double kOldTol = 1e-6;
constexpr int kOldCoarseSteps = 100;
constexpr int kOldFineSteps = 60;
constexpr double kOldRelX = 1e-15;

// Bernoulli numbers B2, B4, ..., B40.
constexpr double kBernoulli[20] = {
    0.16666666666666666,  -0.03333333333333333, 0.023809523809523808, -0.03333333333333333,
    0.07575757575757576,  -0.2531135531135531,  1.1666666666666667,   -7.092156862745098,
    54.971177944862156,   -529.1242424242424,   6192.123188405797,    -86580.25311355312,
    1425517.1666666667,   -27298231.067816094,  601580873.9006424,    -15116315767.092157,
    429614643061.1667,    -13711655205088.332,  488332318973593.2,    -1.9296579341940068e16,
};

// NaN counts as missing: it can only come from arithmetic on bad input.
bool miss(double x) { return MissingValue::is_missing(x) || std::isnan(x); }
bool modern() { return version_in_force >= NCBETA_VERSION; }
double eps_now() { return modern() ? NCBETA_EPS : NCBETA_EPS_OLD; }
double np_max_now() { return modern() ? NCBETA_NP_MAX : NCBETA_NP_MAX_OLD; }

// The Poisson-weighted sum of beta densities, a, b, x inside the support.
double density_series(double a, double b, double np, double x) {
    const double c = np / 2;
    const double kmax = 10 * std::trunc(c + std::sqrt(c) * inv_normal_cdf(1 - kDensityEps)) + 10;
    double d = beta_density(a, b, x);
    if (miss(d)) return kDot;
    double p = safe_exp(-c), w = p, sum = d * p;
    for (double k = 1; k <= kmax && w < 1 - kDensityEps; ++k) {
        const bool stop = num_poll_break();
        d = d * x * (a + b + k - 1) / (a + k - 1);
        p = p * c / k;
        w += p;
        sum += p * d;
        if (stop) return kDot;
    }
    return miss(sum) ? kDot : sum;
}

// Grows [lo, hi] from hi = 2 (df1 + np)/df1 until the tail at hi is below p.
bool tail_bracket(double df1, double df2, double np, double p, double *lo, double *hi) {
    *lo = 0;
    *hi = 2 * (df1 + np) / df1;
    double v = ncf_tail(df1, df2, np, *hi);
    if (miss(v)) return false;
    while (v >= p) {
        const double next = 2 * *hi;
        v = ncf_tail(df1, df2, np, next);
        if (num_poll_break() || miss(v)) return false;
        *lo = *hi;
        *hi = next;
    }
    return true;
}

// The bisection of the earlier solvers: halving to |g - p| <= 1e-6 in at most
// 100 steps, then on until the midpoint moves less than 1e-15 relative (60
// steps at most).
template <class G>
double old_bisect(G g, double p, double lo, double hi, bool rising) {
    auto move = [&](double mid, double d) {
        if ((d < 0) == rising)
            lo = mid;
        else
            hi = mid;
    };
    double mid = 0, d = 1;
    for (int n = 0; std::fabs(d) > kOldTol; ++n) {
        if (n >= kOldCoarseSteps) return kDot;
        mid = (lo + hi) / 2;
        const double v = g(mid);
        if (num_poll_break() || miss(v)) return kDot;
        d = v - p;
        move(mid, d);
    }
    const double step = std::fabs(kOldRelX * mid);
    double next = (lo + hi) / 2;
    for (int n = 0; std::fabs(next - mid) > step && n < kOldFineSteps; ++n) {
        mid = next;
        const double v = g(mid);
        if (num_poll_break()) return kDot;
        move(mid, v - p);
        next = (lo + hi) / 2;
    }
    return miss(mid) ? kDot : mid;
}

}  // namespace

double lngamma_ratio_series(double d, double b) {
    double s = 0;
    for (int i = 1; i <= 20; ++i) {
        const double k = 2.0 * i;
        s += kBernoulli[i - 1] *
             (1 / (safe_pow(d + b, k - 1) * k * (k - 1)) - 1 / ((k - 1) * k * safe_pow(b, k - 1)));
    }
    return s + (b - 0.5) * safe_ln(1 + d / b) + d * safe_ln(d + b) - d;
}

// The sum starts at the largest Poisson weight (k0 = trunc(np/2)) with one
// incomplete beta ratio; every other term comes from the recurrence
// I_x(a+k, b) - I_x(a+k+1, b) = g_k, run backward to kmin without polling
// and forward while weight is left and the step stays below the ratio.
double ncbeta_series(double a, double b, double np, double x, double eps, double np_max) {
    if (miss(x) || miss(a) || miss(b) || miss(np)) return kDot;
    if (a <= 0 || b <= 0 || np < 0 || np > np_max) return kDot;
    if (x <= 0) return 0;
    if (x >= 1) return 1;
    if (np == 0) return ibeta_lower(a, b, x);
    const double c = np / 2, k0 = std::trunc(c);
    const double z = inv_normal_cdf(1 - eps);
    const double kmin = std::max(0.0, std::trunc(c - z * std::sqrt(c)));
    const double kmax = 10 * std::trunc(c + z * std::sqrt(c)) + 10;
    const double i0 = ibeta_lower(a + k0, b, x);
    if (miss(i0)) return kDot;
    const double p0 = modern() && np >= kPoissonWeightNp ? poisson_prob(c, k0)
                                                          : safe_exp(-c + k0 * safe_ln(c) - num_lngamma(k0 + 1));
    const double lratio = modern() && b >= kRatioSeriesB ? lngamma_ratio_series(a + k0, b)
                                                          : num_lngamma(a + b + k0) - num_lngamma(b);
    const double g0 =
        safe_exp(b * safe_ln(1 - x) + (a + k0) * safe_ln(x) + lratio - num_lngamma(a + k0 + 1));
    if (miss(p0) || miss(g0)) return kDot;
    double sum = p0 * i0, w = p0;

    double g = g0, ik = i0, p = p0;
    for (double k = k0 - 1; k >= kmin; --k) {
        g = g * (a + k + 1) / (x * (a + b + k));
        ik += g;
        p = p * (k + 1) / c;
        sum += p * ik;
        w += p;
    }
    g = g0;
    ik = i0;
    p = p0;
    for (double k = k0 + 1; k <= kmax && w < 1 - eps && g <= ik; ++k) {
        const bool stop = num_poll_break();
        ik -= g;
        g = g * x * (a + b + k - 1) / (a + k);
        p = p * c / k;
        w += p;
        sum += p * ik;
        if (stop) return kDot;
    }
    if (miss(sum)) return kDot;
    return sum > 1 ? 1 : sum;
}

double ncbeta_cdf(double a, double b, double np, double x) {
    return ncbeta_series(a, b, np, x, eps_now(), np_max_now());
}

double ncf_cdf(double df1, double df2, double np, double f) {
    if (miss(df1) || miss(df2) || miss(np) || miss(f)) return kDot;
    if (df1 < kFDfMin || df1 > kFDfMax || df2 < kFDfMin || df2 > kFDfMax) return kDot;
    if (np < 0 || np > NCBETA_NP_MAX || f < -kFArgMax || f > kFArgMax) return kDot;
    if (f <= 0) return 0;
    if (np == 0) return f_cdf(f, df1, df2);
    if (miss(df1 * f / df2)) return 1;
    const double y = df1 * f / (df2 + df1 * f);
    if (miss(y)) return kDot;
    return ncbeta_series(df1 / 2, df2 / 2, np, y, eps_now(), np_max_now());
}

double ncf_tail(double df1, double df2, double np, double f) {
    if (miss(f) || miss(df1) || miss(df2) || miss(np)) return kDot;
    if (df1 <= 0 || df2 <= 0 || np < 0 || np > kInvNpMax) return kDot;
    if (f <= 0) return 1;
    if (np == 0) return f_tail(f, df1, df2);
    const double v = ncbeta_series(df1 / 2, df2 / 2, np, df1 * f / (df2 + df1 * f), eps_now(), np_max_now());
    return v >= 0 && v <= 1 ? 1 - v : kDot;
}

double ncbeta_density(double a, double b, double np, double x) {
    if (miss(x) || miss(a) || miss(b) || miss(np)) return kDot;
    if (a <= 0 || b <= 0 || np < 0 || np > kDensityNpMax) return kDot;
    if (x <= 0 || x >= 1) return 0;
    if (np == 0) return beta_density(a, b, x);
    return density_series(a, b, np, x);
}

double ncf_density(double df1, double df2, double np, double f) {
    if (miss(f) || miss(df1) || miss(df2) || miss(np)) return kDot;
    if (df1 <= 0 || df2 <= 0 || np < 0) return kDot;
    if (f < 0) return 0;
    const double y = df1 * f / df2;
    const double v = ncbeta_density(df1 / 2, df2 / 2, np, y / (1 + y));
    if (miss(v)) return kDot;
    const double r = (df1 / df2) / ((1 + y) * (1 + y)) * v;
    return miss(r) ? kDot : r;
}

double ncbeta_inv(double a, double b, double np, double p) {
    if (miss(p) || p < 0 || p > 1 || miss(np) || np > kInvNpMax) return kDot;
    if (p == 0 || p == 1) return p;
    if (np == 0) return ibeta_inv(a, b, p);
    return num_bisect([=](double x) { return ncbeta_cdf(a, b, np, x); }, p, 0, 1, true, kTolFloor, true);
}

double ncf_tail_inv(double df1, double df2, double np, double p) {
    if (miss(p) || p <= 0 || p > 1 || p < kTailInvPMin || miss(np) || np > kInvNpMax) return kDot;
    if (p == 1) return 0;
    if (np == 0) return f_tail_inv(df1, df2, p);
    double lo, hi;
    if (!tail_bracket(df1, df2, np, p, &lo, &hi)) return kDot;
    return num_bisect([=](double f) { return ncf_tail(df1, df2, np, f); }, p, lo, hi, false, kTolFloor, true);
}

double ncf_inv(double df1, double df2, double np, double p) {
    if (miss(df1) || miss(df2) || miss(np) || miss(p)) return kDot;
    if (df1 < kFInvDfMin || df1 > kFInvDfMax || df2 < kFInvDfMin || df2 > kFInvDfMax) return kDot;
    if (np < 0 || np > NCBETA_NP_MAX || p < 0 || p > kFInvPMax) return kDot;
    if (p == 0) return 0;
    if (np == 0) return f_inv(df1, df2, p);
    if (p < kFInvPMin) return kDot;
    const double x = ncbeta_inv(df1 / 2, df2 / 2, np, p);
    if (std::fabs(1 - x) < kFInvOneGap) return kDot;
    if (np > kInvNpMax) {
        const double r = bm_ncf_quantile(df1, df2, np, p);
        return r < 0 ? kDot : r;
    }
    if (miss(x)) return kDot;
    return df2 * x / (df1 * (1 - x));
}

double ncf_noncentrality(double df1, double df2, double f, double p) {
    if (f == 0) return kDot;
    if (miss(df1) || miss(df2) || miss(f) || miss(p)) return kDot;
    if (df1 < kFDfMin || df1 > kNpDfMax || df2 < kFDfMin || df2 > kNpDfMax) return kDot;
    if (f < 0 || f > kFArgMax || p < kNpPMin || p >= kNpPMax) return kDot;
    return ncf_noncentrality_solve(df1, df2, f, p);
}

// A bracket from the grid, then Illinois false position.
double ncf_noncentrality_solve(double df1, double df2, double f, double p) {
    auto g = [=](double np) {
        const double v = ncf_cdf(df1, df2, np, f);
        return miss(v) ? kDot : v - p;
    };
    double l0 = 0, d0 = g(0);
    if (std::fabs(d0) < kNpHit) return 0;
    double l1 = 0, d1 = 0;
    bool bracket = false;
    for (double at : kNpGrid) {
        l1 = at;
        d1 = g(l1);
        if (std::fabs(d1) < kNpHit) return l1;
        if (d0 * d1 < 0) {
            bracket = true;
            break;
        }
        l0 = l1;
        d0 = d1;
    }
    if (!bracket || miss(d0) || miss(d1)) return kDot;
    double l2 = l1, d2 = d1;
    for (int n = 0; n < kNpSteps; ++n) {
        l2 = l1 - (l1 - l0) * d1 / (d1 - d0);
        d2 = g(l2);
        if (miss(d2)) return kDot;
        if (std::fabs(l0 - l1) / (1 + std::fabs(l1)) < kNpHit || std::fabs(d2) < kNpHit) break;
        if (d2 * d1 >= 0) {
            d0 /= 2;
        } else {
            l0 = l1;
            d0 = d1;
        }
        l1 = l2;
        d1 = d2;
    }
    return std::fabs(d2) > kNpResidualMax ? kDot : l2;
}

double ncbeta_inv_old(double a, double b, double np, double p) {
    if (miss(p) || p <= 0 || p >= 1) return kDot;
    return old_bisect([=](double x) { return ncbeta_cdf(a, b, np, x); }, p, 0, 1, true);
}

double ncf_tail_inv_old(double df1, double df2, double np, double p) {
    if (miss(p) || p <= 0 || p >= 1) return kDot;
    double lo, hi;
    if (!tail_bracket(df1, df2, np, p, &lo, &hi)) return kDot;
    return old_bisect([=](double f) { return ncf_tail(df1, df2, np, f); }, p, lo, hi, false);
}
