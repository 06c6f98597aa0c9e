// The combinations that test, symbolic prints after an anova: integers and
// unit fractions within 1e-5, runs of equal magnitude in parentheses with
// the signs inside flipped after a leading minus.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/stats/anova_test.h"

namespace {

struct Case {
    std::vector<double> col;
    std::vector<int> labels;
    const char *text;
};

TEST(AnovaSymbolic, FormatsCombinations) {
    const Case cases[] = {
        {{0.5, 0.5, -0.5}, {1, 2, 3}, " 1/2 (r1+r2-r3)"},
        {{-1, -1}, {1, 2}, "-(r1+r2)"},
        {{2, 0, 3}, {1, 2, 3}, " 2 r1 + 3 r3"},
        {{-1, 1, -1}, {1, 2, 3}, "-(r1-r2+r3)"},
        {{1, 1}, {1, 2}, " r1 + r2"},
        {{2, 2}, {1, 2}, " 2 (r1+r2)"},
        {{0.5}, {1}, " 1/2 r1"},
        {{-3}, {1}, "-3 r1"},
        {{1e-6, -2e-6}, {1, 2}, "0"},
        {{2.00000001, 0, 1.999999999}, {4, 5, 0}, " 2 (r4+r0)"},
        {{32000}, {1}, "    32000 r1"},
        {{0.25, 1, 0.25}, {1, 2, 3}, " 1/4 r1 + r2 + 1/4 r3"},
    };
    for (const Case &c : cases) EXPECT_EQ(anova_symbolic_text(c.col, c.labels), c.text) << c.text;
}

}  // namespace
