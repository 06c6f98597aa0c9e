// Term runs, positions and comparisons of stripe elements.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/matrix/stripe_info.h"

namespace {

Stripe make(std::initializer_list<std::pair<const char *, const char *>> elems) {
    Stripe s;
    for (const auto &e : elems) s.push_back(StripeElem{e.first, e.second, ""});
    return s;
}

TEST(StripeInfo, RunsGroupElementsOfOneTermAndEquation) {
    const Stripe s = make({{"eq1", "x"}, {"eq1", "1.a"}, {"eq1", "2.a"}, {"eq2", "x"}});
    std::vector<double> out;
    EXPECT_EQ(matstripe_term_size(s, &out), 3);
    EXPECT_EQ(out, (std::vector<double>{1, 2, 1}));
    EXPECT_EQ(matstripe_term_levels(s, &out), 3);
    EXPECT_EQ(out, (std::vector<double>{1, 2, 1}));
    std::vector<std::pair<int, int>> idx;
    matstripe_term_index(s, &idx);
    EXPECT_EQ(idx, (std::vector<std::pair<int, int>>{{1, 1}, {1, 2}, {1, 2}, {2, 1}}));
}

TEST(StripeInfo, OmittedAndInteractionLevels) {
    // Base levels count as omitted; an interaction has the product of its
    // factors' level counts, the levels being those seen anywhere.
    const Stripe s = make({{"", "1b.a"}, {"", "2.a"}, {"", "3o.a"}, {"", "1b.b"}, {"", "2.b"},
                           {"", "1b.a#1b.b"}, {"", "2.a#2.b"}, {"", "o.x"}, {"", "_cons"}});
    std::vector<double> out;
    EXPECT_EQ(matstripe_term_omit(s, &out), 5);
    EXPECT_EQ(out, (std::vector<double>{2, 1, 1, 1, 0}));
    matstripe_term_levels(s, &out);
    EXPECT_EQ(out, (std::vector<double>{3, 2, 6, 1, 1}));
    std::vector<std::string> names;
    EXPECT_EQ(matstripe_name_list(s, "extra", &names), 0);
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "x", "extra"}));
}

TEST(StripeInfo, ElementComparison) {
    const Stripe a = make({{"eq1", "x"}, {"", "2.a"}, {"", "L.x"}, {"", "2.a#c.x"}});
    const Stripe b = make({{"eq1", "o.x"}, {"", "2o.a"}, {"", "x"}, {"", "2.a#c.x"}, {"eq2", "x"}});
    EXPECT_EQ(matstripe_element_compare(a, 0, b, 0, false), -1);   // only b's is omitted
    EXPECT_EQ(matstripe_element_compare(b, 0, a, 0, false), 0);
    EXPECT_EQ(matstripe_element_compare(a, 1, b, 1, false), -1);
    EXPECT_NE(matstripe_element_compare(a, 2, b, 2, false), 0);    // operators differ
    EXPECT_EQ(matstripe_element_compare(a, 3, b, 3, false), 0);
    EXPECT_NE(matstripe_element_compare(a, 0, b, 4, false), 0);    // equations differ
    EXPECT_EQ(matstripe_element_compare(a, 1, a, 2, true), 0);     // same (empty) equation
    EXPECT_NE(matstripe_element_compare(a, 9, b, 0, false), 0);
}

}  // namespace

#include "engine/matrix/est_design.h"

namespace {

TEST(DesignMatrix, IdentityBlocksPerEquation) {
    const Stripe two = make({{"eq1", "x"}, {"eq1", "y"}, {"eq1", "_cons"}, {"eq2", "z"}, {"eq2", "_cons"}});
    struct Row {
        int equation;
        bool addcons;
        int n;
    } rows[] = {
        {-1, false, 5}, {0, false, 5}, {1, false, 3}, {2, false, 2}, {3, false, 5},
        {-1, true, 5},  // each equation already ends in _cons
    };
    for (const Row &r : rows) {
        std::vector<double> h;
        int n = 0;
        ASSERT_EQ(matstripe_build_h(two, r.equation, r.addcons, &h, &n), 0);
        ASSERT_EQ(n, r.n) << r.equation;
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) EXPECT_EQ(h[static_cast<size_t>(i * n + j)], i == j ? 1.0 : 0.0);
    }
    const Stripe nocons = make({{"", "x"}, {"", "y"}});
    std::vector<double> h;
    int n = 0;
    ASSERT_EQ(matstripe_build_h(nocons, -1, true, &h, &n), 0);
    EXPECT_EQ(n, 3);
    ASSERT_EQ(matstripe_build_h(nocons, -1, false, &h, &n), 0);
    EXPECT_EQ(n, 2);
    // An equation with factor variables cannot be built from the names.
    EXPECT_EQ(matstripe_build_h(make({{"", "1.a"}, {"", "_cons"}}), -1, false, &h, &n), 1);
}

TEST(StripeInfo, MarkingOmittedRewritesTheName) {
    const struct {
        const char *name;
        const char *want;
        bool was;
    } rows[] = {
        {"x", "o.x", false}, {"L.x", "oL.x", false}, {"2.a", "2o.a", false},
        {"1b.a", "1b.a", true}, {"o.x", "o.x", true}, {"1.a#c.x", "1o.a#co.x", false},
    };
    for (const auto &r : rows) {
        StripeElem e{"", r.name, ""};
        EXPECT_EQ(stripe_elem_mark_omitted(&e), r.was) << r.name;
        EXPECT_EQ(e.name, r.want) << r.name;
    }
}

}  // namespace
