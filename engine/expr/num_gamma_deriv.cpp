#include "engine/expr/num_gamma_deriv.h"

#include <cmath>

#include "engine/expr/math_kernels.h"
#include "engine/expr/num_gamma.h"
#include "engine/expr/num_normal.h"
#include "engine/expr/num_search.h"
#include "engine/system/numeric_limits.h"

namespace {

constexpr double kDot = MissingValue::DOUBLE_DOT;
constexpr double kTwoPi = 2 * 3.141592653589793;
constexpr double kSeriesTol = 1e-16;
// The fraction's value settles to the last bit; its derivatives, formed
// from differences of the convergents, are held to a few units more.
constexpr double kValueTol = 1e-16;
constexpr double kDerivTol = 1e-14;
constexpr double kGuard = 1e-13;
constexpr double kRescale = 1e30;
constexpr double kSmallA = 1e-4;
constexpr double kShapeMax = 1e17;
constexpr double kBothMax = 1e13;
constexpr double kApproxFrom = 1000;
constexpr double kOldFirstBracket = 500;
constexpr double kOldCoarseTol = 1e-7;
constexpr int kOldCoarseSteps = 100;
constexpr double kOldFineRel = 1e-14;
constexpr int kOldFineSteps = 60;
constexpr double kOldBracketMax = 1e300;

double clean(double x) { return (num_is_missing_or_nan(x) || !std::isfinite(x)) ? kDot : x; }

// A logarithm whose size is below 1e-13 of its terms has lost its digits.
bool lost_digits(double l, double a, double x) {
    return 2 * std::fabs(l) / (2 + a + x) < kGuard && std::fabs(l) > kGuard;
}

bool settled(double step, double sum, double tol) { return std::fabs(step) <= tol * std::fabs(sum); }

// Modes 0 to 2 (shared by both kernels); false when the caller goes on.
bool density_modes(double a, double x, double lg, int mode, bool series, double &out) {
    if (mode > GAMMA_DADX) return false;
    const double lx = safe_ln(x);
    if (num_is_missing_or_nan(lx)) {
        out = kDot;
        return true;
    }
    const double l0 = (a - 1) * lx - lg - x;
    double f;
    if (series && a < kSmallA)
        f = safe_exp(-lg) * safe_exp((a - 1) * lx) * safe_exp(-x);
    else
        f = safe_exp(l0);
    if ((!series || a >= kSmallA) && lost_digits(l0, a, x)) {
        out = kDot;
        return true;
    }
    if (mode == GAMMA_DX)
        out = f;
    else if (mode == GAMMA_DXDX)
        out = f * ((a - 1) / x - 1);
    else
        out = f * (lx - num_digamma(a));
    out = clean(out);
    return true;
}

double wilson_hilferty_da(double a, double x) {
    const double c = safe_pow(x / a, 1.0 / 3);
    const double z = safe_sqrt(9 * a) * (c - (1 - 1 / (9 * a)));
    const double phi = safe_exp(-z * z / 2) / safe_sqrt(kTwoPi);
    return phi * (z / (2 * a) - safe_sqrt(1 / (9 * a)) * (3 * c + 1 / a));
}

double wilson_hilferty_dx(double a, double x) {
    const double cp = safe_pow(a / x, 1.0 / 3);
    const double z = safe_sqrt(9 * a) * (1 / cp - (1 - 1 / (9 * a)));
    const double phi = safe_exp(-z * z / 2) / safe_sqrt(kTwoPi);
    return phi * cp * cp / safe_sqrt(a);
}

double derivative(double a, double x, double a_min, int mode, bool approx) {
    if (num_is_missing_or_nan(a) || num_is_missing_or_nan(x)) return kDot;
    if (a < a_min || a > kShapeMax) return kDot;
    if (x < 0) return 0;
    if (x == 0) return a > 1 ? 0 : kDot;
    if (a > kBothMax && x > kBothMax) return kDot;
    const double lg = num_lngamma(a);
    if (num_is_missing_or_nan(lg)) return kDot;
    double r = (x < a + 1 || x < 1) ? gamma_pq_series(a, x, lg, mode) : gamma_pq_cfrac(a, x, lg, mode);
    if (num_is_missing_or_nan(r)) return kDot;
    if (approx && x > kApproxFrom && a > kApproxFrom)
        r = mode == GAMMA_DA ? wilson_hilferty_da(a, x) : wilson_hilferty_dx(a, x);
    return clean(r);
}

}  // namespace

double gamma_pq_series(double a, double x, double lg, int mode) {
    double out;
    if (density_modes(a, x, lg, mode, true, out)) return out;
    const double lx = safe_ln(x);
    if (num_is_missing_or_nan(lx)) return kDot;
    // psi(a) + 1/a and psi'(a) - 1/a^2 taken as psi(a + 1) and psi'(a + 1):
    // equal, without the cancellation that costs small shapes their digits.
    const double psi_1 = num_digamma(a + 1), psi1_1 = num_trigamma(a + 1);
    if (num_is_missing_or_nan(psi_1) || num_is_missing_or_nan(psi1_1)) return kDot;
    double g;
    if (a >= kSmallA) {
        const double l1 = a * lx - lg - x;
        if (lost_digits(l1, a, x)) return kDot;
        g = safe_exp(l1) / a;
    } else {
        const double lg1 = num_lngamma(a + 1);
        if (num_is_missing_or_nan(lg1)) return kDot;
        g = safe_exp(a * lx) * safe_exp(-lg1) / safe_exp(x);
    }
    const double D = lx - psi_1;
    const double dg = g * D;
    double t = 1, t1 = 0, t2 = 0, S = 1, S1 = 0, S2 = 0, c = a;
    bool done = false;
    for (int n = 1; n <= GAMMA_DERIV_MAX_TERMS; ++n) {
        const double r = t1 / t, q = t2 / t;
        c += 1;
        t = t * x / c;
        t1 = (r - 1 / c) * t;
        t2 = (t1 / t) * t1 + (1 / (c * c) + (q - r * r)) * t;
        S += t;
        S1 += t1;
        S2 += t2;
        num_poll_coarse();
        if (std::fabs(t) < std::fabs(S * kSeriesTol) && (mode == GAMMA_PQ || settled(t1, S1, kSeriesTol)) &&
            (mode != GAMMA_DADA || settled(t2, S2, kSeriesTol))) {
            done = true;
            break;
        }
    }
    if (!done) return kDot;
    double r;
    if (mode == GAMMA_PQ)
        r = S * g;
    else if (mode == GAMMA_DA)
        r = g * S1 + S * dg;
    else
        r = g * S2 + 2 * dg * S1 + (D * dg - psi1_1 * g) * S;
    return clean(r);
}

double gamma_pq_cfrac(double a, double x, double lg, int mode) {
    double out;
    if (density_modes(a, x, lg, mode, false, out)) return out;
    const double lx = safe_ln(x);
    if (num_is_missing_or_nan(lx)) return kDot;
    const double psi = num_digamma(a), psi1 = num_trigamma(a);
    if (num_is_missing_or_nan(psi) || num_is_missing_or_nan(psi1)) return kDot;
    const double l1 = a * lx - lg - x;
    if (lost_digits(l1, a, x)) return kDot;
    const double g = safe_exp(l1);
    const double E = lx - psi;
    const double dg = g * E;
    const double d2g = E * dg - psi1 * g;
    if (g == 0 && dg == 0) return 0;
    double b = x + 2 - a;
    double p[4] = {1, x, x + 1, x * b};
    double p1[4] = {0, 0, 0, -x};
    double p2[4] = {0, 0, 0, 0};
    double R = p[2] / p[3], R1 = 0, R2 = 0;
    double u = a - 1;
    bool have_derivs = false, done = false;
    for (int n = 1; n <= GAMMA_DERIV_MAX_TERMS; ++n) {
        u -= 1;
        b += 2;
        const double w = n * u;
        const double p5 = w * p[0] + b * p[2];
        const double p6 = w * p[1] + b * p[3];
        const double p5d = n * p[0] + w * p1[0] + b * p1[2] - p[2];
        const double p6d = n * p[1] + w * p1[1] + b * p1[3] - p[3];
        const double p5dd = 2 * (n * p1[0] - p1[2]) + w * p2[0] + b * p2[2];
        const double p6dd = 2 * (n * p1[1] - p1[3]) + w * p2[1] + b * p2[3];
        num_poll_coarse();
        if (std::fabs(p6) > 0) {
            const double rn = p5 / p6;
            const double rn1 = (p5d - rn * p6d) / p6;
            const double rn2 = (p5dd - rn * p6dd - 2 * p6d * rn1) / p6;
            // Every returned quantity must settle: for a whole-number a the
            // value stops changing several steps before its derivatives.
            const bool ok = std::fabs(rn - R) < kValueTol * std::fabs(rn) &&
                            (mode == GAMMA_PQ || (have_derivs && settled(rn1 - R1, rn1, kDerivTol))) &&
                            (mode != GAMMA_DADA || (have_derivs && settled(rn2 - R2, rn2, kDerivTol)));
            R = rn;
            R1 = rn1;
            R2 = rn2;
            have_derivs = true;
            if (ok) {
                done = true;
                break;
            }
        }
        p[0] = p[2], p[1] = p[3], p[2] = p5, p[3] = p6;
        p1[0] = p1[2], p1[1] = p1[3], p1[2] = p5d, p1[3] = p6d;
        p2[0] = p2[2], p2[1] = p2[3], p2[2] = p5dd, p2[3] = p6dd;
        if (std::fabs(p6) > kRescale) {
            for (int i = 0; i < 4; ++i) {
                p[i] /= kRescale;
                p1[i] /= kRescale;
                p2[i] /= kRescale;
            }
        }
    }
    if (!done) return kDot;
    double r;
    if (mode == GAMMA_PQ)
        r = R * g;
    else if (mode == GAMMA_DA)
        r = -(g * R1 + R * dg);
    else
        r = -(g * R2 + 2 * dg * R1 + R * d2g);
    return clean(r);
}

double gammap_deriv_a(double a, double x) { return derivative(a, x, 1e-7, GAMMA_DA, true); }
double gammap_deriv_x(double a, double x) { return derivative(a, x, 1e-10, GAMMA_DX, true); }
double gammap_deriv_aa(double a, double x) { return derivative(a, x, 1e-7, GAMMA_DADA, false); }
double gammap_deriv_ax(double a, double x) { return derivative(a, x, 1e-7, GAMMA_DADX, false); }
double gammap_deriv_xx(double a, double x) { return derivative(a, x, 1e-10, GAMMA_DXDX, false); }

// ---- the old functions ----

namespace {

// which 0: P, 1: Q.
double old_pq(double a, double x, int which) {
    if (num_is_missing_or_nan(a) || a <= 0 || num_is_missing_or_nan(x)) return kDot;
    if (x <= 0) return which == 0 ? 0 : 1;
    if (a > kBothMax && x > kBothMax) return kDot;
    const double lg = num_lngamma(a);
    if (num_is_missing_or_nan(lg)) return kDot;
    double P, Q;
    if (x < a + 1 || x < 1) {
        const double s = gamma_pq_series(a, x, lg, GAMMA_PQ);
        if (num_is_missing_or_nan(s)) return kDot;
        P = s;
        Q = 1 - s;
    } else {
        const double c = gamma_pq_cfrac(a, x, lg, GAMMA_PQ);
        if (num_is_missing_or_nan(c)) return kDot;
        Q = c;
        P = 1 - c;
    }
    if (a > kApproxFrom && x > kApproxFrom) {
        const double z = safe_sqrt(a) * 3 * (safe_pow(x / a, 1.0 / 3) - (1 - 1 / (9 * a)));
        P = normal_cdf(z);
        Q = normal_cdf(-z);
    }
    return clean(which == 0 ? P : Q);
}

// The old bisection: an absolute tolerance of 1e-7 on the probability, then
// up to 60 halvings to 1e-14 relative in x. rising: the function grows.
template <class G>
double old_inverse(G g, double p, bool rising) {
    double lo = 0, hi = kOldFirstBracket;
    const double v = g(hi);
    if (num_is_missing_or_nan(v)) return kDot;
    if (rising ? !(p < v) : !(v <= p)) {
        for (;;) {
            lo = hi;
            hi = 2 * hi;
            if (hi > kOldBracketMax) return kDot;
            const double w = g(hi);
            if (num_is_missing_or_nan(w) || num_poll_break()) return kDot;
            if (rising ? w > p : !(p < w)) break;
        }
    }
    // A missing value counts as above p.
    auto move = [&](double mid, double d) {
        if (rising ? d < 0 : d >= 0)
            lo = mid;
        else
            hi = mid;
    };
    double d = 1, mid = 0;
    for (int count = 0; std::fabs(d) > kOldCoarseTol;) {
        mid = (lo + hi) / 2;
        d = g(mid) - p;
        move(mid, d);
        if (num_poll_break()) return kDot;
        if (++count > kOldCoarseSteps) return kDot;
    }
    const double tol = kOldFineRel * mid;
    double m = (lo + hi) / 2;
    for (int count = 0; std::fabs(m - mid) > tol && count < kOldFineSteps; ++count) {
        mid = m;
        d = g(mid) - p;
        move(mid, d);
        m = (lo + hi) / 2;
        if (num_poll_break()) return kDot;
    }
    return mid;
}

}  // namespace

double gamma_p_old(double a, double x) { return old_pq(a, x, 0); }
double gamma_q_old(double a, double x) { return old_pq(a, x, 1); }

double chi2_old(double x, double df) {
    if (num_is_missing_or_nan(x) || num_is_missing_or_nan(df) || df <= 0) return kDot;
    if (x < 0) return 0;
    return old_pq(df / 2, x / 2, 0);
}

double chi2_tail_old(double x, double df) {
    if (num_is_missing_or_nan(x) || num_is_missing_or_nan(df) || df <= 0) return kDot;
    if (x < 0) return 1;
    return old_pq(df / 2, x / 2, 1);
}

double gamma_p_inv_old(double a, double p) {
    if (p == 0) return 0;
    if (num_is_missing_or_nan(p) || p < 0 || p >= 1) return kDot;
    return old_inverse([a](double y) { return gamma_p_old(a, y); }, p, true);
}

// No finite x has an upper tail of 0: p = 0 is ".".
double gamma_q_inv_old(double a, double p) {
    if (p == 1) return 0;
    if (num_is_missing_or_nan(p) || p <= 0 || p > 1) return kDot;
    return old_inverse([a](double y) { return gamma_q_old(a, y); }, p, false);
}

double chi2_inv_old(double df, double p) {
    if (num_is_missing_or_nan(df) || num_is_missing_or_nan(p)) return kDot;
    const double r = gamma_p_inv_old(df / 2, p);
    return num_is_missing_or_nan(r) ? kDot : 2 * r;
}

double chi2_tail_inv_old(double df, double p) {
    if (num_is_missing_or_nan(df) || num_is_missing_or_nan(p)) return kDot;
    const double r = gamma_q_inv_old(df / 2, p);
    return num_is_missing_or_nan(r) ? kDot : 2 * r;
}
