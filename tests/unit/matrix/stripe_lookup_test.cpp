// Finding elements and equations of a stripe by text: the three modes and
// the abbreviation tie-breaks, base and omitted rules, members in any
// order, equations by name, #n and number, ranges, and coefficient terms
// found among the names of a matrix.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/data/dsa_cells.h"
#include "engine/data/dsa_growth.h"
#include "engine/data/dsa_store.h"
#include "engine/data/storage_type.h"
#include "engine/matrix/coef_term.h"
#include "engine/matrix/stripe_lookup.h"
#include "tests/unit/interp/output_capture.h"

namespace {

Stripe make(const std::vector<std::pair<std::string, std::string>> &elems) {
    Stripe s;
    for (const auto &e : elems) s.push_back(StripeElem{e.first, e.second, ""});
    return s;
}

TEST(StripeLookup, Elements) {
    const Stripe s = make({{"", "x1"}, {"", "x12"}, {"", "y2"}, {"", "L.z"}, {"", "1b.a"}, {"", "2.a"},
                           {"", "o.w"}, {"", "1.a#c.x1"}, {"", "_cons"}});
    struct Case {
        const char *text;
        int mode, rc, index;
    };
    const Case cases[] = {
        {"x1", STRIPE_MATCH_ABBREV, 0, 0},        // a full match wins over x12
        {"x", STRIPE_MATCH_ABBREV, 111, -1},      // x1 and x12: ambiguous
        {"y", STRIPE_MATCH_ABBREV, 0, 2},
        {"y", STRIPE_MATCH_PARTIAL, 111, -1},
        {"l.z", STRIPE_MATCH_EXACT, 0, 3},        // operators compare in canonical form
        {"z", STRIPE_MATCH_EXACT, 111, -1},       // no operator matches only no operator
        {"1.a", STRIPE_MATCH_EXACT, 0, 4},        // a base candidate satisfies a plain level
        {"2b.a", STRIPE_MATCH_EXACT, 111, -1},    // a base pattern needs a base candidate
        {"w", STRIPE_MATCH_EXACT, 0, 6},
        {"c.x1#1.a", STRIPE_MATCH_EXACT, 0, 7},   // members in any order
        {"1.a#c.x12", STRIPE_MATCH_EXACT, 111, -1},
        {"_cons", STRIPE_MATCH_EXACT, 0, 8},
        {"", STRIPE_MATCH_EXACT, 0, 0},
    };
    for (const Case &c : cases) {
        int idx = -1;
        EXPECT_EQ(matstripe_find_element(s, -1, c.text, c.mode, true, &idx), c.rc) << c.text;
        if (c.rc == 0) EXPECT_EQ(idx, c.index) << c.text;
    }
    // An omitted pattern needs an omitted candidate.
    const Stripe plain = make({{"", "w"}});
    int idx = -1;
    EXPECT_EQ(matstripe_find_element(plain, -1, "o.w", STRIPE_MATCH_EXACT, true, &idx), 111);
    // The count limits the search.
    EXPECT_EQ(matstripe_find_element(s, 2, "y2", STRIPE_MATCH_EXACT, true, &idx), 111);
}

TEST(StripeLookup, MessagesName) {
    const Stripe s = make({{"", "x1"}, {"", "x12"}});
    output_capture::Capture cap;
    int idx = -1;
    EXPECT_EQ(matstripe_find_element(s, -1, "x", STRIPE_MATCH_ABBREV, false, &idx), 111);
    EXPECT_EQ(matstripe_find_element(s, -1, "q", STRIPE_MATCH_ABBREV, false, &idx), 111);
    const std::vector<std::string> want = {"x ambiguous abbreviation", "q not found"};
    EXPECT_EQ(cap.lines(), want);
}

TEST(StripeLookup, EquationsOfElements) {
    const Stripe s = make({{"price", "mpg"}, {"price", "_cons"}, {"2", "mpg"}, {"2", "_cons"}, {"lnsig", "_cons"}});
    int idx = -1;
    // No equation in the pattern: any equation in partial mode, only an
    // unnamed one in exact mode.
    EXPECT_EQ(matstripe_find_element(s, -1, "mpg", STRIPE_MATCH_PARTIAL, true, &idx), 0);
    EXPECT_EQ(idx, 0);
    EXPECT_EQ(matstripe_find_element(s, -1, "mpg", STRIPE_MATCH_EXACT, true, &idx), 111);
    EXPECT_EQ(matstripe_find_element(s, -1, "2:mpg", STRIPE_MATCH_EXACT, true, &idx), 0);
    EXPECT_EQ(idx, 2);
    EXPECT_EQ(matstripe_find_element(s, -1, "lnsig:", STRIPE_MATCH_PARTIAL, true, &idx), 0);
    EXPECT_EQ(idx, 4);

    struct Case {
        const char *text;
        int rc, k, first, end;
    };
    const Case cases[] = {
        {"price", 0, 1, 0, 2}, {"#2", 0, 2, 2, 4}, {"2", 0, 2, 2, 4}, {"lnsig", 0, 3, 4, 5},
        {"#0", 303, -1, 0, 0}, {"#4", 303, -1, 0, 0}, {"#x", 198, -1, 0, 0}, {"nosuch", 303, -1, 0, 0},
    };
    for (const Case &c : cases) {
        int k = 0, first = -1, end = -1;
        EXPECT_EQ(matstripe_equation_index(s, c.text, true, &k), c.rc) << c.text;
        if (c.rc) continue;
        EXPECT_EQ(k, c.k) << c.text;
        ASSERT_EQ(matstripe_equation_range(s, c.text, true, &first, &end), 0);
        EXPECT_EQ(first, c.first) << c.text;
        EXPECT_EQ(end, c.end) << c.text;
    }
    int first = 0, end = 0;
    EXPECT_EQ(matstripe_equation_span(s, 4, true, &first, &end), 111);
    // locate: an element exactly, or a whole equation.
    ASSERT_EQ(matstripe_locate(s, "2:_cons", true, &first, &end), 0);
    EXPECT_EQ(first, 3);
    EXPECT_EQ(end, -1);
    ASSERT_EQ(matstripe_locate(s, "price:", true, &first, &end), 0);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(end, 2);
    EXPECT_EQ(matstripe_locate(s, "2:weight", true, &first, &end), 111);

    EXPECT_EQ(matstripe_find_cons(s, 2, 4), 3);
    EXPECT_EQ(matstripe_find_cons(s, 2, 2), -1);
    EXPECT_EQ(matstripe_find_cons(s, 0, 6), -1000);
    EXPECT_EQ(matstripe_same_equation(s, 2, 3), 1);
    EXPECT_EQ(matstripe_same_equation(s, 1, 2), 0);
    EXPECT_EQ(matstripe_same_equation(s, 4, 9), 0);
}

TEST(StripeLookup, NoEquationsAndOneEquation) {
    const Stripe s = make({{"", "a"}, {"", "b"}});
    int k = 0, first = -1, end = -1;
    EXPECT_EQ(matstripe_equation_index(s, "", true, &k), 0);
    EXPECT_EQ(k, 1);
    EXPECT_EQ(matstripe_equation_index(s, "#1", true, &k), 0);
    EXPECT_EQ(matstripe_equation_index(s, "_", true, &k), 0);
    ASSERT_EQ(matstripe_equation_span(s, 1, true, &first, &end), 0);
    EXPECT_EQ(end, 2);
    const Stripe empty;
    EXPECT_EQ(matstripe_equation_index(empty, "#1", true, &k), 0);
}

class CoefTermFind : public ::testing::Test {
protected:
    DsaStore *s = nullptr, *prev = nullptr;
    void SetUp() override {
        s = dsa_create(false, true);
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(dsa_restart(s), 0);
        prev = dsa_make_current(s);
        for (const char *n : {"grp", "sex", "age"}) ASSERT_EQ(dsa_add_var(s, ST_DOUBLE, n, "%9.0g"), 0);
    }
    void TearDown() override {
        dsa_make_current(prev);
        dsa_destroy(s);
    }
};

TEST_F(CoefTermFind, TermsAmongCoefficientNames) {
    const Stripe names = make({{"", "1b.grp"}, {"", "2.grp"}, {"", "2.grp#c.age"}, {"", "L.age"}, {"", "_cons"}});
    struct Case {
        const char *text;
        int index;
    };
    const Case cases[] = {{"2.grp", 1}, {"c.age#2.grp", 2}, {"1.grp", 0}, {"L.age", 3}, {"age", -1}, {"3.grp", -1}};
    for (const Case &c : cases) {
        CoefTerm t;
        ASSERT_EQ(coef_term_parse(&t, c.text, true, nullptr, 0), 0) << c.text;
        output_capture::Capture cap;
        EXPECT_EQ(coef_term_find(&t, names, STRIPE_MATCH_EXACT, nullptr), c.index) << c.text;
        if (c.index < 0) EXPECT_FALSE(cap.lines().empty()) << c.text << ": no message";
    }
    CoefTerm t;
    EXPECT_EQ(coef_term_parse(&t, "e.age", true, nullptr, 0), 1000);
}

}  // namespace
