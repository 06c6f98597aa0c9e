// Random variates: each sampler's 100,000 draws must pass a goodness-of-fit
// test against the distribution function at the 0.001 level (Kolmogorov-
// Smirnov for continuous, chi-squared for discrete distributions), draws
// are reproducible from a seed, and each stream selector draws from its own
// stream.
#include "engine/expr/rng_variates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/expr/num_beta_dist.h"
#include "engine/expr/num_binomial.h"
#include "engine/expr/num_gamma_dist.h"
#include "engine/expr/num_hypergeom.h"
#include "engine/expr/num_igaussian.h"
#include "engine/expr/num_normal.h"
#include "engine/expr/num_poisson.h"
#include "engine/expr/num_weibull.h"
#include "engine/expr/rng_functions.h"
#include "engine/expr/rng_kiss32.h"
#include "engine/system/mt64.h"
#include "engine/system/numeric_limits.h"
#include "engine/system/settings.h"

namespace {

constexpr int kDraws = 100000;
constexpr double kLevel = 0.001;

class RngVariates : public testing::Test {
protected:
    Kiss32State k{};
    int16_t code = 0;
    Mt64State m{};
    int32_t rng = 0;
    int16_t uv = 0;
    void SetUp() override {
        k = kiss32_state;
        code = kiss32_variant;
        m = mt64_state;
        rng = rng_setting;
        uv = userversion;
        kiss32_seed(20261217);
        mt64_seed(20261217);
    }
    void TearDown() override {
        kiss32_state = k;
        kiss32_variant = code;
        mt64_state = m;
        rng_setting = rng;
        userversion = uv;
    }
    static bool dot(double x) { return x == system_missing; }
};

using Fill = std::function<bool(int, double *, int)>;
using Cdf = std::function<double(double)>;

std::vector<double> draws(const Fill &fill) {
    std::vector<double> v(kDraws);
    EXPECT_TRUE(fill(kDraws, v.data(), 1));
    return v;
}

// Kolmogorov-Smirnov: the p-level critical value 1.9495/sqrt(n) with
// Stephens' small-sample correction.
double ks_excess(std::vector<double> x, const Cdf &cdf) {
    std::sort(x.begin(), x.end());
    const double n = static_cast<double>(x.size());
    double d = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        const double f = cdf(x[i]);
        d = std::max({d, f - i / n, (i + 1) / n - f});
    }
    const double crit = std::sqrt(-0.5 * std::log(kLevel / 2)) / (std::sqrt(n) + 0.12 + 0.11 / std::sqrt(n));
    return d - crit;
}

// Chi-squared over bins [.., lo], lo+1, ..., [hi, ..), adjacent values pooled
// until each bin expects at least 5 draws.
double chi2_p(const std::vector<double> &x, const Cdf &cdf, double lo, double hi) {
    std::map<double, int> count;
    for (double v : x) count[v]++;
    const double n = static_cast<double>(x.size());
    double stat = 0, e = 0, prev = 0;
    int o = 0, bins = 0;
    auto close = [&] {
        stat += (o - e) * (o - e) / e;
        ++bins;
        e = 0;
        o = 0;
    };
    for (auto it = count.begin(); it != count.end() && it->first < lo; ++it) o += it->second;
    for (double k = lo; k < hi; ++k) {
        const double c = cdf(k);
        e += n * (c - prev);
        prev = c;
        if (auto it = count.find(k); it != count.end()) o += it->second;
        if (e >= 5) close();
    }
    e += n * (1 - prev);
    for (auto it = count.lower_bound(hi); it != count.end(); ++it) o += it->second;
    if (e >= 5 || bins == 0) close();
    else stat += (o - e) * (o - e) / e;  // a thin last tail joins the statistic as its own cell
    EXPECT_GE(bins, 2);
    return chi2_tail(stat, bins - 1);
}

TEST_F(RngVariates, ContinuousDrawsFitTheirDistribution) {
    const int K = RNG_USE_KISS32, M = RNG_USE_MT64;
    const struct {
        std::string name;
        Fill fill;
        Cdf cdf;
    } rows[] = {
        {"normal(3,2)", [&](int n, double *o, int s) { return rv_fill_normal(3, 2, n, o, s, K); },
         [](double x) { return normal_cdf((x - 3) / 2); }},
        {"logistic(1,0.5)", [&](int n, double *o, int s) { return rv_fill_logistic(1, 0.5, n, o, s, M); },
         [](double x) { return logistic_cdf(1, 0.5, x); }},
        {"weibull(1.5,2,1)", [&](int n, double *o, int s) { return rv_fill_weibull(1.5, 2, 1, n, o, s, K); },
         [](double x) { return weibull_cdf(1.5, 2, 1, x); }},
        {"weibullph(0.7,3,0)", [&](int n, double *o, int s) { return rv_fill_weibullph(0.7, 3, 0, n, o, s, M); },
         [](double x) { return weibullph_cdf(0.7, 3, 0, x); }},
        {"exponential(4)", [&](int n, double *o, int s) { return rv_fill_exponential(4, n, o, s, K); },
         [](double x) { return exponential_cdf(4, x); }},
        {"igaussian(2,0.5)", [&](int n, double *o, int s) { return rv_fill_igaussian(2, 0.5, n, o, s, M); },
         [](double x) { return igaussian_cdf(2, 0.5, x); }},
        {"igaussian(1,50)", [&](int n, double *o, int s) { return rv_fill_igaussian(1, 50, n, o, s, K); },
         [](double x) { return igaussian_cdf(1, 50, x); }},
        {"gamma(0.3,2)", [&](int n, double *o, int s) { return rv_fill_gamma(0.3, 2, n, o, s, K); },
         [](double x) { return gamma_p(0.3, x / 2); }},
        {"gamma(7.5,1)", [&](int n, double *o, int s) { return rv_fill_gamma(7.5, 1, n, o, s, M); },
         [](double x) { return gamma_p(7.5, x); }},
        {"beta(0.5,0.5)", [&](int n, double *o, int s) { return rv_fill_beta(0.5, 0.5, n, o, s, M); },
         [](double x) { return ibeta_lower(0.5, 0.5, x); }},
        {"beta(0.05,3)", [&](int n, double *o, int s) { return rv_fill_beta(0.05, 3, n, o, s, K); },
         [](double x) { return ibeta_lower(0.05, 3, x); }},
        {"beta(20,4)", [&](int n, double *o, int s) { return rv_fill_beta(20, 4, n, o, s, K); },
         [](double x) { return ibeta_lower(20, 4, x); }},
        {"t(1.5)", [&](int n, double *o, int s) { return rv_fill_t(1.5, n, o, s, M); },
         [](double x) { return t_cdf(1.5, x); }},
        {"t(30)", [&](int n, double *o, int s) { return rv_fill_t(30, n, o, s, K); },
         [](double x) { return t_cdf(30, x); }},
        {"chi2(3)",
         [&](int n, double *o, int s) {
             for (int i = 0; i < n; ++i) o[i * s] = rv_chi2(3, M);
             return true;
         },
         [](double x) { return chi2_cdf(x, 3); }},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const std::vector<double> x = draws(row.fill);
        ASSERT_TRUE(std::none_of(x.begin(), x.end(), dot));
        EXPECT_LT(ks_excess(x, row.cdf), 0);
    }
}

TEST_F(RngVariates, DiscreteDrawsFitTheirDistribution) {
    const int K = RNG_USE_KISS32, M = RNG_USE_MT64;
    const struct {
        std::string name;
        Fill fill;
        Cdf cdf;
        double lo, hi;
    } rows[] = {
        {"poisson(3.5)", [&](int n, double *o, int s) { return rv_fill_poisson(3.5, n, o, s, K); },
         [](double k) { return poisson_cdf(3.5, k); }, 0, 40},
        {"poisson(250)", [&](int n, double *o, int s) { return rv_fill_poisson(250, n, o, s, M); },
         [](double k) { return poisson_cdf(250, k); }, 150, 350},
        {"poisson(1e9)", [&](int n, double *o, int s) { return rv_fill_poisson(1e9, n, o, s, K); },
         [](double k) { return poisson_cdf(1e9, k); }, 1e9 - 2e5, 1e9 + 2e5},
        {"binomial(20,0.1)", [&](int n, double *o, int s) { return rv_fill_binomial(20, 0.1, n, o, s, M); },
         [](double k) { return binomial_cdf(20, k, 0.1); }, 0, 20},
        {"binomial(40,0.97)", [&](int n, double *o, int s) { return rv_fill_binomial(40, 0.97, n, o, s, K); },
         [](double k) { return binomial_cdf(40, k, 0.97); }, 20, 40},
        {"binomial(500,0.3)", [&](int n, double *o, int s) { return rv_fill_binomial(500, 0.3, n, o, s, K); },
         [](double k) { return binomial_cdf(500, k, 0.3); }, 80, 220},
        {"binomial(1e10,0.8)", [&](int n, double *o, int s) { return rv_fill_binomial(1e10, 0.8, n, o, s, M); },
         [](double k) { return binomial_cdf(1e10, k, 0.8); }, 8e9 - 3e5, 8e9 + 3e5},
        {"nbinomial(3.5,0.4)", [&](int n, double *o, int s) { return rv_fill_nbinomial(3.5, 0.4, n, o, s, M); },
         [](double k) { return nbinomial_cdf(3.5, k, 0.4); }, 0, 60},
        {"hypergeometric(500,200,50)",
         [&](int n, double *o, int s) { return rv_fill_hypergeometric(500, 200, 50, n, o, s, K); },
         [](double k) { return hypergeom_cdf(500, 200, 50, k); }, 5, 35},
        {"hypergeometric(60,5,30)",
         [&](int n, double *o, int s) { return rv_fill_hypergeometric(60, 5, 30, n, o, s, M); },
         [](double k) { return hypergeom_cdf(60, 5, 30, k); }, 0, 5},
        {"hypergeometric(90000,70000,1000)",
         [&](int n, double *o, int s) { return rv_fill_hypergeometric(90000, 70000, 1000, n, o, s, M); },
         [](double k) { return hypergeom_cdf(90000, 70000, 1000, k); }, 700, 850},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const std::vector<double> x = draws(row.fill);
        ASSERT_TRUE(std::none_of(x.begin(), x.end(), dot));
        for (double v : x) ASSERT_EQ(v, std::floor(v));
        EXPECT_GT(chi2_p(x, row.cdf, row.lo, row.hi), kLevel);
    }
}

TEST_F(RngVariates, SeedsReproduceAndStreamsStaySeparate) {
    rng_setting = RNG_MT64;
    std::vector<double> a, b;
    for (int i = 0; i < 50; ++i) a.push_back(rv_beta(2, 3, RNG_USE_KISS32) + rv_poisson(40, RNG_USE_KISS32));
    kiss32_seed(20261217);
    mt64_seed(99);  // the KISS32 draws must not depend on the other stream
    rng_setting = RNG_KISS32;
    for (int i = 0; i < 50; ++i) b.push_back(rv_beta(2, 3, RNG_USE_KISS32) + rv_poisson(40, RNG_USE_KISS32));
    EXPECT_EQ(a, b);

    // The default stream follows set rng.
    mt64_seed(7);
    const double mt = rv_normal(0, 1, RNG_USE_MT64);
    mt64_seed(7);
    rng_setting = RNG_MT64;
    EXPECT_EQ(rv_normal(0, 1, RNG_BY_SETTING), mt);

    // chi2(df) is gamma(df/2, 2) draw for draw.
    mt64_seed(11);
    const double c = rv_chi2(4, RNG_USE_MT64);
    mt64_seed(11);
    EXPECT_EQ(rv_gamma(2, 2, RNG_USE_MT64), c);
}

TEST_F(RngVariates, BadParametersGiveMissing) {
    const double inf = HUGE_VAL, nan = std::nan("");
    const double got[] = {
        rv_beta(-1, 2, 0), rv_beta(1, 0, 0), rv_gamma(0, 1, 0), rv_gamma(1, system_missing, 0),
        rv_normal(0, -1, 0), rv_normal(inf, 1, 0), rv_logistic(0, 0, 0), rv_weibull(0, 1, 0, 0),
        rv_weibullph(1, -2, 0, 0), rv_exponential(0, 0), rv_igaussian(1, 0, 0), rv_t(0, 0), rv_chi2(-3, 0),
        rv_poisson(-1, 0), rv_poisson(nan, 0), rv_binomial(2.5, 0.5, 0), rv_binomial(10, 1.1, 0),
        rv_nbinomial(0, 0.5, 0), rv_nbinomial(2, 0, 0), rv_hypergeometric(10, 11, 2, 0),
        rv_hypergeometric(10, 3, 12, 0), rv_hypergeometric(10.5, 3, 2, 0),
    };
    for (size_t i = 0; i < sizeof got / sizeof got[0]; ++i) EXPECT_TRUE(dot(got[i])) << "row " << i;

    // Degenerate but valid parameters give their one value.
    EXPECT_EQ(rv_normal(5, 0, 0), 5);
    EXPECT_EQ(rv_poisson(0, 0), 0);
    EXPECT_EQ(rv_binomial(7, 1, 0), 7);
    EXPECT_EQ(rv_nbinomial(3, 1, 0), 0);
    EXPECT_EQ(rv_hypergeometric(10, 10, 4, 0), 4);

    // A fill writes only its strided cells.
    double out[6] = {1, 1, 1, 1, 1, 1};
    rv_fill_beta(-1, 1, 3, out, 2, RNG_USE_MT64);
    EXPECT_TRUE(dot(out[0]) && dot(out[2]) && dot(out[4]));
    EXPECT_EQ(out[1] + out[3] + out[5], 3);
}

}  // namespace
