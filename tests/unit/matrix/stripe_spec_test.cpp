// Stripe elements: text -> parts -> canonical text, the refusals of the
// element grammar, and the three writing styles.
#include <gtest/gtest.h>

#include <string>

#include "engine/interp/output_prims.h"
#include "engine/matrix/stripe_spec.h"

namespace {

struct Case {
    const char *text;
    int mode;
    int rc;
    int kind;
    const char *eq;
    const char *term;   // part 2, plain
};

TEST(StripeSpec, ParsesAndRewritesElements) {
    const Case cases[] = {
        {"eq1:x", SPEC_MODE_ELEMENT, 0, SPEC_PLAIN, "eq1", "x"},
        {":x", SPEC_MODE_ELEMENT, 0, SPEC_PLAIN, "", "x"},
        {"_:x", SPEC_MODE_ELEMENT, 0, SPEC_PLAIN, "", "x"},
        {"eq1:", SPEC_MODE_ELEMENT, 0, SPEC_PLAIN, "eq1", ""},
        {"/lnsig", SPEC_MODE_ELEMENT, 0, SPEC_PLAIN, "lnsig", "_cons"},
        {"\"my eq\":x", SPEC_MODE_ELEMENT, 0, SPEC_PLAIN, "my eq", "x"},
        {"LL.x", SPEC_MODE_TERM, 0, SPEC_PLAIN, "", "L2.x"},
        {"L2D.gdp", SPEC_MODE_TERM, 0, SPEC_PLAIN, "", "L2D.gdp"},
        {"o.x", SPEC_MODE_TERM, 0, SPEC_PLAIN, "", "o.x"},
        {"e.y", SPEC_MODE_TERM, 0, SPEC_ERROR_VAR, "", "e.y"},
        {"3.region", SPEC_MODE_TERM, 0, SPEC_FACTOR, "", "3.region"},
        {"3L.region", SPEC_MODE_TERM, 0, SPEC_FACTOR, "", "3L.region"},
        {"1b.a", SPEC_MODE_TERM, 0, SPEC_FACTOR, "", "1b.a"},
        {"1bn.a", SPEC_MODE_TERM, 0, SPEC_FACTOR, "", "1bn.a"},
        {"2o.a", SPEC_MODE_TERM, 0, SPEC_FACTOR, "", "2o.a"},
        {"r2vs1.a", SPEC_MODE_TERM, 0, SPEC_FACTOR, "", "r2vs1.a"},
        {"ar3.a", SPEC_MODE_TERM, 0, SPEC_FACTOR, "", "ar3.a"},
        {"a1vs2.a", SPEC_MODE_TERM, 0, SPEC_FACTOR, "", "a1vs2.a"},
        {"1L.a", SPEC_MODE_TERM, 0, SPEC_FACTOR, "", "1L.a"},
        {"1b.a#2.b", SPEC_MODE_TERM, 0, SPEC_INTERACTION, "", "1b.a#2.b"},
        {"1b.a#1b.b", SPEC_MODE_TERM, 0, SPEC_INTERACTION, "", "1b.a#1b.b"},
        {"2.a#c.x", SPEC_MODE_TERM, 0, SPEC_INTERACTION, "", "2.a#c.x"},
        {"c.x#2.a", SPEC_MODE_TERM, 0, SPEC_INTERACTION, "", "2.a#c.x"},
        {"x*y", SPEC_MODE_TERM, 0, SPEC_PRODUCT, "", "x*y"},
        {"2.a*x", SPEC_MODE_TERM, 0, SPEC_PRODUCT, "", "2.a*x"},
        {"M1[school<class]", SPEC_MODE_TERM, 0, SPEC_LATENT, "", "M1[class>school]"},
        {"M1[class>school]", SPEC_MODE_TERM, 0, SPEC_LATENT, "", "M1[class>school]"},
        {"price per unit", SPEC_MODE_TERM, 0, SPEC_PLAIN, "", "price per unit"},
        {"a<b", SPEC_MODE_TERM, 0, SPEC_PLAIN, "", "a<b"},
        // Equations are rewritten too; statistics keep their commas.
        {"cov(x,y):z", SPEC_MODE_ELEMENT, 0, SPEC_PLAIN, "cov(x,y)", "z"},
        {"cov(x,x):z", SPEC_MODE_ELEMENT, 0, SPEC_PLAIN, "var(x)", "z"},
        {"mean(2.a#b)", SPEC_MODE_EQUATION, 0, SPEC_PLAIN, "mean(2.a#b)", ""},
        {"LL.x", SPEC_MODE_EQUATION, 0, SPEC_PLAIN, "L2.x", ""},
        {"_", SPEC_MODE_EQUATION, 0, SPEC_PLAIN, "", ""},
        // Refusals.
        {"2.a#2.a", SPEC_MODE_TERM, 198, 0, "", ""},
        {"c.x@2.a", SPEC_MODE_TERM, 198, 0, "", ""},
        {"x*y#2.z", SPEC_MODE_TERM, 198, 0, "", ""},
        {"L.x y", SPEC_MODE_TERM, 198, 0, "", ""},
        {"abcdefghijabcdefghijabcdefghijabc", SPEC_MODE_TERM, 198, 0, "", ""},
        {"eq1:x:y", SPEC_MODE_ELEMENT, 198, 0, "", ""},
        {"/lnsig:x", SPEC_MODE_ELEMENT, 198, 0, "", ""},
        {"foo.x", SPEC_MODE_TERM, 198, 0, "", ""},
        {"M1[a<b>c]", SPEC_MODE_TERM, 198, 0, "", ""},
        {"M1[a>b", SPEC_MODE_TERM, 198, 0, "", ""},
        {"1.M1[a]", SPEC_MODE_TERM, 198, 0, "", ""},
        {"1bo.a", SPEC_MODE_TERM, 198, 0, "", ""},
        {"1e.a", SPEC_MODE_TERM, 198, 0, "", ""},
        {"c1.a", SPEC_MODE_TERM, 198, 0, "", ""},
        {"1D.a", SPEC_MODE_TERM, 198, 0, "", ""},
        {"r2vs2.a", SPEC_MODE_TERM, 198, 0, "", ""},
        {"a2vs1.a", SPEC_MODE_TERM, 198, 0, "", ""},
        {"2vs1.a", SPEC_MODE_TERM, 198, 0, "", ""},
    };
    for (const Case &c : cases) {
        MatStripeSpec s;
        const int rc = matstripe_parse_spec(c.text, &s, SPEC_VERSION_CURRENT, true, c.mode, true);
        EXPECT_EQ(rc, c.rc) << c.text;
        if (rc != 0 || c.rc != 0) continue;
        EXPECT_EQ(s.eq_name, c.eq) << c.text;
        if (c.mode == SPEC_MODE_EQUATION) continue;
        EXPECT_EQ(s.kind, c.kind) << c.text;
        std::string out;
        EXPECT_EQ(matstripe_spec_text(s, SPEC_PART_TERM, SPEC_STYLE_PLAIN, &out, 200), 0);
        EXPECT_EQ(out, c.term) << c.text;
    }
}

TEST(StripeSpec, MembersAndFlags) {
    MatStripeSpec s;
    ASSERT_EQ(matstripe_parse_spec("1b.a#2.b", &s, SPEC_VERSION_CURRENT, true, SPEC_MODE_TERM, true), 0);
    ASSERT_EQ(s.factors.size(), 2u);
    EXPECT_EQ(s.factors[0].base, 1);
    EXPECT_EQ(s.factors[1].level, 2);
    EXPECT_EQ(s.omitted, 0);
    ASSERT_EQ(matstripe_parse_spec("1b.a#1b.b", &s, SPEC_VERSION_CURRENT, true, SPEC_MODE_TERM, true), 0);
    EXPECT_EQ(s.omitted, 1);
    ASSERT_EQ(matstripe_parse_spec("x*y", &s, SPEC_VERSION_CURRENT, true, SPEC_MODE_TERM, true), 0);
    EXPECT_EQ(s.continuous_first, 1);
    EXPECT_EQ(s.continuous.size(), 2u);
    ASSERT_EQ(matstripe_parse_spec("1.a@2.b", &s, SPEC_VERSION_CURRENT, true, SPEC_MODE_TERM, true), 0);
    EXPECT_EQ(s.has_separators, 1);
    std::string out;
    matstripe_spec_text(s, SPEC_PART_TERM, SPEC_STYLE_PLAIN, &out, 100);
    EXPECT_EQ(out, "1.a@2.b");
    // The base level is written with b, never with o, though it is omitted.
    ASSERT_EQ(matstripe_parse_spec("1b.a", &s, SPEC_VERSION_CURRENT, true, SPEC_MODE_TERM, true), 0);
    s.omitted = 1;
    matstripe_spec_text(s, SPEC_PART_TERM, SPEC_STYLE_PLAIN, &out, 100);
    EXPECT_EQ(out, "1b.a");
}

TEST(StripeSpec, WritesPartsAndStyles) {
    MatStripeSpec s;
    ASSERT_EQ(matstripe_parse_spec("eq1:x", &s, SPEC_VERSION_CURRENT, true, SPEC_MODE_ELEMENT, true), 0);
    MatStripeSpec none;
    ASSERT_EQ(matstripe_parse_spec("x", &none, SPEC_VERSION_CURRENT, true, SPEC_MODE_ELEMENT, true), 0);
    struct Row {
        const MatStripeSpec *spec;
        int part;
        int style;
        const char *want;
    } rows[] = {
        {&s, SPEC_PART_EQ_TERM, SPEC_STYLE_PLAIN, "eq1:x"},
        {&s, SPEC_PART_EQ_TERM, SPEC_STYLE_BRACKETS, "[eq1]x"},
        {&s, SPEC_PART_EQ_TERM, SPEC_STYLE_QUOTES, "`\"\"eq1\":x\"'"},
        {&s, SPEC_PART_EQ, SPEC_STYLE_QUOTES, "\"eq1\""},
        {&s, SPEC_PART_EQ, SPEC_STYLE_PLAIN, "eq1"},
        {&s, SPEC_PART_EQ_TEXT, SPEC_STYLE_PLAIN, "_"},
        {&none, SPEC_PART_FULL, SPEC_STYLE_PLAIN, "_:x"},
        {&none, SPEC_PART_EQ_TERM, SPEC_STYLE_PLAIN, "x"},
        {&none, SPEC_PART_EQ_TERM, SPEC_STYLE_QUOTES, "\"x\""},
        {&none, SPEC_PART_EQ, SPEC_STYLE_BRACKETS, "[_]"},
    };
    for (const Row &r : rows) {
        std::string out;
        EXPECT_EQ(matstripe_spec_text(*r.spec, r.part, r.style, &out, 100), 0);
        EXPECT_EQ(out, r.want) << r.part << "/" << r.style;
    }
    std::string out;
    EXPECT_EQ(matstripe_spec_text(s, SPEC_PART_EQ_TERM, SPEC_STYLE_PLAIN, &out, 4), 1000);
}

TEST(StripeSpec, StatisticKindsAndCanonicalNames) {
    MatStripeSpec s;
    matstripe_parse_spec("x*y", &s, SPEC_VERSION_CURRENT, true, SPEC_MODE_TERM, true);
    EXPECT_EQ(matstripe_statistic_kind(s, false), 3);
    EXPECT_EQ(matstripe_statistic_kind(s, true), 4);
    matstripe_parse_spec("x*x", &s, SPEC_VERSION_CURRENT, true, SPEC_MODE_TERM, true);
    EXPECT_EQ(matstripe_statistic_kind(s, false), 2);
    matstripe_parse_spec("2.a#c.x", &s, SPEC_VERSION_CURRENT, true, SPEC_MODE_TERM, true);
    EXPECT_EQ(matstripe_statistic_kind(s, false), 0);

    std::string t = "LL.x";
    EXPECT_EQ(matstripe_canonical_varname(&t, 100, true), 0);
    EXPECT_EQ(t, "L2.x");
    t = "2.a";
    EXPECT_EQ(matstripe_canonical_varname(&t, 100, true), 101);
    t = "2.a#3.b";
    EXPECT_EQ(matstripe_canonical_varname(&t, 100, true), 101);
    t = "a b";
    EXPECT_EQ(matstripe_canonical_term(&t, 100, true), 198);
}

}  // namespace

#include <random>

#include "engine/matrix/coef_labels.h"

namespace {

// Any text the parser accepts is written in a form that parses back to the
// same text, and no text upsets the writers or the labels.
TEST(StripeSpec, CanonicalFormIsStableOnArbitraryText) {
    std::mt19937 rng(42);
    const std::string alphabet = "ab1.#@|*[]<>():/\"` oceLDSbnvs_x2";
    for (int k = 0; k < 8000; ++k) {
        std::string text;
        const int n = static_cast<int>(rng() % 20);
        for (int i = 0; i < n; ++i) text += alphabet[rng() % alphabet.size()];
        for (int mode = SPEC_MODE_ELEMENT; mode <= SPEC_MODE_TERM; ++mode) {
            MatStripeSpec s;
            if (matstripe_parse_spec(text.c_str(), &s, SPEC_VERSION_CURRENT, true, mode, true) != 0) continue;
            std::string out;
            for (int part = SPEC_PART_EQ; part <= SPEC_PART_FULL; ++part)
                for (int style = SPEC_STYLE_PLAIN; style <= SPEC_STYLE_QUOTES; ++style)
                    matstripe_spec_text(s, part, style, &out, 100);
            std::vector<std::string> lines;
            matstripe_element_labels(s, 1 + static_cast<int>(rng() % 15), rng() % 2, rng() % 2, rng() % 2, &lines);
            if (mode != SPEC_MODE_TERM) continue;
            std::string first, second;
            matstripe_spec_text(s, SPEC_PART_TERM, SPEC_STYLE_PLAIN, &first, 1000);
            MatStripeSpec again;
            ASSERT_EQ(matstripe_parse_spec(first.c_str(), &again, SPEC_VERSION_CURRENT, true, mode, true), 0)
                << text << " -> " << first;
            matstripe_spec_text(again, SPEC_PART_TERM, SPEC_STYLE_PLAIN, &second, 1000);
            ASSERT_EQ(first, second) << text;
        }
    }
}

}  // namespace
