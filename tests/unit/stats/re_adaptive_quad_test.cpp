// The mode and curvature search of adaptive quadrature, on integrands with
// a known mode and scale: a normal density centred at mu with spread sd,
// whose ln has second derivative -1/sd^2.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/stats/re_adaptive_quad.h"

namespace {

double g_mu = 0, g_sd = 1;

double gauss(double x) { return std::exp(-0.5 * (x - g_mu) * (x - g_mu) / (g_sd * g_sd)); }
int f(double x, double *out, XtqPanel *) {
    *out = gauss(x);
    return 0;
}
int df(double x, double *out, XtqPanel *) {
    *out = -(x - g_mu) / (g_sd * g_sd) * gauss(x);
    return 0;
}
int d2f(double x, double *out, XtqPanel *) {
    const double z = (x - g_mu) / g_sd;
    *out = (z * z - 1) / (g_sd * g_sd) * gauss(x);
    return 0;
}

TEST(AdaptMode, FindsModeAndScale) {
    struct Case {
        double mu, sd, hh, shat;
    };
    const Case cases[] = {
        {2.3, 0.3, 2.3, 0.3},     {-4.71, 1.7, -4.71, 1.7}, {0.37, 0.05, 0.37, 0.05},
        {-14.2, 0.8, -14.2, 0.8},  // near the grid's edge
        {20.5, 2.0, 20.5, 2.0},    // outside the grid, reached by widening
        {0.0, 1.0, 0.0, 1.0},      // df(0) exactly 0: the ordinary rule
        {30.0, 1.0, 0.0, 1.0},     // beyond the widening: the ordinary rule
        {1 + 3e-8, 1e-7, 1 + 3e-8, 1e-6},  // found by the finer steps; the scale is held at 1e-6
    };
    for (const Case &c : cases) {
        g_mu = c.mu;
        g_sd = c.sd;
        XtqPanel p;
        p.f = f;
        p.df = df;
        p.d2f = d2f;
        p.hh = 99;
        p.shat = 99;
        ASSERT_EQ(xtq_adapt_mode(&p), 0);
        EXPECT_NEAR(p.hh, c.hh, 1e-9 + 1e-6 * c.sd) << c.mu << " " << c.sd;
        EXPECT_NEAR(p.shat, c.shat, 1e-6 * c.shat) << c.mu << " " << c.sd;
    }
}

int convex_d2f(double, double *out, XtqPanel *) {
    *out = 1.0;
    return 0;
}

TEST(AdaptMode, PositiveCurvatureFallsBack) {
    g_mu = 1.5;
    g_sd = 0.5;
    XtqPanel p;
    p.f = f;
    p.df = df;
    p.d2f = convex_d2f;
    ASSERT_EQ(xtq_adapt_mode(&p), 0);
    EXPECT_EQ(p.hh, 0);
    EXPECT_EQ(p.shat, 1);
}

int breaking(double, double *, XtqPanel *) { return 1; }

TEST(AdaptMode, BreakIsPassedOn) {
    XtqPanel p;
    p.f = breaking;
    p.df = breaking;
    p.d2f = breaking;
    EXPECT_EQ(xtq_adapt_mode(&p), 1);
}

}  // namespace
