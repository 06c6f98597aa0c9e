// Parameter-solving drivers: a quantity computed from the others comes back
// when each of the others is solved for in turn, argument errors name the
// argument and its limit, and solutions outside the range name its end.
#include "engine/expr/num_solve_drivers.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct Out {
    int32_t status = -99;
    double bound = -99;
};

TEST(SolveDrivers, RoundTripsThroughEachQuantity) {
    // Negative binomial: p from (s, xn, pr), then s, xn and pr back.
    {
        int32_t w = 1;
        double p = 0, q = 0, s = 7, xn = 3, pr = 0.35, ompr = 0.65;
        Out o;
        solve_negative_binomial(&w, &p, &q, &s, &xn, &pr, &ompr, &o.status, &o.bound);
        ASSERT_EQ(o.status, 0);
        for (int32_t which : {2, 3, 4}) {
            double s2 = which == 2 ? 0 : s, xn2 = which == 3 ? 0 : xn;
            double pr2 = which == 4 ? 0 : pr, ompr2 = which == 4 ? 0 : ompr;
            double p2 = p, q2 = q;
            solve_negative_binomial(&which, &p2, &q2, &s2, &xn2, &pr2, &ompr2, &o.status, &o.bound);
            EXPECT_EQ(o.status, 0) << which;
            EXPECT_NEAR(s2, s, 1e-6 * s) << which;
            EXPECT_NEAR(xn2, xn, 1e-6 * xn) << which;
            EXPECT_NEAR(pr2, pr, 1e-6) << which;
            EXPECT_DOUBLE_EQ(pr2 + ompr2, 1) << which;
        }
    }
    // Poisson and t.
    {
        int32_t w = 1;
        double p = 0, q = 0, s = 4, lam = 6.5, t = 1.3, df = 7;
        Out o;
        solve_poisson(&w, &p, &q, &s, &lam, &o.status, &o.bound);
        double s2 = 0, lam2 = 0, p2 = p, q2 = q;
        int32_t w2 = 2, w3 = 3;
        solve_poisson(&w2, &p2, &q2, &s2, &lam, &o.status, &o.bound);
        EXPECT_NEAR(s2, s, 1e-6 * s);
        solve_poisson(&w3, &p2, &q2, &s, &lam2, &o.status, &o.bound);
        EXPECT_NEAR(lam2, lam, 1e-6 * lam);
        solve_t(&w, &p, &q, &t, &df, &o.status, &o.bound);
        double t2 = 0, df2 = 0;
        p2 = p;
        q2 = q;
        solve_t(&w2, &p2, &q2, &t2, &df, &o.status, &o.bound);
        EXPECT_EQ(o.status, 0);
        EXPECT_NEAR(t2, t, 1e-6);
        solve_t(&w3, &p2, &q2, &t, &df2, &o.status, &o.bound);
        EXPECT_EQ(o.status, 0);
        EXPECT_NEAR(df2, df, 1e-5 * df);
    }
    // Noncentral t: t, df and the noncentrality back from p.
    {
        int32_t w = 1;
        double p = 0, q = 0, t = 2.2, df = 9, nc = 1.4;
        Out o;
        solve_noncentral_t(&w, &p, &q, &t, &df, &nc, &o.status, &o.bound);
        for (int32_t which : {2, 3, 4}) {
            double t2 = which == 2 ? 0 : t, df2 = which == 3 ? 0 : df, nc2 = which == 4 ? 0 : nc, p2 = p, q2 = q;
            solve_noncentral_t(&which, &p2, &q2, &t2, &df2, &nc2, &o.status, &o.bound);
            EXPECT_EQ(o.status, 0) << which;
            EXPECT_NEAR(t2, t, 1e-4) << which;
            EXPECT_NEAR(df2, df, 1e-2) << which;
            EXPECT_NEAR(nc2, nc, 1e-4) << which;
        }
    }
    // Normal, in closed form.
    {
        int32_t w = 2;
        double p = 0.975, q = 0.025, x = 0, mean = 0, sd = 1;
        Out o;
        solve_normal(&w, &p, &q, &x, &mean, &sd, &o.status, &o.bound);
        EXPECT_EQ(o.status, 0);
        EXPECT_NEAR(x, 1.959963984540054, 1e-12);
        w = 4;
        x = 10;
        mean = 2;
        solve_normal(&w, &p, &q, &x, &mean, &sd, &o.status, &o.bound);
        EXPECT_NEAR(sd, 8 / 1.959963984540054, 1e-12);
    }
}

TEST(SolveDrivers, ArgumentErrorsAndRangeEnds) {
    Out o;
    double p = 0.3, q = 0.7, s = 2, lam = 3;
    for (const auto &[which, bound] : {std::pair{0, 1.0}, std::pair{4, 3.0}}) {
        const int32_t w = which;
        solve_poisson(&w, &p, &q, &s, &lam, &o.status, &o.bound);
        EXPECT_EQ(o.status, -1);
        EXPECT_EQ(o.bound, bound);
    }
    int32_t w = 2;
    double xn = 3, pr = 0.4, ompr = 0.6;
    double p1 = 0.3, q1 = 0.6;
    solve_negative_binomial(&w, &p1, &q1, &s, &xn, &pr, &ompr, &o.status, &o.bound);
    EXPECT_EQ(o.status, 3);
    EXPECT_EQ(o.bound, 1);
    double pneg = -0.1, q2 = 1.1;
    solve_negative_binomial(&w, &pneg, &q2, &s, &xn, &pr, &ompr, &o.status, &o.bound);
    EXPECT_EQ(o.status, -2);
    EXPECT_EQ(o.bound, 0);
    // Upper tail asked for: the complement is solved and pr follows it.
    w = 4;
    double p3 = 0.7, q3 = 0.3, pr3 = 0, ompr3 = 0;
    solve_negative_binomial(&w, &p3, &q3, &s, &xn, &pr3, &ompr3, &o.status, &o.bound);
    EXPECT_EQ(o.status, 0);
    EXPECT_DOUBLE_EQ(pr3 + ompr3, 1);
    // Noncentral t: selector 5; a df search that fails above its range.
    w = 5;
    double t = 1, df = 5, nc = 1, pt = 0.5, qt = 0.5;
    solve_noncentral_t(&w, &pt, &qt, &t, &df, &nc, &o.status, &o.bound);
    EXPECT_EQ(o.status, -1);
    EXPECT_EQ(o.bound, 4);
    w = 3;
    pt = 0.999;
    solve_noncentral_t(&w, &pt, &qt, &t, &df, &nc, &o.status, &o.bound);
    EXPECT_TRUE(o.status == 1 || o.status == 2);
    EXPECT_EQ(o.bound, o.status == 1 ? 1e-100 : 1e4);
    // A t probability no df reaches.
    double pt2 = 0.999999, qt2 = 1 - pt2, t2 = 0.1, df2 = 0;
    solve_t(&w, &pt2, &qt2, &t2, &df2, &o.status, &o.bound);
    EXPECT_TRUE(o.status == 1 || o.status == 2);
    EXPECT_EQ(o.bound, o.status == 1 ? 1e-100 : 1e10);
    const int32_t one = 1, two = 2, three = 3;
    EXPECT_EQ(machine_double_const(&one), 0x1p-52);
    EXPECT_EQ(machine_double_const(&two), 0x1p-1022);
    EXPECT_EQ(machine_double_const(&three), 1.7976931348623157e308);
}

}  // namespace
