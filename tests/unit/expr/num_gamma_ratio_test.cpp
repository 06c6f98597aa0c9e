// The incomplete gamma ratio against high-precision values in every branch
// (a = 1/2, the two small-a forms, finite sums, series, continued fraction,
// asymptotic series and both uniform expansions), and its companions.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/expr/num_gamma_ratio.h"

namespace {

struct RatioCase {
    double a, x, p, q;
};

TEST(NumGammaRatio, AgainstReference) {
    const RatioCase cases[] = {
        {0.5, 0.2, 0.47291074313446193, 0.52708925686553807},
        {0.5, 0.25, 0.52049987781304654, 0.47950012218695346},
        {0.5, 3.0, 0.98569412156457036, 0.01430587843542964},
        {0.3, 0.1, 0.5459128495917965, 0.4540871504082035},
        {0.3, 0.5, 0.81381180467439267, 0.18618819532560733},
        {0.7, 0.05, 0.13243263556016737, 0.86756736443983263},
        {0.3, 2.0, 0.97797401917285299, 0.022025980827147014},
        {0.9, 30.0, 0.99999999999993788, 6.2119275728548302e-14},
        {3.0, 5.0, 0.87534798051691886, 0.12465201948308114},
        {2.5, 4.0, 0.84376437242227767, 0.15623562757772233},
        {1.5, 40.0, 0.99999999999999997, 3.0692774861724171e-17},
        {5.0, 2.0, 0.052653017343711157, 0.94734698265628884},
        {5.0, 10.0, 0.97074731192303893, 0.029252688076961073},
        {12.0, 11.0, 0.42073323707828797, 0.57926676292171203},
        {12.0, 40.0, 0.99999993915797282, 6.0842027176639998e-8},
        {19.5, 3.0, 2.168835587436395e-10, 0.99999999978311644},
        {25.0, 25.0, 0.52660153144365064, 0.47339846855634936},
        {25.0, 24.9, 0.51863382194945364, 0.48136617805054636},
        {30.0, 27.0, 0.30653454547215743, 0.69346545452784257},
        {100.0, 90.0, 0.15822098918643017, 0.84177901081356983},
        {100.0, 110.0, 0.84172132993991291, 0.15827867006008709},
        {100.0, 60.0, 1.4815276326460468e-6, 0.99999851847236735},
        {100.0, 200.0, 0.99999999999999816, 1.8438936497115742e-15},
        {1000.0, 1010.0, 0.62767894473699473, 0.37232105526300527},
        {1e6, 1000100.0, 0.53995882843172358, 0.46004117156827642},
        {200.0, 150.0, 5.7096885742082443e-5, 0.99994290311425792},
        {1e-10, 0.001, 0.99999999936684606, 6.3315393622138768e-10},
        {4.0, 0.0, 0.0, 1.0},
        {0.0, 2.0, 1.0, 0.0},
    };
    const int32_t sel = 0;
    for (const auto &c : cases) {
        double p = -1, q = -1;
        gamma_ratio(&c.a, &c.x, &p, &q, &sel);
        // The computed ratio is good to about 14 digits; the other one is its
        // complement, exact only in absolute terms.
        EXPECT_NEAR(p, c.p, 1e-13 * c.p + 3e-16) << "P(" << c.a << ", " << c.x << ")";
        EXPECT_NEAR(q, c.q, 1e-13 * c.q + 3e-16) << "Q(" << c.a << ", " << c.x << ")";
    }
}

TEST(NumGammaRatio, FiniteSumClosedForm) {
    const double a = 3, x = 5;
    const int32_t sel = 0;
    double p = 0, q = 0;
    gamma_ratio(&a, &x, &p, &q, &sel);
    EXPECT_NEAR(q, std::exp(-5.0) * (1 + 5 + 12.5), 1e-16);
}

TEST(NumGammaRatio, InvalidArgumentsStoreTwo) {
    const double args[][2] = {{-1, 1}, {1, -1}, {0, 0}};
    const int32_t sel = 0;
    for (const auto &ax : args) {
        double p = 0, q = 7;
        incomplete_gamma_ratio(&ax[0], &ax[1], &p, &q, &sel);
        EXPECT_EQ(p, 2.0);
        EXPECT_EQ(q, 7.0);  // left alone
    }
}

TEST(NumGammaRatio, LowerAccuracyLevels) {
    const double a = 100, x = 90;
    for (int32_t sel : {1, 2}) {
        double p = 0, q = 0;
        gamma_ratio(&a, &x, &p, &q, &sel);
        EXPECT_NEAR(p, 0.15822098918643017, sel == 1 ? 1e-6 : 1e-3) << sel;
    }
}

TEST(NumGammaRatio, GammaFunction) {
    struct Row {
        double a, expect;
    };
    const Row rows[] = {
        {0.5, 1.772453850905516},     {5, 24},
        {-0.5, -3.5449077018110321},  {-2.5, -0.94530872048294188},
        {20.5, 5.406242982335075e17}, {-20.5, -2.8346565743913349e-19},
        {150, 3.8089226376305697e260},
    };
    for (const auto &r : rows) EXPECT_NEAR(gamma_fn(&r.a), r.expect, 1e-13 * std::fabs(r.expect)) << r.a;
    for (double bad : {0.0, -3.0, 1000.0, -1000.0, 180.0}) EXPECT_EQ(gamma_fn(&bad), 0.0) << bad;
}

TEST(NumGammaRatio, Prefactor) {
    // x^a e^-x / Gamma(a)
    const double cases[][2] = {{0.5, 2}, {3, 5}, {25, 20}, {100, 90}};
    for (const auto &c : cases) {
        double expect = std::exp(c[0] * std::log(c[1]) - c[1] - std::lgamma(c[0]));
        EXPECT_NEAR(gamma_prefactor(&c[0], &c[1]), expect, 1e-12 * expect) << c[0] << " " << c[1];
    }
}

}  // namespace
