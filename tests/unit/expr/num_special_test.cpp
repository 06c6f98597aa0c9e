// The special-function kernels of the ratio library and the elementary
// routines, against closed forms and high-precision values.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/expr/num_elementary.h"
#include "engine/expr/num_special.h"

namespace {

struct Row {
    double x, expect;
};

void near_all(const char *what, double (*fn)(const double *), const Row *rows, int n, double rel) {
    for (int i = 0; i < n; ++i)
        EXPECT_NEAR(fn(&rows[i].x), rows[i].expect, rel * std::fabs(rows[i].expect) + 1e-300)
            << what << "(" << rows[i].x << ")";
}

TEST(NumSpecial, MachineConstants) {
    EXPECT_EQ(machine_int_const(8), 53);
    EXPECT_EQ(machine_int_const(10), 1024);
    EXPECT_EQ(machine_int_const(3), 2147483647);
    const int32_t high = 0, low = 1;
    EXPECT_NEAR(sf_exp_arg_limit(&high), 709.7756150662599, 1e-12);
    EXPECT_NEAR(sf_exp_arg_limit(&low), -708.3893345680835, 1e-12);
    const int32_t mu = -708;
    const double x = 710;
    EXPECT_NEAR(sf_exp_sum(&mu, &x), std::exp(2.0), 1e-14);
}

TEST(NumSpecial, LogAndExpForms) {
    const Row log1p[] = {{0.375, std::log1p(0.375)}, {0.3750000000000001, std::log1p(0.3750000000000001)},
                         {-0.2, std::log1p(-0.2)},  {1e-10, std::log1p(1e-10)}};
    near_all("sf_log1p", sf_log1p, log1p, 4, 1e-15);
    const Row expm1[] = {{0, 0}, {-1e-20, -1e-20}, {0.1, std::expm1(0.1)}, {-3, std::expm1(-3.0)},
                         {2, std::expm1(2.0)}};
    near_all("sf_expm1", sf_expm1, expm1, 5, 1e-15);
    const Row xm1[] = {{0, 0}, {0.1, 0.004689820195675139956}, {-0.25, 0.03768207245178092744},
                       {0.4, 0.0635277633787870695}, {-0.35, -0.35 - std::log(0.65)}};
    near_all("sf_x_minus_log1p", sf_x_minus_log1p, xm1, 5, 1e-14);
    const Row xml[] = {{1, 0}, {0.7, 0.05667494393873237891}, {1.3, 0.03763573553250894796},
                       {0.9, 0.9 - 1 - std::log(0.9)}, {3, 2 - std::log(3.0)}};
    near_all("sf_xm1_minus_log", sf_xm1_minus_log, xml, 5, 1e-14);
}

TEST(NumSpecial, GammaFamily) {
    const Row inv[] = {{0, 0}, {1, 0}, {-0.5, -0.43581041645224371305}, {1.3, -0.14289037804053704108},
                       {0.2, 0.08912442105833630783}};
    for (const auto &r : inv) EXPECT_NEAR(sf_inv_gamma_1p_m1(&r.x), r.expect, 1e-15) << r.x;
    const Row lg[] = {{1, 0}, {2, 0}, {10, 12.80182748008147}, {0.3, 1.09579799481807556},
                      {5.5, 3.95781396761871629}, {30, 71.2570389671680090}};
    for (const auto &r : lg) EXPECT_NEAR(sf_log_gamma(&r.x), r.expect, 2e-16 + 1e-14 * std::fabs(r.expect)) << r.x;
    const double a = 2.5, b = 9;
    EXPECT_NEAR(sf_log_gamma_quot(&a, &b), -5.687397573821991092, 1e-14);
    const double a2 = 30, b2 = 20;
    EXPECT_NEAR(sf_log_gamma_quot(&a2, &b2), -105.2258597591453920, 1e-12);
    const double s1 = 1.5, s2 = 1.7;
    EXPECT_NEAR(sf_log_gamma_sum(&s1, &s2), std::lgamma(3.2), 1e-15);
}

TEST(NumSpecial, LogBeta) {
    struct Pair {
        double a, b, expect;
    };
    const Pair rows[] = {
        {1, 1, 0},
        {4, 1, -std::log(4.0)},
        {0.5, 3, 0.06453852113757117167},
        {2.5, 7, -4.82539933831424832788},
        {10, 20, -19.11532729988704536264},
        {1.5, 1.7, -1.10199476219721999773},
        {3.5, 2000, -25.40437141309705030961},
        {0.3, 12, 0.35912243359971948535},
        {5, 5.5, -6.80475742143710171964},
    };
    for (const auto &r : rows)
        EXPECT_NEAR(sf_log_beta(&r.a, &r.b), r.expect, 1e-15 + 1e-14 * std::fabs(r.expect)) << r.a << "," << r.b;
}

TEST(NumSpecial, DigammaAndErf) {
    const Row psi[] = {{1, -0.5772156649015329}, {-0.5, 0.03648997397857652056}, {2.5, 0.70315664064524318723},
                       {10, 2.25175258906672110765}, {-2.3, 3.31732315756182012327}};
    near_all("sf_digamma", sf_digamma, psi, 5, 1e-14);
    for (double pole : {0.0, -3.0}) EXPECT_EQ(sf_digamma(&pole), 0.0) << pole;
    const Row erf[] = {{0.3, 0.32862675945912741619}, {2, 0.99532226501895273416},
                       {-4.5, -0.99999999980338395585}, {5.8, 1}, {-6, -1}};
    near_all("sf_erf", sf_erf, erf, 5, 1e-15);
    const int32_t plain = 0, scaled = 1;
    struct Erfc {
        int32_t kind;
        double x, expect;
    };
    const Erfc erfc[] = {{plain, 2, 0.00467773498104726584}, {plain, -1, 1.84270079294971486934},
                         {scaled, 5, 0.11070463773306862637}, {scaled, 30, 0.01879588886141675150},
                         {plain, 0.3, std::erfc(0.3)}, {plain, -6, 2}, {plain, 30, 0}};
    for (const auto &c : erfc)
        EXPECT_NEAR(erfc_scaled(&c.kind, &c.x), c.expect, 1e-14 * c.expect + 1e-300) << c.kind << " " << c.x;
}

TEST(NumElementary, Routines) {
    EXPECT_TRUE(std::signbit(dbl_abs(-0.0)));
    EXPECT_EQ(dbl_abs(-2.5), 2.5);
    EXPECT_EQ(dbl_sign_transfer(3, -0.0), 3.0);
    EXPECT_EQ(dbl_sign_transfer(-3, -1), -3.0);
    const double nan = std::nan("");
    EXPECT_EQ(dbl_min(nan, 1), 1.0);
    EXPECT_TRUE(std::isnan(dbl_max(nan, 1)));
    EXPECT_TRUE(std::isnan(dbl_min(1, nan)));
    EXPECT_EQ(dbl_to_int(-2.7), -2);
    EXPECT_EQ(dbl_trunc(2.9), 2.0);
    EXPECT_EQ(int_mod(-7, 3), -1);
    const double c[] = {4, 3, 2};
    const int32_t one = 1, three = 3;
    const double x = 10;
    EXPECT_EQ(poly_horner(c, &one, &x), 4.0);
    EXPECT_EQ(poly_horner(c, &three, &x), 4 + 30 + 200.0);
    const double half = 0.5, p975 = 0.975;
    EXPECT_NEAR(normal_quantile_start(&half), -1.49e-8, 1e-9);
    EXPECT_NEAR(normal_quantile_start(&p975), 1.95996399862641, 1e-13);
}

}  // namespace
