#include "engine/expr/rng_variates.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cmath>

#include "engine/expr/num_gamma.h"
#include "engine/expr/num_normal.h"
#include "engine/expr/num_search.h"
#include "engine/expr/num_weibull.h"
#include "engine/expr/opcodes.h"
#include "engine/expr/rng_functions.h"
#include "engine/expr/rng_kiss32.h"
#include "engine/system/mt64.h"
#include "engine/system/numeric_limits.h"

namespace {

constexpr double kDot = MissingValue::DOUBLE_DOT;
constexpr double kHalfLn2Pi = 0.91893853320467274178;
// Below these means the discrete samplers invert from the mode; the
// transformed-rejection constants are fitted for means of 10 and more.
constexpr double kPtrsMeanMin = 10;
constexpr double kBtrsMeanMin = 10;
// Below this argument ln x! is taken directly, above it from Stirling's
// series, whose differences keep their accuracy for huge counts.
constexpr double kStirlingMin = 30;

bool bad(double x) { return !std::isfinite(x) || MissingValue::is_missing(x); }
bool whole(double x) { return std::floor(x) == x; }

// A uniform on the open interval (0,1) from one stream.
class Uniform {
public:
    explicit Uniform(int stream) : mt_(rng_choose_mt64(stream)) {}
    double operator()() const {
        for (;;) {
            const double u = mt_ ? mt64_uniform() : kiss32_uniform();
            if (u > 0 && u < 1) return u;
        }
    }

private:
    bool mt_;
};

// Fills out with draws of one; stops at Break.
template <class Draw>
bool fill(int n, double *out, int stride, Draw draw) {
    for (int i = 0; i < n; ++i) {
        if (i % RV_POLL_DRAWS == RV_POLL_DRAWS - 1 && num_poll_break()) return false;
        const double v = draw();
        out[static_cast<long>(i) * stride] = bad(v) ? kDot : v;
    }
    return true;
}

bool fill_missing(int n, double *out, int stride) {
    for (int i = 0; i < n; ++i) out[static_cast<long>(i) * stride] = kDot;
    return true;
}

// Stirling's series for ln x! without its constant 0.5 ln 2 pi.
double stirling_tail(double x) {
    const double z = x + 1, z2 = z * z;
    return 1 / (12 * z) - 1 / (360 * z * z2) + 1 / (1260 * z * z2 * z2);
}

// ln a! - ln b!, accurate when a and b are huge and close.
double lfact_diff(double a, double b) {
    if (a < kStirlingMin || b < kStirlingMin) return num_lngamma(a + 1) - num_lngamma(b + 1);
    const double d = a - b;
    return d * std::log(b + 1) + (a + 0.5) * std::log1p(d / (b + 1)) - d + stirling_tail(a) - stirling_tail(b);
}

// ln of a standard gamma draw (Marsaglia and Tsang 2000); shapes below 1
// are boosted by U^(1/a), added on the log scale.
double log_gamma_draw(double a, const Uniform &u) {
    double boost = 0;
    if (a < 1) {
        boost = std::log(u()) / a;
        a += 1;
    }
    const double d = a - 1.0 / 3, c = 1 / std::sqrt(9 * d);
    for (;;) {
        const double x = inv_normal_cdf(u());
        double v = 1 + c * x;
        if (v <= 0) continue;
        v = v * v * v;
        const double w = u(), x2 = x * x;
        if (w < 1 - 0.0331 * x2 * x2 || std::log(w) < 0.5 * x2 + d * (1 - v + std::log(v)))
            return std::log(d * v) + boost;
    }
}

// Inversion from the mode outward, one step down then one up: pm is the
// probability at the mode, down(k) = P(k-1)/P(k), up(k) = P(k+1)/P(k). The
// rare uniform that the rounded probabilities do not cover is drawn again.
template <class Down, class Up>
double chop_down(double mode, double pm, double lo, double hi, Down down, Up up, const Uniform &u) {
    // A mode probability that is not a usable number would never cover a
    // uniform: no draw rather than an endless loop.
    if (!(pm > 0 && std::isfinite(pm))) return kDot;
    for (;;) {
        double r = u() - pm;
        if (r <= 0) return mode;
        double kl = mode, kh = mode, pl = pm, ph = pm;
        for (;;) {
            bool moved = false;
            if (kl > lo && pl > 0) {
                pl *= down(kl);
                kl -= 1;
                r -= pl;
                if (r <= 0) return kl;
                moved = true;
            }
            if (kh < hi && ph > 0) {
                ph *= up(kh);
                kh += 1;
                r -= ph;
                if (r <= 0) return kh;
                moved = true;
            }
            if (!moved) break;
        }
    }
}

double poisson_small(double m, const Uniform &u) {
    const double mode = std::floor(m);
    const double pm = std::exp(mode * std::log(m) - m - num_lngamma(mode + 1));
    return chop_down(
        mode, pm, 0, RV_COUNT_MAX, [m](double k) { return k / m; }, [m](double k) { return m / (k + 1); }, u);
}

// PTRS (Hoermann 1993), with ln P(k) formed from differences that stay
// accurate for huge means.
double poisson_ptrs(double m, const Uniform &u) {
    const double slam = std::sqrt(m), loglam = std::log(m);
    const double b = 0.931 + 2.53 * slam, a = -0.059 + 0.02483 * b;
    const double invalpha = 1.1239 + 1.1328 / (b - 3.4), vr = 0.9277 - 3.6224 / (b - 2);
    // ln P(floor m) parts: m ln m - m - ln m!, by Stirling for m >= 10.
    const double base = -m * std::log1p(1 / m) - 0.5 * std::log(m + 1) + 1 - stirling_tail(m) - kHalfLn2Pi;
    for (;;) {
        const double uu = u() - 0.5, v = u();
        const double us = 0.5 - std::fabs(uu);
        const double k = std::floor((2 * a / us + b) * uu + m + 0.43);
        if (us >= 0.07 && v <= vr) return k;
        if (k < 0 || (us < 0.013 && v > us)) continue;
        const double lhs = std::log(v) + std::log(invalpha) - std::log(a / (us * us) + b);
        if (lhs <= (k - m) * loglam - lfact_diff(k, m) + base) return k;
    }
}

double poisson_draw(double m, const Uniform &u) {
    if (m == 0) return 0;
    return m < kPtrsMeanMin ? poisson_small(m, u) : poisson_ptrs(m, u);
}

// BTRS (Hoermann 1993) for p <= 1/2 and n p >= 10.
double binomial_btrs(double n, double p, const Uniform &u) {
    const double q = 1 - p, spq = std::sqrt(n * p * q);
    const double b = 1.15 + 2.53 * spq, a = -0.0873 + 0.0248 * b + 0.01 * p;
    const double c = n * p + 0.5, vr = 0.92 - 4.2 / b;
    const double alpha = (2.83 + 5.1 / b) * spq, lpq = std::log(p / q);
    const double m = std::floor((n + 1) * p);
    for (;;) {
        const double uu = u() - 0.5, v = u();
        const double us = 0.5 - std::fabs(uu);
        const double k = std::floor((2 * a / us + b) * uu + c);
        if (k < 0 || k > n) continue;
        if (us >= 0.07 && v <= vr) return k;
        const double lv = std::log(v * alpha / (a / (us * us) + b));
        if (lv <= lfact_diff(m, k) + lfact_diff(n - m, n - k) + (k - m) * lpq) return k;
    }
}

double binomial_draw(double n, double p, const Uniform &u) {
    if (n == 0 || p == 0) return 0;
    if (p == 1) return n;
    const bool flip = p > 0.5;
    const double pp = flip ? 1 - p : p;
    double k;
    if (n * pp >= kBtrsMeanMin) {
        k = binomial_btrs(n, pp, u);
    } else {
        const double q = 1 - pp, mode = std::floor((n + 1) * pp);
        const double lpm = lfact_diff(n, n - mode) - lfact_diff(mode, 0) + mode * std::log(pp) +
                           (n - mode) * std::log1p(-pp);
        const double ratio = pp / q;
        k = chop_down(
            mode, std::exp(lpm), 0, n, [n, ratio](double j) { return j / ((n - j + 1) * ratio); },
            [n, ratio](double j) { return (n - j) / (j + 1) * ratio; }, u);
    }
    return flip ? n - k : k;
}

double hypergeometric_draw(double N, double K, double n, const Uniform &u) {
    const double lo = std::max(0.0, n - (N - K)), hi = std::min(n, K);
    if (lo == hi) return lo;
    const double mode = std::clamp(std::floor((n + 1) * (K + 1) / (N + 2)), lo, hi);
    // ln C(K, mode) + ln C(N - K, n - mode) - ln C(N, n), regrouped into
    // differences of nearby factorials.
    const double M = N - K;
    const double lpm = lfact_diff(K, K - mode) + lfact_diff(M, M - n + mode) - lfact_diff(N, N - n) +
                       lfact_diff(n, n - mode) - lfact_diff(mode, 0);
    return chop_down(
        mode, std::exp(lpm), lo, hi, [=](double k) { return k * (M - n + k) / ((K - k + 1) * (n - k + 1)); },
        [=](double k) { return (K - k) * (n - k) / ((k + 1) * (M - n + k + 1)); }, u);
}

bool pos(double x) { return !bad(x) && x > 0; }
bool count(double x) { return !bad(x) && x >= 0 && x <= RV_COUNT_MAX && whole(x); }

}  // namespace

bool rv_fill_normal(double m, double s, int n, double *out, int stride, int stream) {
    if (bad(m) || bad(s) || s < 0) return fill_missing(n, out, stride);
    const Uniform u(stream);
    if (s < RV_SD_TINY) return fill(n, out, stride, [&] { return m; });
    return fill(n, out, stride, [&] { return m + s * inv_normal_cdf(u()); });
}

bool rv_fill_logistic(double m, double s, int n, double *out, int stride, int stream) {
    if (bad(m) || !pos(s)) return fill_missing(n, out, stride);
    const Uniform u(stream);
    return fill(n, out, stride, [&] { return logistic_inv(m, s, u()); });
}

bool rv_fill_weibull(double a, double b, double g, int n, double *out, int stride, int stream) {
    if (!pos(a) || !pos(b) || bad(g)) return fill_missing(n, out, stride);
    const Uniform u(stream);
    return fill(n, out, stride, [&] { return weibull_inv(a, b, g, u()); });
}

bool rv_fill_weibullph(double a, double b, double g, int n, double *out, int stride, int stream) {
    if (!pos(a) || !pos(b) || bad(g)) return fill_missing(n, out, stride);
    const Uniform u(stream);
    return fill(n, out, stride, [&] { return weibullph_inv(a, b, g, u()); });
}

bool rv_fill_exponential(double b, int n, double *out, int stride, int stream) {
    if (!pos(b)) return fill_missing(n, out, stride);
    const Uniform u(stream);
    return fill(n, out, stride, [&] { return -b * std::log(u()); });
}

// Michael, Schucany and Haas (1976); the smaller root is formed as
// m / (1 + r + sqrt(r (r + 2))) to avoid cancellation when r is large.
bool rv_fill_igaussian(double m, double a, int n, double *out, int stride, int stream) {
    if (!pos(m) || !pos(a)) return fill_missing(n, out, stride);
    const Uniform u(stream);
    return fill(n, out, stride, [&] {
        const double z = inv_normal_cdf(u());
        const double r = m * z * z / (2 * a);
        const double x = m / (1 + r + std::sqrt(r * (r + 2)));
        return u() <= m / (m + x) ? x : m * (m / x);
    });
}

bool rv_fill_gamma(double a, double b, int n, double *out, int stride, int stream) {
    if (!pos(a) || !pos(b)) return fill_missing(n, out, stride);
    const Uniform u(stream);
    return fill(n, out, stride, [&] { return b * std::exp(log_gamma_draw(a, u)); });
}

bool rv_fill_beta(double a, double b, int n, double *out, int stride, int stream) {
    if (!pos(a) || !pos(b)) return fill_missing(n, out, stride);
    const Uniform u(stream);
    return fill(n, out, stride, [&] {
        const double lx = log_gamma_draw(a, u), ly = log_gamma_draw(b, u);
        return 1 / (1 + std::exp(ly - lx));
    });
}

bool rv_fill_t(double df, int n, double *out, int stride, int stream) {
    if (!pos(df)) return fill_missing(n, out, stride);
    const Uniform u(stream);
    return fill(n, out, stride, [&] {
        const double z = inv_normal_cdf(u());
        return z * std::exp(-0.5 * (log_gamma_draw(df / 2, u) + std::log(2 / df)));
    });
}

bool rv_fill_poisson(double m, int n, double *out, int stride, int stream) {
    if (bad(m) || m < 0 || m > RV_POISSON_MEAN_MAX) return fill_missing(n, out, stride);
    const Uniform u(stream);
    return fill(n, out, stride, [&] { return poisson_draw(m, u); });
}

bool rv_fill_binomial(double n, double p, int count_, double *out, int stride, int stream) {
    if (!count(n) || bad(p) || p < 0 || p > 1) return fill_missing(count_, out, stride);
    const Uniform u(stream);
    return fill(count_, out, stride, [&] { return binomial_draw(n, p, u); });
}

// A Poisson draw whose mean is a gamma draw with shape n and scale (1-p)/p.
bool rv_fill_nbinomial(double n, double p, int count_, double *out, int stride, int stream) {
    if (!pos(n) || bad(p) || p <= 0 || p > 1) return fill_missing(count_, out, stride);
    const Uniform u(stream);
    return fill(count_, out, stride, [&] {
        if (p == 1) return 0.0;
        const double mean = std::exp(log_gamma_draw(n, u) + std::log1p(-p) - std::log(p));
        return mean > RV_POISSON_MEAN_MAX ? kDot : poisson_draw(mean, u);
    });
}

bool rv_fill_hypergeometric(double N, double K, double n, int count_, double *out, int stride, int stream) {
    if (!count(N) || !count(K) || !count(n) || K > N || n > N) return fill_missing(count_, out, stride);
    const Uniform u(stream);
    return fill(count_, out, stride, [&] { return hypergeometric_draw(N, K, n, u); });
}

namespace {
template <class F>
double one(F f) {
    double v = kDot;
    f(&v);
    return v;
}
}  // namespace

double rv_normal(double m, double s, int g) { return one([&](double *v) { rv_fill_normal(m, s, 1, v, 1, g); }); }
double rv_logistic(double m, double s, int g) { return one([&](double *v) { rv_fill_logistic(m, s, 1, v, 1, g); }); }
double rv_weibull(double a, double b, double c, int g) {
    return one([&](double *v) { rv_fill_weibull(a, b, c, 1, v, 1, g); });
}
double rv_weibullph(double a, double b, double c, int g) {
    return one([&](double *v) { rv_fill_weibullph(a, b, c, 1, v, 1, g); });
}
double rv_exponential(double b, int g) { return one([&](double *v) { rv_fill_exponential(b, 1, v, 1, g); }); }
double rv_igaussian(double m, double a, int g) { return one([&](double *v) { rv_fill_igaussian(m, a, 1, v, 1, g); }); }
double rv_beta(double a, double b, int g) { return one([&](double *v) { rv_fill_beta(a, b, 1, v, 1, g); }); }
double rv_gamma(double a, double b, int g) { return one([&](double *v) { rv_fill_gamma(a, b, 1, v, 1, g); }); }
double rv_chi2(double df, int g) {
    if (!pos(df)) return kDot;
    return rv_gamma(df / 2, 2, g);
}
double rv_t(double df, int g) { return one([&](double *v) { rv_fill_t(df, 1, v, 1, g); }); }
double rv_poisson(double m, int g) { return one([&](double *v) { rv_fill_poisson(m, 1, v, 1, g); }); }
double rv_binomial(double n, double p, int g) { return one([&](double *v) { rv_fill_binomial(n, p, 1, v, 1, g); }); }
double rv_nbinomial(double n, double p, int g) {
    return one([&](double *v) { rv_fill_nbinomial(n, p, 1, v, 1, g); });
}
double rv_hypergeometric(double N, double K, double n, int g) {
    return one([&](double *v) { rv_fill_hypergeometric(N, K, n, 1, v, 1, g); });
}

namespace {

// One row per opcode: the argument count and the draw for the arguments as
// written.
struct RvRow {
    int op;
    int nargs;
    double (*draw)(const double *a);
};

constexpr int K32 = RNG_USE_KISS32, M64 = RNG_USE_MT64, DEF = RNG_BY_SETTING;

constexpr RvRow kRvRows[] = {
    {EXOP_RNORMAL_0, 0, [](const double *) { return rv_normal(0, 1, DEF); }},
    {EXOP_RNORMAL_1, 1, [](const double *a) { return rv_normal(a[0], 1, DEF); }},
    {EXOP_RNORMAL_2, 2, [](const double *a) { return rv_normal(a[0], a[1], DEF); }},
    {EXOP_RNORMAL_KISS32_0, 0, [](const double *) { return rv_normal(0, 1, K32); }},
    {EXOP_RNORMAL_KISS32_1, 1, [](const double *a) { return rv_normal(a[0], 1, K32); }},
    {EXOP_RNORMAL_KISS32_2, 2, [](const double *a) { return rv_normal(a[0], a[1], K32); }},
    {EXOP_RNORMAL_MT64_0, 0, [](const double *) { return rv_normal(0, 1, M64); }},
    {EXOP_RNORMAL_MT64_1, 1, [](const double *a) { return rv_normal(a[0], 1, M64); }},
    {EXOP_RNORMAL_MT64_2, 2, [](const double *a) { return rv_normal(a[0], a[1], M64); }},
    {EXOP_RLOGISTIC_0, 0, [](const double *) { return rv_logistic(0, 1, DEF); }},
    {EXOP_RLOGISTIC_1, 1, [](const double *a) { return rv_logistic(0, a[0], DEF); }},
    {EXOP_RLOGISTIC_2, 2, [](const double *a) { return rv_logistic(a[0], a[1], DEF); }},
    {EXOP_RLOGISTIC_KISS32_0, 0, [](const double *) { return rv_logistic(0, 1, K32); }},
    {EXOP_RLOGISTIC_KISS32_1, 1, [](const double *a) { return rv_logistic(0, a[0], K32); }},
    {EXOP_RLOGISTIC_KISS32_2, 2, [](const double *a) { return rv_logistic(a[0], a[1], K32); }},
    {EXOP_RLOGISTIC_MT64_0, 0, [](const double *) { return rv_logistic(0, 1, M64); }},
    {EXOP_RLOGISTIC_MT64_1, 1, [](const double *a) { return rv_logistic(0, a[0], M64); }},
    {EXOP_RLOGISTIC_MT64_2, 2, [](const double *a) { return rv_logistic(a[0], a[1], M64); }},
    {EXOP_RWEIBULL_2, 2, [](const double *a) { return rv_weibull(a[0], a[1], 0, DEF); }},
    {EXOP_RWEIBULL_3, 3, [](const double *a) { return rv_weibull(a[0], a[1], a[2], DEF); }},
    {EXOP_RWEIBULL_KISS32_2, 2, [](const double *a) { return rv_weibull(a[0], a[1], 0, K32); }},
    {EXOP_RWEIBULL_KISS32_3, 3, [](const double *a) { return rv_weibull(a[0], a[1], a[2], K32); }},
    {EXOP_RWEIBULL_MT64_2, 2, [](const double *a) { return rv_weibull(a[0], a[1], 0, M64); }},
    {EXOP_RWEIBULL_MT64_3, 3, [](const double *a) { return rv_weibull(a[0], a[1], a[2], M64); }},
    {EXOP_RWEIBULLPH_2, 2, [](const double *a) { return rv_weibullph(a[0], a[1], 0, DEF); }},
    {EXOP_RWEIBULLPH_3, 3, [](const double *a) { return rv_weibullph(a[0], a[1], a[2], DEF); }},
    {EXOP_RWEIBULLPH_KISS32_2, 2, [](const double *a) { return rv_weibullph(a[0], a[1], 0, K32); }},
    {EXOP_RWEIBULLPH_KISS32_3, 3, [](const double *a) { return rv_weibullph(a[0], a[1], a[2], K32); }},
    {EXOP_RWEIBULLPH_MT64_2, 2, [](const double *a) { return rv_weibullph(a[0], a[1], 0, M64); }},
    {EXOP_RWEIBULLPH_MT64_3, 3, [](const double *a) { return rv_weibullph(a[0], a[1], a[2], M64); }},
    {EXOP_REXPONENTIAL, 1, [](const double *a) { return rv_exponential(a[0], DEF); }},
    {EXOP_REXPONENTIAL_KISS32, 1, [](const double *a) { return rv_exponential(a[0], K32); }},
    {EXOP_REXPONENTIAL_MT64, 1, [](const double *a) { return rv_exponential(a[0], M64); }},
    {EXOP_FN_rigaussian, 2, [](const double *a) { return rv_igaussian(a[0], a[1], DEF); }},
    {EXOP_FN_rigaussian_kiss32, 2, [](const double *a) { return rv_igaussian(a[0], a[1], K32); }},
    {EXOP_FN_rigaussian_mt64, 2, [](const double *a) { return rv_igaussian(a[0], a[1], M64); }},
    {EXOP_FN_rbeta, 2, [](const double *a) { return rv_beta(a[0], a[1], DEF); }},
    {EXOP_FN_rbeta_kiss32, 2, [](const double *a) { return rv_beta(a[0], a[1], K32); }},
    {EXOP_FN_rbeta_mt64, 2, [](const double *a) { return rv_beta(a[0], a[1], M64); }},
    {EXOP_FN_rgamma, 2, [](const double *a) { return rv_gamma(a[0], a[1], DEF); }},
    {EXOP_FN_rgamma_kiss32, 2, [](const double *a) { return rv_gamma(a[0], a[1], K32); }},
    {EXOP_FN_rgamma_mt64, 2, [](const double *a) { return rv_gamma(a[0], a[1], M64); }},
    {EXOP_FN_rchi2, 1, [](const double *a) { return rv_chi2(a[0], DEF); }},
    {EXOP_FN_rchi2_kiss32, 1, [](const double *a) { return rv_chi2(a[0], K32); }},
    {EXOP_FN_rchi2_mt64, 1, [](const double *a) { return rv_chi2(a[0], M64); }},
    {EXOP_FN_rt, 1, [](const double *a) { return rv_t(a[0], DEF); }},
    {EXOP_FN_rt_kiss32, 1, [](const double *a) { return rv_t(a[0], K32); }},
    {EXOP_FN_rt_mt64, 1, [](const double *a) { return rv_t(a[0], M64); }},
    {EXOP_FN_rpoisson, 1, [](const double *a) { return rv_poisson(a[0], DEF); }},
    {EXOP_FN_rpoisson_kiss32, 1, [](const double *a) { return rv_poisson(a[0], K32); }},
    {EXOP_FN_rpoisson_mt64, 1, [](const double *a) { return rv_poisson(a[0], M64); }},
    {EXOP_FN_rbinomial, 2, [](const double *a) { return rv_binomial(a[0], a[1], DEF); }},
    {EXOP_FN_rbinomial_kiss32, 2, [](const double *a) { return rv_binomial(a[0], a[1], K32); }},
    {EXOP_FN_rbinomial_mt64, 2, [](const double *a) { return rv_binomial(a[0], a[1], M64); }},
    {EXOP_FN_rnbinomial, 2, [](const double *a) { return rv_nbinomial(a[0], a[1], DEF); }},
    {EXOP_FN_rnbinomial_kiss32, 2, [](const double *a) { return rv_nbinomial(a[0], a[1], K32); }},
    {EXOP_FN_rnbinomial_mt64, 2, [](const double *a) { return rv_nbinomial(a[0], a[1], M64); }},
    {EXOP_FN_rhypergeometric, 3, [](const double *a) { return rv_hypergeometric(a[0], a[1], a[2], DEF); }},
    {EXOP_FN_rhypergeometric_kiss32, 3,
     [](const double *a) { return rv_hypergeometric(a[0], a[1], a[2], K32); }},
    {EXOP_FN_rhypergeometric_mt64, 3, [](const double *a) { return rv_hypergeometric(a[0], a[1], a[2], M64); }},
};

constexpr int kOpLimit = 577;  // opcodes run from 1 to 576

// Row index + 1 by opcode, built once: the evaluator asks per observation.
const RvRow *rv_row(int op) {
    static const auto index = [] {
        std::array<int16_t, kOpLimit> ix{};
        for (size_t i = 0; i < sizeof kRvRows / sizeof kRvRows[0]; ++i)
            ix[kRvRows[i].op] = static_cast<int16_t>(i + 1);
        return ix;
    }();
    if (op <= 0 || op >= kOpLimit || index[op] == 0) return nullptr;
    return &kRvRows[index[op] - 1];
}

}  // namespace

int rv_expr_arity(int op) {
    const RvRow *r = rv_row(op);
    return r ? r->nargs : -1;
}

double rv_expr_value(int op, const double *args) {
    const RvRow *r = rv_row(op);
    return r ? r->draw(args) : kDot;
}
