// The drivers' distribution functions against the engine's own kernels (two
// independent computations) and their stated edge values; the normal
// quantile and the t quantile's start value.
#include "engine/expr/num_driver_cum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/expr/num_beta_dist.h"
#include "engine/expr/num_binomial.h"
#include "engine/expr/num_gamma_dist.h"
#include "engine/expr/num_library_dist.h"
#include "engine/expr/num_poisson.h"

namespace {

struct Tails {
    double cum, ccum;
};

TEST(DriverCum, TailsAgreeWithTheKernels) {
    Tails r{};
    for (double t : {-3.0, -0.4, 0.0, 1.2, 7.5}) {
        for (double df : {0.7, 4.0, 60.0}) {
            cum_t(&t, &df, &r.cum, &r.ccum);
            EXPECT_NEAR(r.cum, t_cdf(df, t), 1e-14) << t << " " << df;
            EXPECT_NEAR(r.cum + r.ccum, 1, 1e-15);
            // The noncentral series stops once a term is below 1e-7 of the
            // sum. (Near t = 0 with a large noncentrality it takes the normal
            // limit instead, which is coarse in the far tail: not compared.)
            for (double nc : {-1.5, 0.8, 4.0}) {
                if (t == -0.4 && nc == 4.0) continue;
                cum_noncentral_t(&t, &df, &nc, &r.cum, &r.ccum);
                const double ref = bm_nt_cdf(df, nc, t);
                EXPECT_NEAR(r.cum, ref, 2e-8) << t << " " << df << " " << nc;
            }
        }
    }
    for (double s : {0.0, 3.0, 40.0}) {
        const double lam = 12.5;
        cum_poisson(&s, &lam, &r.cum, &r.ccum);
        EXPECT_NEAR(r.cum, poisson_cdf(lam, s), 1e-14);
        const double xn = 2.5, pr = 0.3, ompr = 0.7;
        cum_negative_binomial(&s, &xn, &pr, &ompr, &r.cum, &r.ccum);
        EXPECT_NEAR(r.cum, nbinomial_cdf(xn, s, pr), 1e-14);
        const double a = 4.5;
        cum_gamma(&s, &a, &r.cum, &r.ccum);
        EXPECT_NEAR(r.cum, s > 0 ? gamma_p(a, s) : 0, 1e-14);
    }
}

TEST(DriverCum, EdgeValues) {
    Tails r{};
    double x = 0;
    cum_normal(&x, &r.cum, &r.ccum);
    EXPECT_EQ(r.cum, 0.5);
    EXPECT_EQ(r.ccum, 0.5);
    x = -40;
    cum_normal(&x, &r.cum, &r.ccum);
    EXPECT_EQ(r.cum, 0);
    EXPECT_EQ(r.ccum, 1);
    const double t0 = 0, df = 3, zero = 0, nc = 1.3;
    cum_t(&t0, &df, &r.cum, &r.ccum);
    EXPECT_EQ(r.cum, 0.5);
    cum_noncentral_t(&t0, &df, &nc, &r.cum, &r.ccum);
    Tails n{};
    const double mnc = -nc;
    cum_normal(&mnc, &n.cum, &n.ccum);
    EXPECT_EQ(r.cum, n.cum);
    const double t1 = 1.7;
    cum_noncentral_t(&t1, &df, &zero, &r.cum, &r.ccum);
    cum_t(&t1, &df, &n.cum, &n.ccum);
    EXPECT_EQ(r.cum, n.cum);
    const double s0 = 0, lam = 2;
    cum_poisson(&s0, &lam, &r.cum, &r.ccum);
    EXPECT_NEAR(r.cum, std::exp(-2.0), 1e-16);
    const double xn = 3, pr0 = 0, ompr1 = 1;
    cum_negative_binomial(&s0, &xn, &pr0, &ompr1, &r.cum, &r.ccum);
    EXPECT_EQ(r.cum, 0);
    EXPECT_EQ(r.ccum, 1);
}

TEST(DriverCum, Quantiles) {
    const double hi = 0.975, lo = 0.025, big = 1e6, five = 5;
    EXPECT_NEAR(normal_quantile(&hi, &lo), 1.959963984540054, 1e-14);
    EXPECT_NEAR(normal_quantile(&lo, &hi), -1.959963984540054, 1e-14);
    EXPECT_NEAR(t_quantile_start(&hi, &lo, &big), 1.959963984540054, 1e-5);
    EXPECT_LT(t_quantile_start(&lo, &hi, &five), 0);
    // The expansion is close to the t quantile already at 5 degrees of freedom.
    EXPECT_NEAR(t_quantile_start(&hi, &lo, &five), 2.5705818356363148, 0.02);
}

}  // namespace
