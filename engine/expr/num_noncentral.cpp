#include "engine/expr/num_noncentral.h"

#include <algorithm>
#include <cmath>

#include "engine/expr/math_kernels.h"
#include "engine/expr/num_beta_dist.h"
#include "engine/expr/num_gamma_deriv.h"
#include "engine/expr/num_gamma_dist.h"
#include "engine/expr/num_library_dist.h"
#include "engine/expr/num_round.h"
#include "engine/expr/num_search.h"
#include "engine/system/numeric_limits.h"

namespace {

constexpr double kDot = MissingValue::DOUBLE_DOT;
constexpr double kPi = 3.141592653589793;
constexpr double kArgMax = 8e307;
constexpr double kNtDfMin = 1e-100, kNtDfMax = 1e10;
constexpr double kNtInvDfMin = 1, kNtInvDfMax = 1e6;
constexpr double kNtNpMax = 1000;
constexpr double kNtPEdge = 1e-8;
constexpr double kNtNpDfMax = 1e8;
constexpr double kNtDenArgMax = 1e100;
constexpr int kNtSearchPoints = 101;
constexpr int kNchi2SearchSteps = 100;
constexpr double kNchi2DfMin = 2e-10, kNchi2DfMax = 1e6;
constexpr double kNchi2NpMax = 10000;
constexpr double kNchi2XEdge = 1e100;
constexpr double kNchi2Floor = 1e-300;
constexpr double kP30 = 0x1p-30, kP20 = 0x1p-20;
constexpr double kRootTol = 1e-15;
constexpr double kResidualMax = 1e-12;
constexpr double kTolFloor = 4.9406564584124654e-324;
constexpr int kSeriesTerms = 10000;
constexpr double kSeriesTermTol = 1e-10;
constexpr double kOldXHi = 1440, kOldXStart = 720, kOldNpHi = 1000, kOldNpStart = 500;
constexpr double kLegacyTol = 1e-6, kLegacyXTol = 1e-5;
constexpr int kLegacySteps = 4000;
constexpr double kTailInvPMin = 1e-100;
constexpr double kNchi2HitTol = 1e-14;
// The series: degrees of freedom within 1e-5 of a whole number up to 200,
// noncentrality up to 1000.
constexpr double kSeriesDfRel = 1e-5;
constexpr double kSeriesDfMax = 200;
constexpr double kSeriesNpMax = 1000;
constexpr double kOldRelTol = 1e-6;

bool bad(double x) { return !std::isfinite(x) || MissingValue::is_missing(x); }
bool within(double v, double lo, double hi) { return v >= lo && v <= hi; }

// Illinois false position on a bracket (a, ga), (b, gb) with a sign change,
// at most `points` new evaluations.
template <class G>
double illinois(G g, double a, double ga, double b, double gb, int points) {
    double x = b, gx = gb;
    for (int n = 0; n < points; ++n) {
        x = b - (b - a) * gb / (gb - ga);
        gx = g(x);
        if (num_is_missing_or_nan(gx)) return kDot;
        if (std::fabs(a - b) / (1 + std::fabs(b)) < kRootTol || std::fabs(gx) < kRootTol) break;
        if (gx * gb < 0) {
            a = b;
            ga = gb;
        } else {
            ga /= 2;
        }
        b = x;
        gb = gx;
    }
    return std::fabs(gx) <= kResidualMax ? x : kDot;
}

// Scans the grid for a root or a sign change, then refines; tol is the
// exact-hit tolerance of the grid points.
template <class G, size_t N>
double grid_search(G g, const double (&grid)[N], double tol, int points) {
    double prev = 0, gp = 0;
    for (size_t i = 0; i < N; ++i) {
        const double v = g(grid[i]);
        if (!num_is_missing_or_nan(v) && std::fabs(v) < tol) return grid[i];
        if (i > 0 && gp * v < 0) {
            if (num_is_missing_or_nan(gp) || num_is_missing_or_nan(v)) return kDot;
            return illinois(g, prev, gp, grid[i], v, points);
        }
        prev = grid[i];
        gp = v;
    }
    return kDot;
}

bool nt_bad(double df, double np, double x, double dlo, double dhi) {
    if (bad(df) || bad(np) || bad(x)) return true;
    return !within(df, dlo, dhi) || !within(np, -kNtNpMax, kNtNpMax);
}

double nonneg(double r) { return r < 0 ? kDot : r; }

}  // namespace

double nt_cdf(double df, double np, double t) {
    if (nt_bad(df, np, t, kNtDfMin, kNtDfMax) || !within(t, -kArgMax, kArgMax)) return kDot;
    return nonneg(bm_nt_cdf(df, np, t));
}

double nt_tail(double df, double np, double t) {
    if (nt_bad(df, np, t, kNtDfMin, kNtDfMax) || !within(t, -kArgMax, kArgMax)) return kDot;
    return nonneg(bm_nt_cdf_upper(df, np, t));
}

double nt_den(double df, double np, double t) {
    if (nt_bad(df, np, t, kNtDfMin, kNtDfMax) || !within(t, -kArgMax, kArgMax)) return kDot;
    if (std::fabs(t) > kNtDenArgMax) return 0;
    return nonneg(bm_nt_pdf(df, np, t));
}

double nt_inv(double df, double np, double p) {
    if (nt_bad(df, np, p, kNtInvDfMin, kNtInvDfMax)) return kDot;
    if (np == 0) return t_inv(df, p);
    if (!within(p, kNtPEdge, 1 - kNtPEdge)) return kDot;
    return bm_nt_quantile(df, np, p);
}

double nt_tail_inv(double df, double np, double p) {
    if (nt_bad(df, np, p, kNtInvDfMin, kNtInvDfMax)) return kDot;
    if (!within(p, kNtPEdge, 1 - kNtPEdge)) return kDot;
    return bm_nt_quantile_upper(df, np, p);
}

double nt_noncentrality(double df, double t, double p) {
    if (num_is_missing_or_nan(df) || num_is_missing_or_nan(t) || num_is_missing_or_nan(p)) return kDot;
    if (!within(df, kNtDfMin, kNtNpDfMax) || !within(t, -kArgMax, kArgMax) ||
        !within(p, kNtPEdge, 1 - kNtPEdge))
        return kDot;
    static constexpr double grid[] = {-1000, -500, -100, -50, -10, -5, 5, 10, 50, 100, 500, 1000};
    auto g = [=](double np) {
        const double v = nt_cdf(df, np, t);
        return num_is_missing_or_nan(v) ? kDot : v - p;
    };
    return grid_search(g, grid, kRootTol, kNtSearchPoints);
}

// ---- noncentral chi-squared, current form ----

namespace {

bool nchi2_bad(double df, double np, double x) {
    if (num_is_missing_or_nan(df) || num_is_missing_or_nan(np) || num_is_missing_or_nan(x)) return true;
    return !within(df, kNchi2DfMin, kNchi2DfMax) || !within(np, 0, kNchi2NpMax);
}

}  // namespace

double nchi2_cdf(double df, double np, double x) {
    if (nchi2_bad(df, np, x) || !within(x, -kArgMax, kArgMax)) return kDot;
    if (x <= 0) return 0;
    if (x > kNchi2XEdge) return 1;
    if (np == 0) return chi2_cdf(x, df);
    return nonneg(bm_nchi2_cdf(df, np, x));
}

double nchi2_tail(double df, double np, double x) {
    if (nchi2_bad(df, np, x) || !within(x, -kArgMax, kArgMax)) return kDot;
    if (x <= 0) return 1;
    if (x > kNchi2XEdge) return 0;
    if (np == 0) return chi2_tail(x, df);
    return nonneg(bm_nchi2_cdf_upper(df, np, x));
}

double nchi2_den(double df, double np, double x) {
    if (nchi2_bad(df, np, x) || !within(x, -kArgMax, kArgMax)) return kDot;
    if (x < 0) return 0;
    if (np == 0) return chi2_density(df, x);
    if (x == 0) {
        if (df < 2) return kDot;
        return df == 2 ? safe_exp(-np / 2) / 2 : 0;
    }
    return nonneg(bm_nchi2_pdf(df, np, x));
}

double nchi2_inv(double df, double np, double p) {
    if (nchi2_bad(df, np, p) || !within(p, 0, 1 - kP30)) return kDot;
    if (np == 0) return chi2_inv(df, p);
    np = std::max(np, kNchi2Floor);
    p = std::max(p, kNchi2Floor);
    const double r = bm_nchi2_quantile(df, np, p);
    return r == -1 ? kDot : r;
}

double nchi2_tail_inv(double df, double np, double p) {
    if (nchi2_bad(df, np, p) || !within(p, 0, 1)) return kDot;
    if (p > 1 - kP30 && p < 1) return kDot;
    if (np == 0) return chi2_tail_inv(df, p);
    np = std::max(np, kNchi2Floor);
    if (p < kTailInvPMin) return kDot;
    return nonneg(bm_nchi2_quantile_upper(df, np, p));
}

double nchi2_noncentrality(double df, double x, double p) {
    if (num_is_missing_or_nan(df) || num_is_missing_or_nan(x) || num_is_missing_or_nan(p)) return kDot;
    if (!within(df, kNchi2DfMin, kNchi2DfMax) || !(x > 0 && x <= kArgMax) || !within(p, kP30, 1 - kP20))
        return kDot;
    static constexpr double grid[] = {0, 5, 10, 20, 50, 100, 500, 1000, 10000};
    auto g = [=](double np) {
        const double v = nchi2_cdf(df, np, x);
        return num_is_missing_or_nan(v) ? kDot : v - p;
    };
    return grid_search(g, grid, kNchi2HitTol, kNchi2SearchSteps);
}

// ---- earlier forms ----

double nchi2_series(double df, double np, double x) {
    if (num_is_missing_or_nan(df) || num_is_missing_or_nan(x) || num_is_missing_or_nan(np) || np < 0) return kDot;
    const double k = round_to_unit(df, 1);
    if (k < 1 || std::fabs(k - df) / k >= kSeriesDfRel || k > 2147483647.0 || k > kSeriesDfMax ||
        np > kSeriesNpMax)
        return kDot;
    if (x <= 0) return 0;
    if (np == 0) return chi2_cdf(x, k);
    const long ki = static_cast<long>(k);
    const double J = x / 2;
    double T = safe_exp(-J);
    if (T == 0) return 1;
    double h = 0;
    if (ki % 2 == 1) {
        T = T / std::sqrt(kPi * J);
        h = 0.5;
    }
    const long m = (ki + 1) / 2;
    for (long i = 1; i <= m; ++i) T = T * J / (i - h);
    const double L = np / 2;
    double W = std::exp(-L), S = W, sum = T * S;
    const double bound = std::trunc(std::max(x, np));
    for (int j = 1; j <= kSeriesTerms; ++j) {
        W = W * L / j;
        S = S + W;
        T = T * J / (m + j - h);
        const double term = T * S;
        sum += term;
        if (j > bound && term < kSeriesTermTol) return sum;
    }
    return kDot;
}

double nchi2_cdf_old(double df, double np, double x) {
    if (num_is_missing_or_nan(df) || num_is_missing_or_nan(x) || num_is_missing_or_nan(np) || np < 0) return kDot;
    return nchi2_series(df, np, x);
}

namespace {

// Two-phase bisection of the earlier searches on [lo, hi] from start; rising
// tells whether F grows with the unknown. fine_limit: halvings of phase two
// away from 0 (and near_zero_limit within 1e-6 of it).
template <class F>
double old_bisect(F f, double p, double lo, double hi, double start, bool rising, double tol, int fine_limit,
                  int near_zero_limit) {
    double x = start;
    double v = f(x);
    if (num_is_missing_or_nan(v)) return kDot;
    auto move = [&](double at, double val) {
        if ((val < p) == rising)
            lo = at;
        else
            hi = at;
    };
    move(x, v);
    int n = 0;
    while (std::fabs(v - p) > tol) {
        const double mid = (lo + hi) / 2;
        if (mid == x || ++n > NUM_BISECT_COARSE_MAX) {
            const double e_lo = std::fabs(f(lo) - p), e_hi = std::fabs(f(hi) - p);
            return e_lo < e_hi ? lo : hi;
        }
        x = mid;
        v = f(x);
        if (num_is_missing_or_nan(v) || num_poll_break()) return kDot;
        move(x, v);
    }
    const int limit = std::fabs(x) <= kOldRelTol ? near_zero_limit : fine_limit;
    double step = hi - lo;
    for (int steps = 0; std::fabs(v - p) > tol || step > std::fabs(x) * NUM_BISECT_REL_X; ++steps) {
        if (steps >= limit) return kDot;
        const double mid = (lo + hi) / 2;
        step = std::fabs(mid - x);
        x = mid;
        v = f(x);
        if (num_is_missing_or_nan(v) || num_poll_break()) return kDot;
        move(x, v);
    }
    return x;
}

}  // namespace

double nchi2_inv_old(double df, double np, double p) {
    if (num_is_missing_or_nan(p) || p < 0 || p >= 1) return kDot;
    const double F = nchi2_series(df, np, kOldXStart);
    if (num_is_missing_or_nan(F)) return kDot;
    if (p == 0) return 0;
    if (np == 0) return chi2_inv(df, p);
    const double tol = std::max(kOldRelTol * p, kTolFloor);
    return old_bisect([=](double x) { return nchi2_series(df, np, x); }, p, 0, kOldXHi, kOldXStart, true,
                      tol, NUM_BISECT_FINE_STEPS, NUM_BISECT_FINE_STEPS_NEAR_ZERO);
}

double nchi2_noncentrality_old(double df, double x, double p) {
    if (num_is_missing_or_nan(p) || num_is_missing_or_nan(x) || p <= 0 || p >= 1 || x <= 0) return kDot;
    const double U = nchi2_series(df, kOldNpHi, x);
    const double C = chi2_cdf(x, round_to_unit(df, 1));
    if (num_is_missing_or_nan(U) || num_is_missing_or_nan(C) || !(U <= p && p <= C)) return kDot;
    const double tol = std::max(kOldRelTol * std::min(p, 1 - p), kTolFloor);
    if (std::fabs(C - p) <= tol) return 0;
    return old_bisect([=](double np) { return nchi2_series(df, np, x); }, p, 0, kOldNpHi, kOldNpStart, false,
                      tol, NUM_BISECT_FINE_STEPS, 100);
}

double npnchi_legacy(double df, double x, double p) {
    if (num_is_missing_or_nan(p) || num_is_missing_or_nan(x) || p <= 0 || p >= 1 || x <= 0) return kDot;
    const double U = nchi2_series(df, kOldNpHi, x);
    if (num_is_missing_or_nan(U)) return kDot;
    const double C = 1 - chi2_tail_old(x, round_to_unit(df, 1));
    if (std::fabs(C - p) <= kLegacyTol) return 0;
    if (p < U || p > C) return kDot;
    double lo = 0, hi = kOldNpHi, prev = -1;
    for (int n = 0; n < kLegacySteps; ++n) {
        const double mid = (lo + hi) / 2;
        if (mid == prev) return kDot;
        prev = mid;
        const double H = nchi2_series(df, mid, x);
        if (num_is_missing_or_nan(H) || num_poll_break()) return kDot;
        if (std::fabs(H - p) <= kLegacyTol) return mid;
        if (H >= p)
            lo = mid;
        else
            hi = mid;
    }
    return kDot;
}

double invnchi2_legacy(double df, double np, double p) {
    if (num_is_missing_or_nan(p) || p < 0 || p >= 1) return kDot;
    const double F = nchi2_series(df, np, kOldXStart);
    if (num_is_missing_or_nan(F)) return kDot;
    if (p == 0) return 0;
    if (std::fabs(F - p) <= kLegacyXTol) return kOldXStart;
    double lo = 0, hi = kOldXHi, prev = -1;
    for (int n = 0; n < kLegacySteps; ++n) {
        const double mid = (lo + hi) / 2;
        if (mid == prev) return kDot;
        prev = mid;
        const double H = nchi2_series(df, np, mid);
        if (num_is_missing_or_nan(H) || num_poll_break()) return kDot;
        if (std::fabs(H - p) <= kLegacyXTol) return mid;
        if (H >= p)
            hi = mid;
        else
            lo = mid;
    }
    return kDot;
}
