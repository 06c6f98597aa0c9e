#include "engine/expr/num_hypergeom.h"

#include <algorithm>
#include <cmath>

#include "engine/expr/math_kernels.h"
#include "engine/expr/num_gamma.h"
#include "engine/expr/num_round.h"
#include "engine/expr/num_search.h"
#include "engine/system/numeric_limits.h"

namespace {

constexpr double kDot = MissingValue::DOUBLE_DOT;
constexpr double kScale = 1e300;
constexpr double kComplementLimit = 0.99609375;  // 1 - 2^-8
constexpr double kMinNormal = 0x1p-1022;

double lng(double x) { return num_lngamma(x); }

// Floors the four arguments and applies the common domain rules.
bool hyp_args(double &N, double &K, double &n, double &k) {
    if (num_is_missing_or_nan(N) || num_is_missing_or_nan(K) || num_is_missing_or_nan(n) || num_is_missing_or_nan(k)) return false;
    N = std::floor(N);
    K = std::floor(K);
    n = std::floor(n);
    k = std::floor(k);
    if (K < 1 || N - K < 1) return false;
    if (n <= 0 || n >= N) return false;
    return !(k < std::max(0.0, n - (N - K)) || k > std::min(K, n));
}

double point_prob(double N, double K, double n, double k) {
    if (N <= HYPERGEOM_DIRECT_N_MAX) {
        double p = 1;
        bool ok = true;
        for (double i = 0; i < k && p != 0; ++i) {
            p = p * ((K - i) * (n - i)) / ((N - i) * (k - i));
            if (!std::isfinite(p)) {
                ok = false;
                break;
            }
        }
        if (ok && k != n) {
            for (double i = k; i < n && p != 0; ++i) {
                p = p * ((N - K + k) - i) / (N - i);
                if (!std::isfinite(p)) {
                    ok = false;
                    break;
                }
            }
        }
        if (ok && p != 0 && !num_is_missing_or_nan(p)) return p;
    }
    return safe_exp((lng(N - n + 1) + lng(n + 1) + lng(N - K + 1) + lng(K + 1) - lng(N + 1)) -
                    (lng(n - k + 1) + lng(N - K - n + k + 1) + lng(K - k + 1) + lng(k + 1)));
}

// Compensated sum (Fast2Sum) of the scaled terms of one tail.
struct TailSum {
    double s = 0, err = 0;
    void add(double t) {
        const double a = std::fabs(s) >= std::fabs(t) ? s : t;
        const double b = std::fabs(s) >= std::fabs(t) ? t : s;
        const double sum = a + b;
        err += b - (sum - a);
        s = sum;
    }
    double value() const { return (err + s) / kScale; }
};

double upper_tail(double p0, double d, double e, double c, double r) {
    TailSum sum;
    double t = kScale * p0;
    for (double i = 0; i < c; ++i) {
        t = t * ((c - i) * (e - i)) / ((d + 1 + i) * (r + 1 + i));
        if (t == 0) break;
        sum.add(t);
    }
    return sum.value();
}

double lower_tail(double p0, double d, double e, double c, double r) {
    TailSum sum;
    double t = kScale * p0;
    for (double i = 0; i < d; ++i) {
        t = t * ((r - i) * (d - i)) / ((e + 1 + i) * (c + 1 + i));
        if (t == 0) break;
        sum.add(t);
    }
    return sum.value();
}

bool whole(double x) { return x - round_to_unit(x, 1) == 0; }

double lnbinom_prob_hyp(double N, double K, double n, double k) {
    return safe_exp(lng(K + 1) - lng(k + 1) - lng(K - k + 1) + lng(N - K + 1) - lng(n - k + 1) -
                    lng(N - K - n + k + 1) - lng(N + 1) + lng(n + 1) + lng(N - n + 1));
}

bool e1_args(double N, double K, double n) {
    if (num_is_missing_or_nan(N) || num_is_missing_or_nan(K) || num_is_missing_or_nan(n)) return false;
    if (N < K || N < n) return false;
    if (N < 1 || K < 1 || n < 1) return false;
    return whole(N) && whole(K) && whole(n);
}

}  // namespace

double hypergeom_prob(double N, double K, double n, double k) {
    if (!num_is_missing_or_nan(N) && std::floor(N) >= HYPERGEOM_PROB_N_LIMIT) return kDot;
    if (!hyp_args(N, K, n, k)) return kDot;
    return point_prob(N, K, n, k);
}

double hypergeom_cdf(double N, double K, double n, double k) {
    if (!num_is_missing_or_nan(N) && std::floor(N) > HYPERGEOM_CDF_N_MAX) return kDot;
    if (!hyp_args(N, K, n, k)) return kDot;
    double B = K, C = n;
    if (std::min(K, N - K) < std::min(n, N - n)) {
        B = n;
        C = K;
    }
    double d = k;
    bool flipped = false;
    if (C > N - C) {
        C = N - C;
        d = B - k;
        flipped = true;
    }
    const double p0 = point_prob(N, B, C, d);
    if (num_is_missing_or_nan(p0)) return kDot;
    if (p0 == 0) {
        const double mode = std::floor((K + 1) * (n + 1) / (N + 2));
        return mode < k ? 1 : 0;
    }
    const double e = B - d, c = C - d, r = N - B - c;
    const bool upper = c < d;
    const double v = upper ? upper_tail(p0, d, e, c, r) : lower_tail(p0, d, e, c, r);
    const bool direct = upper == flipped;
    double res;
    if (direct) {
        res = std::min(p0 + v, 1.0);
    } else if (v > kComplementLimit) {
        const double other = upper ? lower_tail(p0, d, e, c, r) : upper_tail(p0, d, e, c, r);
        res = std::min(p0 + other, 1.0);
    } else {
        res = 1 - v;
    }
    return res < kMinNormal ? 0 : res;
}

double e1overk_hyp(double N, double K, double n) {
    if (!e1_args(N, K, n)) return kDot;
    if (N == 1 || K == 1 || n == 1) return 1;
    if (n == N) return 1 / K;
    const double lo = std::max(1.0, n + K - N), hi = std::min(K, n);
    double s = 0;
    for (double k = lo; k <= hi; ++k) {
        if (num_poll_break()) return kDot;
        const double p = lnbinom_prob_hyp(N, K, n, k);
        if (num_is_missing_or_nan(p)) return kDot;
        s += p / k;
    }
    if (n + K - N < 1) {
        const double p0 = safe_exp(lng(N - K + 1) + lng(N - n + 1) - lng(N - K - n + 1) - lng(N + 1));
        if (num_is_missing_or_nan(p0)) return kDot;
        s /= 1 - p0;
    }
    return s;
}

double e1overk_bin(double N, double K, double n) {
    if (!e1_args(N, K, n)) return kDot;
    if (N == 1 || n == 1) return 1;
    if (K == N) return 1 / n;
    const double q = (N - K) / N;
    const double lp = safe_ln(K / N), lq = safe_ln(q);
    if (num_is_missing_or_nan(lp) || num_is_missing_or_nan(lq)) return kDot;
    double s = 0;
    for (double k = 1; k <= n - 1; ++k) {
        if (num_poll_break()) return kDot;
        const double p = safe_exp(k * lp + lng(n + 1) - lng(k + 1) - lng(n - k + 1) + (n - k) * lq);
        if (num_is_missing_or_nan(p)) return kDot;
        s += p / k;
    }
    const double pn = safe_exp(n * lp), p0 = safe_exp(n * lq);
    if (num_is_missing_or_nan(pn) || num_is_missing_or_nan(p0)) return kDot;
    return (s + pn / n) / (1 - p0);
}
