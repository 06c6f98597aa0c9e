#include "engine/expr/num_incbeta_old.h"

#include <cmath>
#include <utility>

#include "engine/expr/num_gamma.h"
#include "engine/system/numeric_limits.h"

namespace {

constexpr double kDot = MissingValue::DOUBLE_DOT;
constexpr double kEps = 1.1102230246251565e-16;  // 2^-53
constexpr double kBig = 9223372036854775808.0;   // 2^63
constexpr double kBigInv = 1.0842021724855044e-19;
constexpr double kGammaCut = 171.5;
constexpr double kLogCut = 709.782712893384;
constexpr double kExpFloor = -708.3964185322641;
constexpr double kCancel = 1e14;


double lng(double v) { return num_lngamma(v); }
double gamma_ratio_ab(double a, double b) {
    const double l1 = lng(a + b), l2 = lng(a), l3 = lng(b);
    if (num_is_missing_or_nan(l1) || num_is_missing_or_nan(l2) || num_is_missing_or_nan(l3)) return kDot;
    return std::exp(l1) / (std::exp(l2) * std::exp(l3));
}

double series(double a, double b, double x) {
    const double ai = 1 / a;
    double u = (1 - b) * x, v = u / (a + 1);
    const double t1 = v;
    double t = u, n = 2, s = 0;
    const double z = kEps * ai;
    for (int i = 0; std::fabs(v) > z; ++i) {
        if (i >= INCBETA_OLD_SERIES_TERMS) return kDot;
        u = (n - b) * x / n;
        t *= u;
        v = t / (a + n);
        s += v;
        n += 1;
    }
    s += t1;
    s += ai;
    const double la = a * std::log(x);
    if (a + b < kGammaCut && std::fabs(la) < kLogCut) {
        const double g = gamma_ratio_ab(a, b);
        if (num_is_missing_or_nan(g)) return kDot;
        return s * g * std::pow(x, a);
    }
    const double l1 = lng(a + b), l2 = lng(a), l3 = lng(b);
    if (num_is_missing_or_nan(l1) || num_is_missing_or_nan(l2) || num_is_missing_or_nan(l3) || !(s > 0)) return kDot;
    const double r = l1 - l2 - l3 + la + std::log(s);
    return r < kExpFloor ? 0 : std::exp(r);
}

// The two continued fractions: kind 1 (incbcf) in x, kind 2 (incbd) in
// x / (1 - x).
double fraction(double a, double b, double x, int kind) {
    double k1 = a, k2, k3 = a, k4 = a + 1, k5 = 1, k6, k7 = a + 1, k8 = a + 2;
    double z;
    if (kind == 1) {
        k2 = a + b;
        k6 = b - 1;
        z = x;
    } else {
        k2 = b - 1;
        k6 = a + b;
        z = x / (1 - x);
    }
    double pkm2 = 0, qkm2 = 1, pkm1 = 1, qkm1 = 1, ans = 1, r = 1;
    const double thresh = 3 * kEps;
    for (int n = 0; n < INCBETA_OLD_FRACTION_PASSES; ++n) {
        double xk = -(z * k1 * k2) / (k3 * k4);
        double pk = pkm1 + pkm2 * xk, qk = qkm1 + qkm2 * xk;
        pkm2 = pkm1, pkm1 = pk, qkm2 = qkm1, qkm1 = qk;
        xk = (z * k5 * k6) / (k7 * k8);
        pk = pkm1 + pkm2 * xk;
        qk = qkm1 + qkm2 * xk;
        pkm2 = pkm1, pkm1 = pk, qkm2 = qkm1, qkm1 = qk;
        if (qk != 0) r = pk / qk;
        double t = 1;
        if (r != 0) {
            t = std::fabs((ans - r) / r);
            ans = r;
        }
        if (t < thresh) return ans;
        k1 += 1;
        k3 += 2;
        k4 += 2;
        k5 += 1;
        k7 += 2;
        k8 += 2;
        if (kind == 1) {
            k2 += 1;
            k6 -= 1;
        } else {
            k2 -= 1;
            k6 += 1;
        }
        if (std::fabs(qk) + std::fabs(pk) > kBig) {
            pkm2 *= kBigInv, pkm1 *= kBigInv, qkm2 *= kBigInv, qkm1 *= kBigInv;
        }
        if (std::fabs(qk) < kBigInv || std::fabs(pk) < kBigInv) {
            pkm2 *= kBig, pkm1 *= kBig, qkm2 *= kBig, qkm1 *= kBig;
        }
    }
    return ans;
}

// Steps 3 to 7 of the scheme for 0 < x < 1; *complement tells whether the
// result still has to be taken from 1.
double core(double a, double b, double x, bool *complement) {
    *complement = false;
    if (b * x <= 1 && x <= 0.95) return series(a, b, x);
    double w = 1 - x;
    if (x > a / (a + b)) {
        *complement = true;
        std::swap(a, b);
        std::swap(x, w);
        if (b * x <= 1 && x <= 0.95) return series(a, b, x);
    }
    const double y = x * (a + b - 2) - (a - 1);
    const double c = y < 0 ? fraction(a, b, x, 1) : fraction(a, b, x, 2) / w;
    const double la = std::log(x), lw = std::log(w);
    if (a + b < kGammaCut && std::fabs(a * la) < kLogCut && std::fabs(b * lw) < kLogCut) {
        const double g = gamma_ratio_ab(a, b);
        if (num_is_missing_or_nan(g)) return kDot;
        return (std::pow(w, b) * std::pow(x, a) / a) * c * g;
    }
    const double l1 = lng(a + b), l2 = lng(a), l3 = lng(b);
    if (num_is_missing_or_nan(l1) || num_is_missing_or_nan(l2) || num_is_missing_or_nan(l3) || !(c / a > 0)) return kDot;
    const double v = a * la + b * lw + l1 - l2 - l3 + std::log(c / a);
    if (std::fabs(l1) > kCancel * std::fabs(v)) return kDot;
    return v < kExpFloor ? 0 : std::exp(v);
}

double one_minus(double t) { return t <= kEps ? 1 - kEps : 1 - t; }

}  // namespace

double incbeta_old(double a, double b, double x) {
    if (a <= 0 || b <= 0) return kDot;
    if (x <= 0) return 0;
    if (x >= 1) return 1;
    bool complement;
    const double t = core(a, b, x, &complement);
    if (num_is_missing_or_nan(t)) return kDot;
    const double r = complement ? one_minus(t) : t;
    return num_is_missing_or_nan(r) ? kDot : r;
}

double incbeta_old_flip(double a, double b, double x) {
    if (a <= 0 || b <= 0) return kDot;
    if (x <= 0) return 0;
    if (x >= 1) return 1;
    const double y = 1 - x;
    bool complement;
    const double t = core(a, b, y, &complement);
    if (num_is_missing_or_nan(t)) return kDot;
    return complement ? t : one_minus(t);
}

double incomplete_beta(double a, double b, double x) {
    if (!std::isfinite(a) || !std::isfinite(b) || !std::isfinite(x)) return kDot;
    if (num_is_missing_or_nan(a) || num_is_missing_or_nan(b) || num_is_missing_or_nan(x)) return kDot;
    return incbeta_old(a, b, x);
}
