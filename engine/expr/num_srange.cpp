#include "engine/expr/num_srange.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "engine/expr/math_kernels.h"
#include "engine/expr/num_beta_dist.h"
#include "engine/expr/num_gamma_dist.h"
#include "engine/expr/num_normal.h"
#include "engine/expr/num_quadrature.h"
#include "engine/system/numeric_limits.h"

namespace {

constexpr double kDot = MissingValue::DOUBLE_DOT;
// Above this many degrees of freedom the standard deviation is taken as
// known and the outer integral is skipped.
constexpr double DF_KNOWN_SD = 25000.0;
// The inner integral runs from w/2 to this many standard deviations.
constexpr double INNER_UPPER = 8.0;
constexpr int OUTER_INTERVALS_MAX = 50;
constexpr double OUTER_NEGLIGIBLE = 1e-14;
constexpr int SECANT_STEPS_MAX = 50;
constexpr double SECANT_TOL = 0.0001;
// Coefficients of the starting value of the inverse.
constexpr double C1 = 0.8843, C2 = 0.2368, C3 = 1.214, C4 = 1.208;

bool is_missing(double x) { return MissingValue::is_missing(x) || std::isnan(x); }
bool is_integer(double x) { return x == std::floor(x); }

// Fast2Sum with the rounding errors kept apart, read back as sum + err.
struct CompensatedSum {
    double sum = 0.0, err = 0.0;
    void add(double x) {
        double s = sum + x;
        // Fast2Sum needs the larger magnitude first.
        double e = std::fabs(sum) >= std::fabs(x) ? (sum - s) + x : (x - s) + sum;
        sum = s;
        err += e;
    }
    double value() const { return sum + err; }
};

double power(double x, double n) {
    double r = 1.0;
    for (double i = 0; i < n; ++i) r *= x;
    return r;
}

struct Rules {
    std::vector<double> outer, inner;
    int n_outer, n_inner;
};

// The n-point rule as nodes then weights; empty when it cannot be had.
std::vector<double> legendre_rule(int n) {
    double *block = gauss_legendre_nodes(n);
    if (block == nullptr) return {};
    std::vector<double> rule(block, block + 2 * static_cast<size_t>(n));
    std::free(block);
    return rule;
}

bool make_rules(int n_outer, int n_inner, Rules *r) {
    r->n_outer = n_outer < SRANGE_MIN_ORDER ? SRANGE_OUTER_ORDER : n_outer;
    r->n_inner = n_inner < SRANGE_MIN_ORDER ? SRANGE_INNER_ORDER : n_inner;
    r->outer = legendre_rule(r->n_outer);
    r->inner = legendre_rule(r->n_inner);
    return !r->outer.empty() && !r->inner.empty();
}

double wprob(double w, double cc, double rr, const Rules &r) {
    const int nb = w < 3.0 ? 3 : 2;
    std::vector<double> t(static_cast<size_t>(nb) + 1);
    t[0] = w / 2.0;
    for (int k = 1; k < nb; ++k) t[static_cast<size_t>(k)] = ((nb - 1) * w / 2.0 + INNER_UPPER * k) / nb;
    t[static_cast<size_t>(nb)] = INNER_UPPER;

    CompensatedSum pr;
    pr.add(power(2.0 * normal_cdf(w / 2.0) - 1.0, cc));
    const int n = r.n_inner;
    for (int k = 0; k < nb; ++k) {
        const double b = (t[static_cast<size_t>(k) + 1] - t[static_cast<size_t>(k)]) / 2.0;
        const double m = (t[static_cast<size_t>(k) + 1] + t[static_cast<size_t>(k)]) / 2.0;
        CompensatedSum s;
        for (int j = 0; j < n; ++j) {
            const double a = m + b * r.inner[static_cast<size_t>(j)];
            const double diff = normal_cdf(a) - normal_cdf(a - w);
            s.add(r.inner[static_cast<size_t>(n + j)] * normal_density(a) * b * power(diff, cc - 1.0));
        }
        double sv = s.value();
        if (sv > 1.0) sv = 1.0;
        const double contrib = 2.0 * cc * sv;
        if (contrib >= kDot) return kDot;
        pr.add(contrib);
    }
    double total = pr.value();
    if (total > 1.0) return 1.0;
    return power(total, rr);
}

// The distribution function once the arguments are known to be valid.
double cdf_core(double cc, double rr, double df, double q, const Rules &r) {
    if (is_missing(df) || df > DF_KNOWN_SD) return wprob(q, cc, rr, r);
    const double ulen = df > 5000 ? 0.125 : df > 800 ? 0.25 : df > 100 ? 0.5 : 1.0;
    const double f2 = df / 2.0;
    const int n = r.n_outer;
    CompensatedSum total;
    bool started = false;
    for (int i = 0; i < OUTER_INTERVALS_MAX; ++i) {
        CompensatedSum s;
        for (int j = 0; j < n; ++j) {
            const double u = ulen * (2.0 * i + 1.0 + r.outer[static_cast<size_t>(j)]);
            const double w = q * std::sqrt(u / 2.0);
            const double wp = wprob(w, cc, rr, r);
            if (is_missing(wp)) return kDot;
            const double v = wp * gamma_density(f2, 2.0, 0.0, u * f2) * ulen * f2;
            if (is_missing(v)) return kDot;
            s.add(r.outer[static_cast<size_t>(n + j)] * v);
        }
        double si = s.value();
        if (si > 1.0) si = 1.0;
        if (si >= kDot) return kDot;
        total.add(si);
        if (si > OUTER_NEGLIGIBLE) started = true;
        else if (started) break;
    }
    return total.value();
}

bool valid_shape(double cc, double rr, double df) {
    if (is_missing(cc) || cc < 2 || !is_integer(cc)) return false;
    if (is_missing(rr) || rr < 1 || !is_integer(rr)) return false;
    if (!is_missing(df) && df < 2) return false;
    return true;
}

double quantile(double df, double cc, double rr, double p, const Rules &r) {
    const double t = is_missing(df) ? inv_normal_cdf((1.0 + p) / 2.0) : t_tail_inv((1.0 - p) / 2.0, df);
    if (is_missing(t)) return kDot;
    const double L = safe_ln(cc - 1.0);
    double q0;
    if (is_missing(df) || df <= 120)
        q0 = std::sqrt(2.0) * t + (C1 * t - C2 * t * t) * L;
    else
        q0 = std::sqrt(2.0) * t + (std::sqrt(2.0) * C1 * t - C2 * t * t - C3 * t / df + C4 * t * t / df) * L;
    if (is_missing(q0)) return kDot;
    double f0 = cdf_core(cc, rr, df, q0, r);
    if (is_missing(f0)) return kDot;
    if (f0 < 0.1) {
        q0 += 2.0;
        f0 = cdf_core(cc, rr, df, q0, r);
        if (is_missing(f0)) return kDot;
    }
    double x1 = f0 <= p ? q0 + 1.0 : (q0 <= 1.0 ? 0.0 : q0 - 1.0);
    double f1 = cdf_core(cc, rr, df, x1, r);
    if (is_missing(f1)) return kDot;
    for (int step = 0; step < SECANT_STEPS_MAX; ++step) {
        double x2 = x1 - (f1 - p) * (x1 - q0) / (f1 - f0);
        if (x2 < 0) x2 = 0;
        const double f2 = cdf_core(cc, rr, df, x2, r);
        if (is_missing(f2) || std::isnan(x2)) return kDot;
        if (std::fabs(x2 - x1) <= SECANT_TOL) return x2;
        q0 = x1;
        f0 = f1;
        x1 = x2;
        f1 = f2;
    }
    return kDot;
}

}  // namespace

double srange_cdf(double cc, double rr, double df, double q, int n_outer, int n_inner) {
    if (!valid_shape(cc, rr, df) || is_missing(q)) return kDot;
    if (q < 0) return 0.0;
    Rules r;
    if (!make_rules(n_outer, n_inner, &r)) return kDot;
    return cdf_core(cc, rr, df, q, r);
}

double srange_invprob_n(double cc, double rr, double df, double p, int n_outer, int n_inner) {
    if (!valid_shape(cc, rr, df)) return kDot;
    if (is_missing(p) || p < 0 || p >= 1) return kDot;
    if (p == 0) return 0.0;
    Rules r;
    if (!make_rules(n_outer, n_inner, &r)) return kDot;
    return quantile(df, cc, rr, p, r);
}

double srange_prob(double cc, double rr, double df, double q) { return srange_cdf(cc, rr, df, q, 0, 0); }
double srange_invprob(double cc, double rr, double df, double p) {
    return srange_invprob_n(cc, rr, df, p, 0, 0);
}
double tukey_prob(double cc, double df, double q) { return srange_prob(cc, 1, df, q); }
double tukey_invprob(double cc, double df, double p) { return srange_invprob(cc, 1, df, p); }
