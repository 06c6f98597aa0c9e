// Dunnett's many-one distribution against numerical integration done
// independently (fixtures/dunnett_refs.txt, made by make_dunnett_refs.R with
// mvtnorm), its argument rules, and its inverse.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/expr/num_beta_dist.h"
#include "engine/expr/num_dunnett.h"
#include "engine/system/numeric_limits.h"

namespace {

constexpr double kDot = MissingValue::DOUBLE_DOT;
// Above the switch to a known variance any df gives the same value.
constexpr double kKnownVarianceDf = 1e6;

std::string fixture_path() {
    const char *dir = std::getenv("KELVO_SOURCE_DIR");
    return std::string(dir ? dir : ".") + "/tests/unit/expr/fixtures/dunnett_refs.txt";
}

TEST(DunnettTest, MatchesIndependentIntegration) {
    std::ifstream in(fixture_path());
    ASSERT_TRUE(in) << fixture_path();
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        std::istringstream ls(line);
        std::string k, df, x, p;
        ls >> k >> df >> x >> p;
        const double dfv = df == "." ? kKnownVarianceDf : std::stod(df);
        const double want = std::stod(p);
        // The default rules are good to a few 1e-3 at 2 df, where the
        // variance integrand has a square-root kink at 0, and far better
        // with more df.
        EXPECT_NEAR(expr_dunnettprob(std::stod(k), dfv, std::stod(x)), want, dfv < 3 ? 3e-3 : 2e-4) << line;
        ++n;
    }
    EXPECT_GT(n, 0);
}

TEST(DunnettTest, ArgumentRules) {
    struct Case {
        double k, df, x, want;
        bool inverse;
    } cases[] = {
        {2.5, 10, 2, kDot, false}, {0, 10, 2, kDot, false},    {kDot, 10, 2, kDot, false},
        {3, 1.5, 2, kDot, false},  {3, kDot, 2, kDot, false},  {3, 10, kDot, kDot, false},
        {3, 10, -1, 0, false},     {0, 10, 0.95, kDot, true},  {2.5, 10, 0.95, kDot, true},
        {3, 10, 0, 0, true},       {3, 10, 1, kDot, true},     {3, 10, -0.1, kDot, true},
        {3, 1.5, 0.9, kDot, true}, {3, 10, kDot, kDot, true},
    };
    for (const Case &c : cases) {
        const double got = c.inverse ? expr_invdunnettprob(c.k, c.df, c.x) : expr_dunnettprob(c.k, c.df, c.x);
        EXPECT_EQ(got, c.want) << c.k << " " << c.df << " " << c.x << " " << c.inverse;
    }
}

TEST(DunnettTest, OneComparisonIsTwoSidedT) {
    for (double df : {2.0, 5.0, 17.0, 80.0}) {
        const double x = 2.1;
        EXPECT_NEAR(expr_dunnettprob(1, df, x), 1 - 2 * t_tail(x, df), df < 3 ? 3e-3 : 1e-4) << df;
        EXPECT_NEAR(expr_invdunnettprob(1, df, 0.95), t_tail_inv(0.025, df), df < 3 ? 0.25 : 1e-2) << df;
    }
}

TEST(DunnettTest, InverseRoundTripAndSwitchToKnownVariance) {
    for (double df : {4.0, 20.0, 322.0, 322.5}) {
        for (double p : {0.5, 0.9, 0.95, 0.99}) {
            const double x = expr_invdunnettprob(4, df, p);
            ASSERT_FALSE(num_is_missing(x)) << df << " " << p;
            EXPECT_NEAR(expr_dunnettprob(4, df, x), p, 1e-5) << df << " " << p;
        }
    }
    EXPECT_EQ(expr_dunnettprob(4, 322.5, 2.3), expr_dunnettprob(4, 5000, 2.3));
    EXPECT_NE(expr_dunnettprob(4, 322, 2.3), expr_dunnettprob(4, 322.5, 2.3));
    for (double x : {0.1, 1.0, 3.0, 8.0, 40.0}) EXPECT_LE(expr_dunnettprob(12, 6, x), 1.0);
    // Finer rules stay finite or give missing, never NaN.
    const double fine = dunnett_cdf(8, 120, 2.9, 60, 40);
    EXPECT_TRUE(num_is_missing(fine) || (fine >= 0 && fine <= 1)) << fine;
}

}  // namespace
