// The normal distribution kernels against high-precision reference values
// and their own exact cut-offs.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/expr/num_normal.h"
#include "tests/unit/expr/num_test_util.h"

using namespace numtest;

namespace {

struct Case {
    double x, expect, rel;
};

TEST(NumNormal, Cdf) {
    const Case cases[] = {
        {0, 0.5, 0},
        {1.96, 0.9750021048517795, 1e-15},
        {-1.96, 0.0249978951482204362, 1e-14},
        {0.5, 0.691462461274013104, 1e-15},
        {0.67448975, 0.749999999937689815, 1e-15},  // first range
        {0.6745, 0.750003257136300831, 1e-15},      // second range
        {-3, 0.00134989803163009453, 1e-14},
        {-6, 9.86587645037698141e-10, 1e-14},       // third range
        {7, 0.999999999998720187, 1e-15},
        {-20, 2.7536241186062337e-89, 1e-13},
        {-37.5, 4.60535300958195484e-308, 1e-9},
        {8.572, 1, 0},
        {50, 1, 0},
        {-37.52, 0, 0},
        {DOT, DOT, 0},
        {A, DOT, 0},
    };
    for (const auto &c : cases) expect_value("normal_cdf", normal_cdf(c.x), c.expect, c.rel);
}

TEST(NumNormal, LogCdf) {
    const Case cases[] = {
        {0, std::log(0.5), 0},
        {1.96, -0.0253156491642821149, 1e-14},
        {-1.96, -3.68896365172963862, 1e-14},
        {0.67448975, -0.287682072534861174, 1e-14},
        {3, -0.0013508099647481938, 1e-13},
        {7, -1.27981254388665396e-12, 1e-12},
        {8, -6.22096057427178581e-16, 1e-10},
        {-6, -20.7367689499747057, 1e-14},
        {-20, -203.917155371097264, 1e-14},
        {-37.5, -707.668989317507191, 1e-14},
        {-40, -804.608442013753788, 1e-14},    // continued fraction
        {-100, -5005.52420869420509, 1e-14},
        {-37.52, -708.419721753436124692, 1e-14},
        {-50, -1254.83136113941990125, 1e-14},
        {-1e5, -5000000012.43186399827, 1e-14},
        {-1e8, -5000000000000019.33962, 1e-15},
        {-2e9, -2e18, 0},
        {38.5, 0, 0},
        {DOT, DOT, 0},
    };
    for (const auto &c : cases) expect_value("normal_log_cdf", normal_log_cdf(c.x), c.expect, c.rel);
    EXPECT_LE(normal_log_cdf(20), 0.0);
    EXPECT_GT(normal_log_cdf(20), -1e-80);
}

TEST(NumNormal, Densities) {
    const double phi1 = 0.24197072451914337;  // exp(-1/2)/sqrt(2 pi)
    expect_value("density(0)", normal_density(0), NORMAL_INV_SQRT_2PI, 1e-15);
    expect_value("density(1)", normal_density(1), phi1, 1e-15);
    EXPECT_EQ(normal_density(40), 0.0);
    expect_value("density_ms", normal_density_ms(3, 1, 2), phi1 / 2, 1e-15);
    expect_value("density_ms s=0", normal_density_ms(1, 0, 0), DOT, 0);
    expect_value("density_ms s<0", normal_density_ms(1, 0, -1), DOT, 0);
    expect_value("density_ms x=.a", normal_density_ms(A, 0, 1), DOT, 0);
    expect_value("log density", normal_log_density(1), std::log(phi1), 1e-15);
    expect_value("log density .", normal_log_density(DOT), DOT, 0);
    expect_value("log density_ms", normal_log_density_ms(3, 1, 2), std::log(phi1 / 2), 1e-15);
    expect_value("log density_ms s=0", normal_log_density_ms(3, 1, 0), DOT, 0);
}

TEST(NumNormal, AbsMoment) {
    const double sqrt_2_over_pi = 0.7978845608028654;
    expect_value("E|X|", normal_abs_moment(0, 1, 1), sqrt_2_over_pi, 1e-14);
    expect_value("E|X|^2 s=2", normal_abs_moment(0, 2, 2), 4, 1e-14);
    expect_value("E X^2 m=1", normal_abs_moment(1, 1, 2), 2, 1e-13);  // m^2 + s^2
    expect_value("E|X|^3", normal_abs_moment(0, 1, 3), 2 * sqrt_2_over_pi, 1e-13);
    // E|X| for X ~ N(1, 1): 2 phi(1) + 1 (2 Phi(1) - 1).
    expect_value("E|X| m=1", normal_abs_moment(1, 1, 1), 1.166630941175372597, 1e-13);
    // Nonzero means with odd and fractional powers take the terms where
    // Gamma(d) is negative.
    expect_value("k=0.5 m=1", normal_abs_moment(1, 1, 0.5), 1.00475660657817399849, 1e-12);
    expect_value("k=3 m=-2 s=1.5", normal_abs_moment(-2, 1.5, 3), 21.7601744560255189017, 1e-12);
    expect_value("k=2.5 m=0.3", normal_abs_moment(0.3, 1, 2.5), 1.37252909420485841130, 1e-12);
    expect_value("k=0", normal_abs_moment(5, 3, 0), 1, 0);
    expect_value("s=0", normal_abs_moment(0, 0, 1), DOT, 0);
    expect_value("k<0", normal_abs_moment(0, 1, -1), DOT, 0);
    expect_value("m=.", normal_abs_moment(DOT, 1, 1), DOT, 0);
}

TEST(NumNormal, Inverse) {
    const Case cases[] = {
        {0.5, 0, 0},
        {0.975, 1.959963984540054, 1e-15},
        {0.025, -1.95996398454005421, 1e-15},
        {0.075, -1.43953147093845593, 1e-15},  // |q| = 0.425: central
        {0.925, 1.43953147093845623, 1e-15},   // tail branch
        {0.999999, 4.75342430881708777, 1e-15},
        {1e-10, -6.3613409024040562, 1e-15},
        {0, DOT, 0},
        {1, DOT, 0},
        {1.5, DOT, 0},
        {DOT, DOT, 0},
        {A, DOT, 0},
    };
    for (const auto &c : cases) expect_value("inv_normal_cdf", inv_normal_cdf(c.x), c.expect, c.rel);
    double far = inv_normal_cdf(1e-300);
    EXPECT_NEAR(far, -37.0471, 1e-3);
    for (double p : {0.01, 0.2, 0.7, 0.9999})
        EXPECT_NEAR(normal_cdf(inv_normal_cdf(p)), p, 1e-15 + 1e-14 * p) << p;
}

}  // namespace
