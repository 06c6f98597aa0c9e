#include "engine/expr/num_hyp2f1.h"

#include <algorithm>
#include <cmath>

#include "engine/expr/math_kernels.h"
#include "engine/expr/num_gamma.h"
#include "engine/expr/num_round.h"
#include "engine/system/numeric_limits.h"

namespace {

constexpr double kDot = MissingValue::DOUBLE_DOT;
constexpr double kTol = 1e-13;
constexpr double kEps = 1.1102230246251565e-16;  // 2^-53
constexpr double kLossMax = 1e-12;
constexpr int kDigammaTerms = 100000;
// Steps of the recurrence on c, and terms of the finite sum of the digamma
// expansion, beyond which the parameters are out of reach.
constexpr double kShiftMax = 10000;

double nearest(double x) { return round_to_unit(x, 1); }

// The defining power series; *loss 1 when it fails or does not settle.
double power_series(double a, double b, double c, double z, double *loss) {
    double u = 1, s = 1, umax = 0;
    for (int k = 0; k < HYP2F1_SERIES_TERMS; ++k) {
        if (std::fabs(c + k) < kTol) {
            *loss = 1;
            return kDot;
        }
        u = u * ((a + k) * (b + k) * z / ((c + k) * (k + 1)));
        s += u;
        umax = std::max(umax, std::fabs(u));
        if (std::fabs(u / s) <= kEps) {
            *loss = (k + 1) * kEps + kEps * umax / std::fabs(s);
            return s;
        }
    }
    *loss = 1;
    return s;
}

double prod_ok(double v) { return num_is_missing_or_nan(v) || !std::isfinite(v) ? kDot : v; }

}  // namespace

double num_gamma(double x) {
    if (num_is_missing_or_nan(x)) return kDot;
    const double r = safe_exp(num_lngamma(x));
    if (num_is_missing_or_nan(r)) return kDot;
    if (x < 0 && static_cast<long long>(-std::floor(x)) % 2 == 1) return -r;
    return r;
}

double gauss_hyp2f1_series(double a, double b, double c, double x, double *loss) {
    *loss = 1;
    if (x < -0.5) {
        const double s = 1 - x;
        double l, y, p;
        if (b <= a) {
            p = safe_pow(s, -b);
            y = power_series(c - a, b, c, -x / s, &l);
        } else {
            p = safe_pow(s, -a);
            y = power_series(a, c - b, c, -x / s, &l);
        }
        if (num_is_missing_or_nan(y) || num_is_missing_or_nan(p) || l > kLossMax) return kDot;
        *loss = l;
        return prod_ok(p * y);
    }
    if (x <= 0.9) return power_series(a, b, c, x, loss);
    const double s = 1 - x;
    const double d = c - a - b;
    const double id = nearest(d);
    if (std::fabs(d - id) > kTol) {
        double l;
        const double y0 = power_series(a, b, c, x, &l);
        if (num_is_missing_or_nan(y0)) return kDot;
        if (l < kLossMax) {
            *loss = l;
            return y0;
        }
        double l1, l2;
        const double s1 = power_series(a, b, 1 - d, s, &l1);
        const double s2 = power_series(c - a, c - b, d + 1, s, &l2);
        const double gd = num_gamma(d), gca = num_gamma(c - a), gcb = num_gamma(c - b);
        const double gmd = num_gamma(-d), ga = num_gamma(a), gb = num_gamma(b), gc = num_gamma(c);
        const double pw = safe_pow(s, d);
        if (num_is_missing_or_nan(s1) || num_is_missing_or_nan(s2) || num_is_missing_or_nan(gd) || num_is_missing_or_nan(gca) || num_is_missing_or_nan(gcb) || num_is_missing_or_nan(gmd) || num_is_missing_or_nan(ga) || num_is_missing_or_nan(gb) ||
            num_is_missing_or_nan(gc) || num_is_missing_or_nan(pw))
            return kDot;
        const double q = s1 * gd / (gca * gcb);
        const double r = s2 * pw * gmd / (ga * gb);
        const double y = (q + r) * gc;
        *loss = l1 + l2 + kEps * std::max(std::fabs(q), std::fabs(r)) / (q + r);
        return prod_ok(y);
    }
    // d within 1e-13 of an integer: the digamma expansion.
    const double e = std::fabs(d);
    double d1, d2;
    if (id >= 0) {
        d1 = d;
        d2 = 0;
    } else {
        d1 = 0;
        d2 = d;
    }
    if (std::fabs(id) > kShiftMax) return kDot;
    const long aid = static_cast<long>(std::fabs(id));
    const double L = std::log(s);
    const double ge1 = num_gamma(e + 1), ge2 = num_gamma(e + 2);
    if (num_is_missing_or_nan(ge1) || num_is_missing_or_nan(ge2)) return kDot;
    double y = (num_digamma(1) + num_digamma(1 + e) - num_digamma(a + d1) - num_digamma(b + d1) - L) / ge1;
    double p = (a + d1) * (b + d1) * s / ge2;
    double t = 1;
    bool done = false;
    for (int n = 0; n < kDigammaTerms; ++n) {
        const double r = num_digamma(1 + t) + num_digamma(1 + t + e) - num_digamma(a + t + d1) -
                         num_digamma(b + t + d1) - L;
        const double q = p * r;
        y = y + q;
        p = p * s * (a + t + d1) / (t + 1);
        p = p * (b + t + d1) / (t + 1 + e);
        t = t + 1;
        if (num_is_missing_or_nan(y) || !std::isfinite(y)) return kDot;
        if (std::fabs(q / y) <= kTol) {
            done = true;
            break;
        }
    }
    if (!done) return kDot;
    const double gc = num_gamma(c);
    if (num_is_missing_or_nan(gc)) return kDot;
    if (id == 0) {
        const double ga = num_gamma(a), gb = num_gamma(b);
        if (num_is_missing_or_nan(ga) || num_is_missing_or_nan(gb)) return kDot;
        *loss = 0;
        return prod_ok(y * gc / (ga * gb));
    }
    double y1 = 1;
    p = 1;
    t = 0;
    for (long i = 1; i < aid; ++i) {
        p = p * s * (a + t + d2) * (b + t + d2) / (1 - e + t);
        t = t + 1;
        p = p / t;
        y1 = y1 + p;
    }
    const double ge = num_gamma(e), gad1 = num_gamma(a + d1), gbd1 = num_gamma(b + d1);
    const double gad2 = num_gamma(a + d2), gbd2 = num_gamma(b + d2);
    if (num_is_missing_or_nan(ge) || num_is_missing_or_nan(gad1) || num_is_missing_or_nan(gbd1) || num_is_missing_or_nan(gad2) || num_is_missing_or_nan(gbd2)) return kDot;
    y1 = y1 * ge * gc / (gad1 * gbd1);
    y = y * gc / (gad2 * gbd2);
    if (aid % 2 == 1) y = -y;
    const double pw = safe_pow(s, id);
    if (num_is_missing_or_nan(pw)) return kDot;
    if (id > 0)
        y *= pw;
    else
        y1 *= pw;
    *loss = 0;
    return prod_ok(y + y1);
}

double gauss_hyp2f1(double a, double b, double c, double x) {
    if (num_is_missing_or_nan(a) || num_is_missing_or_nan(b) || num_is_missing_or_nan(c) || num_is_missing_or_nan(x)) return kDot;
    if (x > 1) return kDot;
    if (x == 0) return 1;
    if (c <= 0 || b <= 0 || c - b <= 0) return kDot;
    if (x < -1) {
        const double p = safe_pow(1 - x, -a);
        const double h = gauss_hyp2f1(a, c - b, c, x / (x - 1));
        if (num_is_missing_or_nan(p) || num_is_missing_or_nan(h)) return kDot;
        return prod_ok(p * h);
    }
    const double s = 1 - x;
    const bool a_negint = a <= 0 && std::fabs(a - nearest(a)) < kTol;
    if (std::fabs(x) < 1) {
        if (std::fabs(b - c) < kTol) return safe_pow(s, -a);
        if (std::fabs(a - c) < kTol) return safe_pow(s, -b);
    }
    double loss;
    if (a_negint) {
        const double y = gauss_hyp2f1_series(a, b, c, x, &loss);
        return (num_is_missing_or_nan(y) || loss > kLossMax) ? kDot : y;
    }
    const double ca = c - a, cb = c - b;
    const bool ca_mark = nearest(ca) <= 0 && std::fabs(ca - nearest(ca)) < kTol;
    const bool cb_mark = nearest(cb) <= 0 && std::fabs(cb - nearest(cb)) < kTol;
    const double d = c - a - b;
    const double id = nearest(d);
    bool to_marked = false;
    if (std::fabs(std::fabs(x) - 1) < kTol) {
        if (x > 0) {
            if (!ca_mark && !cb_mark) {
                if (d <= 0) return kDot;
                const double gc = num_gamma(c), gd = num_gamma(d), gca = num_gamma(ca), gcb = num_gamma(cb);
                if (num_is_missing_or_nan(gc) || num_is_missing_or_nan(gd) || num_is_missing_or_nan(gca) || num_is_missing_or_nan(gcb)) return kDot;
                return prod_ok(gc * gd / (gca * gcb));
            }
            if (d < 0) return kDot;
            to_marked = true;
        } else if (d <= -1) {
            return kDot;
        }
    }
    if (!to_marked && d < 0) {
        const double y = gauss_hyp2f1_series(a, b, c, x, &loss);
        if (!num_is_missing_or_nan(y) && loss < kLossMax) return y;
        if (2 - id > kShiftMax) return kDot;
        const long aid = static_cast<long>(2 - id);
        double e = c + aid;
        double d2 = gauss_hyp2f1(a, b, e, x), d1 = gauss_hyp2f1(a, b, e + 1, x);
        if (num_is_missing_or_nan(d2) || num_is_missing_or_nan(d1)) return kDot;
        const double q = a + b + 1;
        double r = 0, yy = 0;
        for (long i = 0; i < aid; ++i) {
            r = e - 1;
            yy = (e * (r - (2 * e - q) * x) * d2 + (e - a) * (e - b) * x * d1) / (e * r * s);
            e = r;
            d1 = d2;
            d2 = yy;
        }
        return prod_ok(yy);
    }
    if (!to_marked && !ca_mark && !cb_mark) {
        const double y = gauss_hyp2f1_series(a, b, c, x, &loss);
        return (num_is_missing_or_nan(y) || loss > kLossMax) ? kDot : y;
    }
    const double y = power_series(ca, cb, c, x, &loss);
    const double pw = safe_pow(s, d);
    if (num_is_missing_or_nan(y) || loss > kLossMax || num_is_missing_or_nan(pw)) return kDot;
    return prod_ok(y * pw);
}
