// Weights of coefficients for margins: balanced, fixed-level and
// reweighted over empty cells, with and without the sample's sums of
// weights. Expected values are worked out by hand in the comments.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/matrix/ms_balance.h"
#include "engine/matrix/ms_terms.h"
#include "engine/system/numeric_limits.h"

namespace {

MsTerms terms(const std::vector<std::string> &names) {
    Stripe s;
    for (const std::string &n : names) s.push_back(StripeElem{"", n, ""});
    return ms_terms_build(s);
}

std::vector<double> missing(size_t n) { return std::vector<double>(n, MissingValue::DOUBLE_DOT); }

int term_of(const MsTerms &T, const char *name) { return ms_terms_find(T, MS_TERM_FACTOR, "", name, false); }

void expect_weights(const std::vector<double> &got, const std::vector<double> &want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-12) << "element " << i;
}

// f (2 levels), g (2 levels) and their cells; the cell 2.f#2.g has no
// observations: cells 1, 3, 4, 0; levels of f 4, 4; of g 5, 3; total 8.
const std::vector<std::string> FG = {"1b.f", "2.f", "1b.g", "2.g", "1b.f#1b.g", "1b.f#2.g",
                                     "2.f#1b.g", "2.f#2.g", "_cons"};
MsSampleWeights fg_sample() {
    MsSampleWeights w;
    w.known = true;
    w.sumw = {4, 4, 5, 3, 1, 3, 4, 0, 8};
    w.total = 8;
    return w;
}

TEST(MsWeights, BalancedEqualAndObservedShares) {
    const MsTerms T = terms(FG);
    std::vector<MarginFactorSpec> specs(1);
    specs[0].term = term_of(T, "f");
    std::vector<double> w = missing(FG.size());
    ASSERT_EQ(ms_weights_balanced(T, MsSampleWeights{}, specs, false, &w), 0);
    // f balanced: its levels 1/2, g untouched, cells 1/2 each.
    expect_weights(w, {.5, .5, 1, 1, .5, .5, .5, .5, 1});
    w = missing(FG.size());
    // Observed, with cells 1, 1, 4, 2 (f 2 and 6 of 8): f's levels by their
    // share, each cell by the cells sharing its level of f.
    MsSampleWeights sw;
    sw.known = true, sw.sumw = {2, 6, 5, 3, 1, 1, 4, 2, 8}, sw.total = 8;
    ASSERT_EQ(ms_weights_balanced(T, sw, specs, true, &w), 0);
    expect_weights(w, {.25, .75, 1, 1, .25, .25, .75, .75, 1});
    // Weights already set are kept.
    w = missing(FG.size());
    w[0] = 7;
    ASSERT_EQ(ms_weights_balanced(T, MsSampleWeights{}, specs, false, &w), 0);
    EXPECT_EQ(w[0], 7);
}

TEST(MsWeights, FixedLevelIndicators) {
    const MsTerms T = terms(FG);
    struct Case {
        bool fix_g;
        bool known;
        std::vector<double> want;
        bool all_empty;
    };
    const std::vector<Case> cases = {
        // f alone fixed at 2: its own indicator, nothing else.
        {false, false, {0, 1, 0, 0, 0, 0, 0, 0, 0}, true},
        // f at 2 and g at 2: only the cell (2,2), which has no observations.
        {true, true, {0, 0, 0, 0, 0, 0, 0, 1, 0}, true},
        {true, false, {0, 0, 0, 0, 0, 0, 0, 1, 0}, false},
    };
    for (const Case &c : cases) {
        std::vector<MarginFactorSpec> specs(c.fix_g ? 2 : 1);
        specs[0].term = term_of(T, "f"), specs[0].fixed = true, specs[0].level = 1;
        if (c.fix_g) specs[1].term = term_of(T, "g"), specs[1].fixed = true, specs[1].level = 1;
        std::vector<double> w = missing(FG.size());
        bool all_empty = false;
        ASSERT_EQ(ms_weights_fixed(T, c.known ? fg_sample() : MsSampleWeights{}, specs, &w, &all_empty), 0);
        expect_weights(w, c.want);
        EXPECT_EQ(all_empty, c.all_empty);
    }
}

TEST(MsWeights, ReweightLeavesOutEmptyCells) {
    const MsTerms T = terms(FG);
    std::vector<MarginFactorSpec> specs(2);
    specs[0].term = term_of(T, "f");
    specs[1].term = term_of(T, "g");
    std::vector<double> w;
    bool all_empty = true;
    ASSERT_EQ(ms_weights_reweight(T, fg_sample(), specs, false, &w, &all_empty), 0);
    EXPECT_FALSE(all_empty);
    // Three of the four grid cells are observed: f1 2/3, f2 1/3, g1 2/3,
    // g2 1/3, each observed cell 1/3.
    expect_weights(w, {2. / 3, 1. / 3, 2. / 3, 1. / 3, 1. / 3, 1. / 3, 1. / 3, 0, 1});
    // Observed: the cells weigh 1, 3 and 4 of 8.
    ASSERT_EQ(ms_weights_reweight(T, fg_sample(), specs, true, &w, nullptr), 0);
    expect_weights(w, {.5, .5, .625, .375, .125, .375, .5, 0, 1});
    // g fixed at its first level: the grid is f alone, both cells observed.
    specs[1].fixed = true, specs[1].level = 0;
    ASSERT_EQ(ms_weights_reweight(T, fg_sample(), specs, false, &w, nullptr), 0);
    expect_weights(w, {.5, .5, 1, 0, .5, 0, .5, 0, 1});
}

TEST(MsWeights, ReweightFailures) {
    const MsTerms T = terms(FG);
    std::vector<MarginFactorSpec> specs(1);
    specs[0].term = term_of(T, "f");
    std::vector<double> w;
    // g is a factor of the model without a spec.
    EXPECT_EQ(ms_weights_reweight(T, fg_sample(), specs, false, &w, nullptr), 198);
    // Observed weights need a term over all the factors.
    const MsTerms M = terms({"1b.f", "2.f", "1b.g", "2.g", "_cons"});
    std::vector<MarginFactorSpec> two(2);
    two[0].term = term_of(M, "f");
    two[1].term = term_of(M, "g");
    MsSampleWeights sw;
    sw.known = true, sw.sumw = {1, 1, 1, 1, 2}, sw.total = 2;
    EXPECT_EQ(ms_weights_reweight(M, sw, two, true, &w, nullptr), 322);
    EXPECT_EQ(ms_weights_reweight(M, sw, two, false, &w, nullptr), 0);
}

}  // namespace
