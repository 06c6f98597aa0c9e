#include "engine/expr/num_beta_dist.h"

#include <cmath>
#include <cstdint>

#include "engine/expr/math_kernels.h"
#include "engine/expr/num_beta_ratio.h"
#include "engine/expr/num_library_dist.h"
#include "engine/expr/num_search.h"
#include "engine/system/numeric_limits.h"

namespace {

constexpr double kDot = MissingValue::DOUBLE_DOT;
constexpr double kFirstBracket = 500;
// The least tolerance of the searches, the constant 0x1.0000000000001p-1023.
constexpr double kTolFloor = 0x1.0000000000001p-1023;

bool bad(double x) { return !std::isfinite(x); }
bool bad_df(double df) { return !(df >= BETA_DF_MIN && df <= BETA_DF_MAX); }
bool bad_shape(double a) { return !(a >= BETA_SHAPE_MIN && a <= BETA_SHAPE_MAX); }

// Doubles hi from 500 (lo following) until g(hi) is past p; false on a
// missing value or Break.
template <class G>
bool widen(G g, double p, bool rising, double &lo, double &hi) {
    for (;;) {
        lo = hi;
        hi = 2 * hi;
        const double v = g(hi);
        if (num_is_missing(v) || std::isnan(v) || num_poll_break()) return false;
        if (rising ? v > p : v < p) return true;
    }
}

}  // namespace

double beta_ratio_value(double a, double b, double x, double y, int which) {
    double w = 0, w1 = 0;
    int32_t ierr = 0;
    incomplete_beta_ratio(&a, &b, &x, &y, &w, &w1, &ierr);
    if (ierr != 0) return kDot;
    return which == 0 ? w : w1;
}

// ---- F ----

static double f_prob(double f, double df1, double df2, int which) {
    if (bad(f) || bad(df1) || bad(df2) || num_is_missing(f)) return kDot;
    if (df1 <= 0 || df2 <= 0 || bad_df(df1) || bad_df(df2)) return kDot;
    if (f <= 0) return which == 0 ? 0 : 1;
    const double s = df2 + f * df1;
    // I_x(df2/2, df1/2) at x = df2/s is the upper tail.
    return beta_ratio_value(df2 / 2, df1 / 2, df2 / s, f * df1 / s, which == 0 ? 1 : 0);
}

double f_cdf(double f, double df1, double df2) { return f_prob(f, df1, df2, 0); }
double f_tail(double f, double df1, double df2) { return f_prob(f, df1, df2, 1); }

double f_tail_inv(double df1, double df2, double p) {
    if (bad(df1) || bad(df2) || std::isnan(p) || std::isinf(p)) return kDot;
    if (df1 <= 0 || df2 <= 0 || bad_df(df1) || bad_df(df2)) return kDot;
    if (p == 1) return 0;
    if (p <= 0 || p > 1) return kDot;
    if (p > 0.5) return f_inv(df1, df2, 1 - p);
    auto g = [=](double f) { return f_tail(f, df1, df2); };
    double lo = 0, hi = kFirstBracket;
    const double v = g(hi);
    if (num_is_missing(v)) return kDot;
    if (!(v < p) && !widen(g, p, false, lo, hi)) return kDot;
    return num_bisect(g, p, lo, hi, false, kTolFloor, true);
}

double f_inv(double df1, double df2, double p) {
    if (bad(df1) || bad(df2) || std::isnan(p) || std::isinf(p)) return kDot;
    if (bad_df(df1) || bad_df(df2)) return kDot;
    if (p == 0) return 0;
    if (p < 0 || p >= 1) return kDot;
    if (p > 0.5) return f_tail_inv(df1, df2, 1 - p);
    auto g = [=](double f) { return f_cdf(f, df1, df2); };
    double lo = 0, hi = kFirstBracket;
    const double v = g(hi);
    if (num_is_missing(v)) return kDot;
    if (!(p < v) && !widen(g, p, true, lo, hi)) return kDot;
    return num_bisect(g, p, lo, hi, true, kTolFloor, true);
}

// ---- Student's t ----

static bool t_bad(double df, double x) {
    return bad(df) || bad(x) || num_is_missing(df) || num_is_missing(x) || bad_df(df);
}

double t_cdf(double df, double t) {
    if (t_bad(df, t) || std::fabs(t) > T_ARG_MAX) return kDot;
    const double r = bm_t_cdf(df, t);
    return r < 0 ? kDot : r;
}

double t_tail(double t, double df) {
    if (t_bad(df, t)) return kDot;
    const double t2 = t * t;
    const double s = df + t2;
    const double y = (s == t2) ? 1 : t2 / s;
    double w = 0, w1 = 0;
    double a = df / 2, b = 0.5, x = df / s;
    int32_t ierr = 0;
    incomplete_beta_ratio(&a, &b, &x, &y, &w, &w1, &ierr);
    if (ierr != 0) return kDot;
    return t > 0 ? w / 2 : w1 + w / 2;
}

double t_prob_two_tailed(double t, double df) {
    if (t_bad(df, t)) return kDot;
    const double t2 = t * t;
    return beta_ratio_value(df / 2, 0.5, df / (df + t2), t2 / (t2 + df), 0);
}

static double t_from_f(double f, bool negate) {
    if (num_is_missing(f) || !(f >= 0)) return kDot;
    const double r = std::sqrt(f);
    return negate ? -r : r;
}

double t_inv(double df, double p) {
    if (t_bad(df, p) || p <= 0 || p >= 1) return kDot;
    double q = 1 - p;
    const bool negate = q > 0.5;
    if (negate) q = p;
    return t_from_f(f_tail_inv(1, df, 2 * q), negate);
}

double t_tail_inv(double p, double df) {
    if (t_bad(df, p) || p <= 0 || p >= 1) return kDot;
    const bool negate = p > 0.5;
    if (negate) p = 1 - p;
    return t_from_f(f_tail_inv(1, df, 2 * p), negate);
}

double t_inv_two_tailed(double p, double df) {
    if (t_bad(df, p)) return kDot;
    const double f = f_tail_inv(1, df, 1 - p);
    return num_is_missing(f) ? kDot : safe_sqrt(f);
}

// ---- I_x(a, b) ----

static double ibeta_prob(double a, double b, double x, int which) {
    if (bad(a) || bad(b) || bad(x) || num_is_missing(a) || num_is_missing(b) || num_is_missing(x)) return kDot;
    if (bad_shape(a) || bad_shape(b)) return kDot;
    if (x <= 0) return which == 0 ? 0 : 1;
    if (x >= 1) return which == 0 ? 1 : 0;
    return beta_ratio_value(a, b, x, 1 - x, which);
}

double ibeta_lower(double a, double b, double x) { return ibeta_prob(a, b, x, 0); }
double ibeta_upper(double a, double b, double x) { return ibeta_prob(a, b, x, 1); }

static bool ibeta_inv_bad(double a, double b, double p) {
    if (num_is_missing(a) || num_is_missing(b) || num_is_missing(p) || std::isnan(a) || std::isnan(b) || std::isnan(p)) return true;
    if (a <= 0 || b <= 0 || p < 0 || p > 1) return true;
    return bad_shape(a) || bad_shape(b);
}

double ibeta_inv(double a, double b, double p) {
    if (ibeta_inv_bad(a, b, p)) return kDot;
    if (p == 0) return 0;
    if (p == 1) return 1;
    if (p > 0.5) return ibeta_tail_inv(a, b, 1 - p);
    return num_bisect([=](double x) { return ibeta_lower(a, b, x); }, p, 0, 1, true, kTolFloor, true);
}

double ibeta_tail_inv(double a, double b, double p) {
    if (ibeta_inv_bad(a, b, p)) return kDot;
    if (p == 0) return 1;
    if (p == 1) return 0;
    if (p > 0.5) return ibeta_inv(a, b, 1 - p);
    return num_bisect([=](double x) { return ibeta_upper(a, b, x); }, p, 0, 1, false, kTolFloor, true);
}
