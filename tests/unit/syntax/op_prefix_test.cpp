// Operator prefixes of varlist elements: time-series letters and
// factor-variable operators, where the tokenizer is left, and the refusals.
#include <cstring>
#include <string>

#include "engine/syntax/level_table.h"
#include "engine/syntax/op_prefix.h"
#include "engine/syntax/tsop.h"
#include "tests/unit/syntax/syntax_fixture.h"

namespace {

using syntax_test::SyntaxTest;

class OpPrefix : public SyntaxTest {
protected:
    FvOpSpec spec{};
    char letters[FV_TS_LETTERS_SIZE];

    int parse(const std::string &text, bool term_mode, bool coding_ok = false) {
        spec = FvOpSpec{};
        Tokenizer *t = on(text);
        tok_get(t, tok_delims);
        return parse_op_prefix(t, letters, &spec, term_mode, coding_ok, false, false);
    }
    std::string rest() { return tok_rest(&tok); }
};

struct Case {
    const char *text;
    bool term_mode;
    const char *letters;
    const char *rest;
    uint8_t has_i, has_b, has_o;
    int32_t kind, level;
};

TEST_F(OpPrefix, AcceptedPrefixes) {
    const Case cases[] = {
        {"L2D.gdp", true, "L2D", "gdp", 0, 0, 0, 0, 0},
        {"l.d.gdp", true, "ld", "gdp", 0, 0, 0, 0, 0},
        {"price", true, "", "price", 0, 0, 0, 0, 0},
        {"i.x", true, "", "x", 1, 0, 0, 0, 0},
        {"3b.x", false, "", "x", 1, 1, 0, FV_LEVEL_NUMBER, 3},
        {"ibn.x", true, "", "x", 1, 1, 0, FV_LEVEL_NOBASE, 0},
        {"ibn.x", false, "", "x", 1, 0, 0, FV_LEVEL_NOBASE, 0},
        {"ib(freq).x", true, "", "x", 1, 1, 0, FV_LEVEL_FREQUENT, 0},
        {"ib(frequent).x", true, "", "x", 1, 1, 0, FV_LEVEL_FREQUENT, 0},
        {"ib(#2).x", true, "", "x", 1, 1, 0, FV_LEVEL_NTH, 0},
        {"L(1/3).x", true, "L(1/3)", "x", 0, 0, 0, 0, 0},
        {"L(x y)", true, "L", "(x y)", 0, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_EQ(parse(c.text, c.term_mode), 0);
        EXPECT_STREQ(letters, c.letters);
        EXPECT_EQ(rest(), c.rest);
        EXPECT_EQ(spec.has_i, c.has_i);
        EXPECT_EQ(spec.has_b, c.has_b);
        EXPECT_EQ(spec.has_o, c.has_o);
        EXPECT_EQ(spec.level_spec.kind, c.kind);
        if (c.kind == FV_LEVEL_NUMBER) {
            EXPECT_EQ(spec.level_spec.level, c.level);
        }
    }
}

TEST_F(OpPrefix, LevelListsInTermMode) {
    ASSERT_EQ(parse("i(3 1/2).x", true), 0);
    ASSERT_EQ(spec.levels.count, 3);
    EXPECT_EQ(spec.levels.levels[0], 1);
    EXPECT_EQ(spec.levels.levels[2], 3);
    EXPECT_EQ(rest(), "x");

    ASSERT_EQ(parse("o(2 4).x", true), 0);
    EXPECT_EQ(spec.has_i, 1);
    ASSERT_EQ(spec.levels.count, 2);
    EXPECT_EQ(spec.levels.flags[0], 1);
    EXPECT_EQ(spec.levels.flags[1], 1);

    // b with one named level makes it the base.
    ASSERT_EQ(parse("b2.x", true), 0);
    EXPECT_EQ(spec.level_spec.kind, FV_LEVEL_NUMBER);
    EXPECT_EQ(spec.level_spec.level, 2);
}

TEST_F(OpPrefix, Refusals) {
    EXPECT_EQ(parse("ar.x", true, false), 198);
    EXPECT_NE(output().find("coding operators not allowed"), std::string::npos);
    EXPECT_EQ(parse("aw.x", true, true), 198);
    EXPECT_EQ(parse("ar.x", true, true), 0);
    EXPECT_EQ(spec.contrast, CONTRAST_AR);

    EXPECT_EQ(parse("iD.x", true), 198);
    EXPECT_NE(output().find("the 'D' operator is not allowed on factor variables"),
              std::string::npos);
    EXPECT_EQ(parse("2b3.x", false), 198);  // conflicting levels
    EXPECT_NE(output().find("multiple conflicting factor levels specified"), std::string::npos);
    EXPECT_EQ(parse("ci.x", true), 198);
    EXPECT_EQ(parse("b.x", false), 198);    // base without indicator
    EXPECT_EQ(parse("i(-1).x", true), 198);
    EXPECT_NE(output().find("i(-1).x\nnumlist in operator invalid"), std::string::npos);
    // A parenthesis that holds no level list ends the scan: no prefix.
    EXPECT_EQ(parse("i(a b).x", true), 0);
    EXPECT_EQ(rest(), "i(a b).x");
}

TEST(LevelTableMerge, UnionFlagsAndCapacity) {
    int32_t al[] = {1, 3, 5};
    uint8_t af[] = {0, 1, 0};
    int32_t bl[] = {2, 3};
    uint8_t bf[] = {1, 0};
    int32_t ol[5];
    uint8_t of[5];
    LevelTable a{3, al, af, nullptr};
    LevelTable b{2, bl, bf, nullptr};
    LevelTable out{0, ol, of, nullptr};
    int flagged = 0;
    ASSERT_EQ(level_table_merge(&out, &a, &b, 5, 0, &flagged), 0);
    ASSERT_EQ(out.count, 4);
    EXPECT_EQ(ol[1], 2);
    EXPECT_EQ(flagged, 2);
    ASSERT_EQ(level_table_merge(&out, &a, &b, 5, LEVEL_MERGE_A_ONLY_DROPPED, &flagged), 0);
    EXPECT_EQ(out.count, 2);
    EXPECT_EQ(level_table_merge(&out, &a, &b, 3, 0, &flagged), 123);
}

TEST(TsopNormalize, CanonicalForm) {
    char text[FV_TS_LETTERS_SIZE] = "LL";
    ASSERT_EQ(tsop_normalize(text, true), 0);
    EXPECT_STREQ(text, "L2.");
    char bad[FV_TS_LETTERS_SIZE] = "Q";
    EXPECT_NE(tsop_normalize(bad, true), 0);
}

}  // namespace
