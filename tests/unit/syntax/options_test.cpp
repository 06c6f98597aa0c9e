// The option readers on options recorded by the standard parse, and the
// leftover report.
#include "tests/unit/syntax/syntax_fixture.h"

#include <cmath>

#include "engine/interp/options.h"

using syntax_test::SyntaxTest;

class OptionsTest : public SyntaxTest {
protected:
    void SetUp() override {
        SyntaxTest::SetUp();
        make_data({"a", "b", "c"}, 3);
        cmd_parse.options_spec = CLAUSE_OPTIONAL;
    }
    // Parses ", options" and clears the output.
    void options(const std::string &text) {
        ASSERT_EQ(parse_std_syntax(on(", " + text), &cmd_parse), 0) << text;
        out.clear();
    }
    std::string leftover() {
        out.clear();
        int rc = opt_check_leftover(&tok, &cmd_parse);
        std::string text = output();
        return rc == 0 ? std::string("ok") : text;
    }
};

TEST_F(OptionsTest, Switches) {
    struct Case {
        const char *text;
        int result;
        const char *leftover;
    };
    const Case cases[] = {
        {"detail", 1, "ok"},
        {"d", 1, "ok"},
        {"nodetail", 0, "ok"},
        {"nod", 0, "ok"},
        {"no", 7, "option no not allowed"},
        {"detail(1)", 7, "option detail() incorrectly specified"},
        {"detail detail", 1, "option detail not allowed"},
        {"DETAIL", 7, "option DETAIL not allowed"},
        {"", 7, "ok"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        options(c.text);
        EXPECT_EQ(opt_switch(&tok, &cmd_parse, "detail", 1, 7), c.result);
        EXPECT_EQ(leftover(), c.leftover);
    }
    options("DETAIL");
    EXPECT_EQ(opt_switch_nocase(&tok, "detail", 1, 7), 1);
    EXPECT_EQ(opt_last_index, 1);
}

TEST_F(OptionsTest, Integers) {
    struct Case {
        const char *text;
        bool long_form;
        int result;
        const char *leftover;
    };
    const Case cases[] = {
        {"n(3)", false, 3, "ok"},
        {"n(-2147483648)", false, -2147483648, "ok"},
        {"n(3.5)", false, 9, "option n() incorrectly specified"},
        {"n(2147483648)", false, 9, "option n() incorrectly specified"},
        {"n(.)", false, 9, "option n() incorrectly specified"},
        {"n(1,2)", false, 9, "option n() incorrectly specified"},
        {"n", false, 9, "option n incorrectly specified"},
        {"n(1) n(2)", false, 1, "option n() not allowed"},
        {"n(2147483620)", true, 2147483620, "ok"},
        {"n(2147483621)", true, 9, "option n() incorrectly specified"},
        {"n(-2147483648)", true, 9, "option n() incorrectly specified"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        options(c.text);
        int r = c.long_form ? opt_long(&tok, &cmd_parse, "n", 1, 9) : opt_int(&tok, &cmd_parse, "n", 1, 9);
        EXPECT_EQ(r, c.result);
        EXPECT_EQ(leftover(), c.leftover);
    }
}

TEST_F(OptionsTest, Numbers) {
    double v[3] = {0, 0, 0};
    options("v(1,2,3)");
    EXPECT_EQ(opt_numbers(&tok, &cmd_parse, "v", 1, v, 2, true), 0);
    options("v(1 2)");
    EXPECT_EQ(opt_numbers(&tok, &cmd_parse, "v", 1, v, 2, true), 0);
    EXPECT_EQ(leftover(), "option v() incorrectly specified");
    options("v(1.5, .a)");
    EXPECT_EQ(opt_numbers(&tok, &cmd_parse, "v", 1, v, 2, true), 2);
    EXPECT_EQ(v[0], 1.5);
    EXPECT_EQ(v[1], MissingValue::of_double(1));
    EXPECT_EQ(leftover(), "ok");
    options("V(4)");
    EXPECT_EQ(opt_numbers(&tok, &cmd_parse, "v", 1, v, 2, false), 1);
}

TEST_F(OptionsTest, Numlists) {
    double v[10];
    options("l(1/3)");
    ASSERT_EQ(opt_numlist(&tok, &cmd_parse, "lags", 1, v, 10, false), 3);
    EXPECT_EQ(v[2], 3);
    EXPECT_EQ(leftover(), "ok");
    options("l(1/20)");
    EXPECT_EQ(opt_numlist(&tok, &cmd_parse, "lags", 1, v, 10, false), 0);
    EXPECT_EQ(output(), "invalid numlist has too many elements");
    EXPECT_EQ(leftover(), "option l() incorrectly specified");
    options("l(1 .)");
    EXPECT_EQ(opt_numlist(&tok, &cmd_parse, "lags", 1, v, 10, true), 2);
}

TEST_F(OptionsTest, Varlists) {
    int32_t vars[3];
    options("v(a-c)");
    ASSERT_EQ(opt_varlist(&tok, &cmd_parse, "v", 1, vars, 3), 3);
    EXPECT_EQ(vars[2], 3);
    options("v(a b c a)");
    EXPECT_EQ(opt_varlist(&tok, &cmd_parse, "v", 1, vars, 3), 0);
    EXPECT_EQ(output(), "too many variables specified");
    options("v(nosuch)");
    EXPECT_EQ(opt_varlist(&tok, &cmd_parse, "v", 1, vars, 3), 0);
    EXPECT_EQ(output(), "variable nosuch not found");
    options("v(L.a)");
    EXPECT_EQ(opt_varlist(&tok, &cmd_parse, "v", 1, vars, 3), 0);
    EXPECT_EQ(output(), "factor variables and time-series operators not allowed");
    options("v(a if)");
    EXPECT_EQ(opt_varlist(&tok, &cmd_parse, "v", 1, vars, 3), 0);
    EXPECT_EQ(output(), "if is invalid variable name");
}

TEST_F(OptionsTest, TextAndWords) {
    char buf[16];
    options("t( a (b) \"c)\" )");
    opt_text(&tok, &cmd_parse, "title", 1, buf, sizeof buf);
    EXPECT_STREQ(buf, " a (b) \"c)\" ");
    options("t(0123456789012345)");
    opt_text(&tok, &cmd_parse, "title", 1, buf, sizeof buf);
    EXPECT_STREQ(buf, "");
    EXPECT_EQ(leftover(), "option t() incorrectly specified");

    struct Case {
        const char *text;
        int maxwords;
        const char *words;
    };
    const Case cases[] = {
        {"w(\"a b\" c)", 5, "a b c"},
        {"w(  x   y )", 5, "x y"},
        {"w(`\"q \"r\"\"' s)", 5, "q \"r\" s"},
        {"w(x y)", 1, ""},
        {"w(abcdefgh ijklmno)", 5, ""},  // 16 characters do not fit
        {"w()", 5, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        options(c.text);
        opt_words(&tok, &cmd_parse, "words", 1, buf, sizeof buf, c.maxwords);
        EXPECT_STREQ(buf, c.words);
    }
}

TEST_F(OptionsTest, SavingAndUsing) {
    char path[TOK_FILENAME_MAX + 1];
    struct Case {
        const char *text;
        bool saving;
        int result;
        const char *path;
        const char *leftover;
    };
    const Case cases[] = {
        {"saving(f.gph)", true, 1, "f.gph", "ok"},
        {"saving(\"my f.gph\", replace)", true, 2, "my f.gph", "ok"},
        {"sav(f, rep)", true, 0, "f", "option sav() incorrectly specified"},
        {"saving(f, replace x)", true, 0, "f", "option saving() incorrectly specified"},
        {"using(/a/b.c)", false, 1, "/a/b.c", "ok"},
        {"using(a, replace)", false, 0, "a", "option using() incorrectly specified"},
        {"saving()", true, 0, "", "option saving() incorrectly specified"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        options(c.text);
        EXPECT_EQ(opt_saving(&tok, &cmd_parse, 3, path, c.saving), c.result);
        EXPECT_STREQ(path, c.path);
        EXPECT_EQ(leftover(), c.leftover);
    }
}

TEST_F(OptionsTest, ConfidenceLevels) {
    options("level(90)");
    EXPECT_EQ(opt_level(&tok, &cmd_parse, 1), 0);
    EXPECT_EQ(level_in_force, 90);
    options("");
    EXPECT_EQ(opt_level(&tok, &cmd_parse, 1), 0);
    EXPECT_EQ(level_in_force, level_default);
    options("l(5)");
    EXPECT_EQ(opt_level(&tok, &cmd_parse, 1), 198);
    EXPECT_EQ(level_in_force, level_default);
    options("cl(99.5)");
    EXPECT_EQ(opt_clevel(&tok, &cmd_parse, 2), 0);
    EXPECT_EQ(clevel_in_force, 99.5);
    clevel_in_force = clevel_default;
}

TEST_F(OptionsTest, LeftoverReportsTheFirstUnread) {
    options("zap(1) a");
    EXPECT_EQ(opt_check_leftover(&tok, &cmd_parse), 198);
    EXPECT_EQ(output(), "option zap() not allowed");
    EXPECT_EQ(out_class, OUT_ERROR);
    options("a zap");
    opt_switch(&tok, &cmd_parse, "a", 1, 0);
    EXPECT_EQ(leftover(), "option zap not allowed");
    opt_clear_marks(&cmd_parse);
    EXPECT_EQ(leftover(), "option a not allowed");
}

TEST_F(OptionsTest, RejectedValueMarkedThroughLastIndex) {
    options("a n(5)");
    EXPECT_EQ(opt_int(&tok, &cmd_parse, "n", 1, 0), 5);
    EXPECT_EQ(opt_last_index, 2);
    cmd_parse.option_marks[opt_last_index - 1] = OPT_RECOGNISED;
    opt_switch(&tok, &cmd_parse, "a", 1, 0);
    EXPECT_EQ(leftover(), "option n() incorrectly specified");
    EXPECT_EQ(opt_switch(&tok, &cmd_parse, "zzz", 1, 0), 0);
    EXPECT_EQ(opt_last_index, 0);
}

TEST_F(OptionsTest, RangeChecks) {
    EXPECT_EQ(check_range_int("k", 3, 1, 5), 0);
    EXPECT_EQ(check_range_int("k", 9, 1, 5), 198);
    EXPECT_EQ(output(), "k must be between 1 and 5");
    out.clear();
    EXPECT_EQ(check_range_real("p", NAN, 0, 1), 0);
    EXPECT_EQ(check_range_real("p", 0.5, 0, NAN), 0);
    EXPECT_EQ(check_range_real("p", 2, 0, 1), 198);
    EXPECT_EQ(output(), "p must be between 0.000 and 1.000");
    out.clear();
    EXPECT_EQ(check_obs_number("first", 0, 1, 5000), 198);
    std::string text = output();
    EXPECT_NE(text.find("option first(), observation number out of range"), std::string::npos) << text;
    EXPECT_NE(text.find("Observation number must be between 1 and 5,000."), std::string::npos) << text;
    EXPECT_NE(text.find("(Observation numbers are"), std::string::npos) << text;
    EXPECT_NE(text.find("without commas.)"), std::string::npos) << text;
    out.clear();
    EXPECT_EQ(check_obs_number(nullptr, 9, 1, 5), 198);
    EXPECT_EQ(output().find("commas"), std::string::npos);
}

TEST_F(OptionsTest, OldStyleWeightScale) {
    cmd_parse.weight_kind = 0;
    cmd_parse.has_weight = 0;
    options("");
    EXPECT_EQ(opt_scale(&tok, &cmd_parse, WEIGHT_FW, 1), 0);
    EXPECT_EQ(cmd_parse.weight_kind, WEIGHT_FW);
    cmd_parse.weight_kind = 0;
    EXPECT_EQ(opt_scale(&tok, &cmd_parse, WEIGHT_AW, 1), 1);
    EXPECT_EQ(output(), "");  // no weight given: no note
}
