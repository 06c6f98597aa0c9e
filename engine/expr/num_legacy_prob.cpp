#include "engine/expr/num_legacy_prob.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/expr/math_kernels.h"
#include "engine/expr/num_incbeta_old.h"
#include "engine/expr/num_round.h"
#include "engine/expr/num_search.h"
#include "engine/system/numeric_limits.h"

namespace {

constexpr double kDot = MissingValue::DOUBLE_DOT;
// The searches start their bracket at [0, 500].
constexpr double kStart = 500;
constexpr double kProbTol = 1e-6;
constexpr int kCoarseSteps = 100;
constexpr int kFineSteps = 60;
constexpr double kRelX = 1e-15;
constexpr double kRelXF = 0x1p-53;
// Halvings of f_old_inverse inside one binary exponent before it gives up.
constexpr int kSameExponentSteps = 55;

// NaN counts as missing: the kernel must never see it.
bool miss(double x) { return MissingValue::is_missing(x) || std::isnan(x); }
bool bad(double x) { return miss(x) || !std::isfinite(x); }

int exponent_field(double x) {
    uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return static_cast<int>((bits >> 52) & 0x7ff);
}

double guarded_incbeta(double a, double b, double x) {
    if (bad(a) || bad(b) || bad(x)) return kDot;
    const double r = incbeta_old(a, b, x);
    return miss(r) ? kDot : r;
}

// The refining phase shared by the searches: halve until the midpoint moves
// by no more than tol or 60 steps were made. below(v) says whether the
// value at mid lies below the target, which moves lo up. Returns the steps
// made, or -1 at Break.
template <class G, class Below>
int refine(G g, Below below, double tol_rel, double &lo, double &hi, double &mid) {
    const double tol = std::fabs(mid * tol_rel);
    double m = (lo + hi) / 2;
    int n = 0;
    for (; std::fabs(m - mid) > tol && n < kFineSteps; ++n) {
        mid = m;
        const double v = g(mid);
        if (below(v))
            lo = mid;
        else
            hi = mid;
        if (num_poll_break()) return -1;
        m = (lo + hi) / 2;
    }
    return n;
}

}  // namespace

double f_old(double df1, double df2, double f) {
    if (miss(f) || miss(df1) || miss(df2) || df1 <= 0 || df2 <= 0) return kDot;
    if (f <= 0) return 0;
    const double x = df1 * f / (df1 * f + df2);
    if (bad(x) || bad(df1 / 2) || bad(df2 / 2)) return kDot;
    const double r = incbeta_old_flip(df2 / 2, df1 / 2, x);
    return miss(r) ? kDot : r;
}

double ftail_old(double df1, double df2, double f) {
    if (miss(f) || miss(df1) || miss(df2) || df1 <= 0 || df2 <= 0) return kDot;
    if (f <= 0) return 1;
    return guarded_incbeta(df2 / 2, df1 / 2, df2 / (df2 + df1 * f));
}

double ttail_old(double df, double t) {
    if (df <= 0 || miss(t) || miss(df)) return kDot;
    const double r = guarded_incbeta(df / 2, 0.5, df / (t * t + df));
    if (miss(r)) return kDot;
    return t > 0 ? r / 2 : 1 - r / 2;
}

double binomial_old(double n, double k, double p) {
    n = trunc_double(n);
    k = trunc_double(k);
    if (miss(n) || n <= 0 || miss(k) || miss(p) || p < 0 || p > 1) return kDot;
    if (k <= 0) return 1;
    if (k > n) return 0;
    return guarded_incbeta(k, n - k + 1, p);
}

double ftail_old_inverse(double df1, double df2, double p) {
    if (miss(p) || p <= 0 || p > 1) return kDot;
    auto g = [=](double f) { return ftail_old(df1, df2, f); };
    double t = g(kStart);
    if (miss(t)) return kDot;
    if (p == 1) return 0;
    double lo = 0, hi = kStart;
    while (t >= p) {
        lo = hi;
        hi = 2 * hi;
        t = g(hi);
        if (num_poll_break() || miss(t)) return kDot;
    }
    double mid = 0;
    int steps = 0;
    do {
        mid = (lo + hi) / 2;
        t = g(mid);
        if (t < p)
            hi = mid;
        else
            lo = mid;
        if (num_poll_break() || miss(t) || ++steps > kCoarseSteps) return kDot;
    } while (std::fabs(t - p) > kProbTol);
    // A missing tail counts as above p, as any value at or above it does.
    if (refine(g, [p](double v) { return !(v < p); }, kRelX, lo, hi, mid) < 0) return kDot;
    return miss(mid) ? kDot : mid;
}

double incbeta_old_inverse(double a, double b, double p) {
    if (miss(a) || miss(b) || miss(p) || p <= 0 || p >= 1 || a <= 0 || b <= 0) return kDot;
    auto g = [=](double x) { return guarded_incbeta(a, b, x); };
    double lo = 0, hi = 1, mid = 0, v = 0;
    int steps = 0;
    do {
        mid = (lo + hi) / 2;
        v = g(mid);
        if (v < p)
            lo = mid;
        else
            hi = mid;
        if (num_poll_break() || miss(v) || ++steps > kCoarseSteps) return kDot;
    } while (std::fabs(v - p) > kProbTol);
    const int n = refine(g, [p](double x) { return x < p; }, kRelX, lo, hi, mid);
    if (n < 0 || n >= kFineSteps || miss(mid)) return kDot;
    return mid;
}

double f_old_inverse(double df1, double df2, double p) {
    if (miss(p) || p <= 0 || p >= 1) return kDot;
    auto g = [=](double f) { return f_old(df1, df2, f); };
    double c = g(kStart);
    if (miss(c)) return kDot;
    double lo = 0, hi = kStart;
    while (c <= p) {
        lo = hi;
        hi = 2 * hi;
        c = g(hi);
        if (num_poll_break() || miss(c)) return kDot;
    }
    double mid = 0;
    int same = 0;
    do {
        if (exponent_field(lo) == exponent_field(hi) && ++same >= kSameExponentSteps) return kDot;
        mid = (lo + hi) / 2;
        c = g(mid);
        if (c < p) {
            if (lo == mid) return kDot;
            lo = mid;
        } else {
            if (hi == mid) return kDot;
            hi = mid;
        }
        if (num_poll_break() || miss(c)) return kDot;
    } while (std::fabs(c - p) > kProbTol);
    if (refine(g, [p](double v) { return v < p; }, kRelXF, lo, hi, mid) < 0) return kDot;
    return miss(mid) ? kDot : mid;
}

double ttail_old_inverse(double df, double p) {
    if (df <= 0 || miss(df) || miss(p) || p <= 0 || p >= 1) return kDot;
    const bool negate = p >= 0.5;
    const double q = negate ? 1 - p : p;
    const double f = ftail_old_inverse(1, df, 2 * q);
    if (miss(f) || f < 0) return kDot;
    const double r = safe_sqrt(f);
    if (miss(r)) return kDot;
    return negate && r != 0 ? -r : r;
}

double invbinomial_old(double n, double k, double p) {
    n = trunc_double(n);
    k = trunc_double(k);
    if (miss(p) || p <= 0 || p >= 1 || n <= 0 || miss(n) || k < 0 || miss(k) || k > n) return kDot;
    if (p > 0.5) {
        if (k == 0) {
            const double e = safe_exp(safe_ln(1 - p) / n);
            return miss(e) ? kDot : 1 - e;
        }
        if (k == n) return 1;
        return incbeta_old_inverse(k + 1, n - k, p);
    }
    if (k == 0) return 0;
    if (k == n) {
        const double e = safe_exp(safe_ln(p) / n);
        return miss(e) ? kDot : e;
    }
    return incbeta_old_inverse(k, n - k + 1, p);
}
