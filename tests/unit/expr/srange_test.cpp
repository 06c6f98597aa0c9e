// The studentized range distribution against values integrated
// independently (fixtures/srange_refs.txt, made by make_srange_refs.py with
// mpmath), its argument rules, and its inverse.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/expr/num_srange.h"
#include "engine/system/numeric_limits.h"

namespace {

constexpr double kDot = MissingValue::DOUBLE_DOT;

std::string fixture_path() {
    if (const char *dir = std::getenv("KELVO_SOURCE_DIR"))
        return std::string(dir) + "/tests/unit/expr/fixtures/srange_refs.txt";
    std::string here = __FILE__;
    return here.substr(0, here.find_last_of('/')) + "/fixtures/srange_refs.txt";
}

TEST(SrangeTest, MatchesIndependentIntegration) {
    std::ifstream in(fixture_path());
    ASSERT_TRUE(in) << fixture_path();
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        std::istringstream ls(line);
        std::string cc, rr, df, q, p;
        ls >> cc >> rr >> df >> q >> p;
        const double dfv = df == "." ? kDot : std::stod(df);
        EXPECT_NEAR(srange_prob(std::stod(cc), std::stod(rr), dfv, std::stod(q)), std::stod(p), 1e-9)
            << line;
        ++n;
    }
    EXPECT_GT(n, 0);
}

TEST(SrangeTest, ArgumentRules) {
    struct Case {
        double cc, rr, df, q, want;
    } cases[] = {
        {3, 1, 10, -1, 0},        {3, 1, 10, 0, 0},         {1, 1, 10, 2, kDot},
        {3.5, 1, 10, 2, kDot},    {3, 0, 10, 2, kDot},      {3, 1.5, 10, 2, kDot},
        {3, 1, 1.5, 2, kDot},     {kDot, 1, 10, 2, kDot},   {3, 1, 10, kDot, kDot},
    };
    for (const Case &c : cases)
        EXPECT_EQ(srange_prob(c.cc, c.rr, c.df, c.q), c.want) << c.cc << " " << c.rr << " " << c.df << " " << c.q;
    // Infinite degrees of freedom: the power of rr applies to the whole value.
    const double one = srange_prob(4, 1, kDot, 3);
    EXPECT_NEAR(srange_prob(4, 2, kDot, 3), one * one, 1e-15);
    EXPECT_NE(srange_prob(4, 2, 20, 3), std::pow(srange_prob(4, 1, 20, 3), 2));
    // Above 25000 df the standard deviation is taken as known.
    EXPECT_EQ(srange_prob(3, 1, 25000.5, 2), srange_prob(3, 1, kDot, 2));
    EXPECT_NE(srange_prob(3, 1, 25000, 2), srange_prob(3, 1, kDot, 2));
    EXPECT_EQ(tukey_prob(3, 10, 2), srange_prob(3, 1, 10, 2));
}

TEST(SrangeTest, Inverse) {
    EXPECT_NEAR(srange_invprob(3, 1, 10, 0.95), 3.877, 5e-4);  // the tabled 5% point
    for (double p : {0.05, 0.5, 0.9, 0.99}) {
        const double q = srange_invprob(5, 2, 20, p);
        EXPECT_NEAR(srange_prob(5, 2, 20, q), p, 1e-5) << p;
    }
    EXPECT_EQ(srange_invprob(3, 1, 10, 0), 0);
    EXPECT_EQ(srange_invprob(3, 1, 10, 1), kDot);
    EXPECT_EQ(srange_invprob(3, 1, 10, -0.1), kDot);
    EXPECT_EQ(srange_invprob(3.5, 1, 10, 0.5), kDot);
    EXPECT_EQ(tukey_invprob(3, 10, 0.5), srange_invprob(3, 1, 10, 0.5));
}

}  // namespace
