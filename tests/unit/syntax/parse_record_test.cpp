// The common parse entry: clauses, their specifications and failures, the
// option recording, and the saved parse of by groups.
#include "tests/unit/syntax/syntax_fixture.h"

#include "engine/data/pool.h"
#include "engine/expr/expr_program.h"
#include "engine/syntax/label_helpers.h"
#include "engine/syntax/size_text.h"

using syntax_test::SyntaxTest;

class ParseTest : public SyntaxTest {
protected:
    void SetUp() override {
        SyntaxTest::SetUp();
        make_data({"x", "y", "z"}, 10);
    }
    int parse(const std::string &text) {
        out.clear();
        return parse_std_syntax(on(text), &cmd_parse);
    }
};

TEST_F(ParseTest, InRanges) {
    struct Case {
        const char *text;
        int rc;
        int first, last;
        const char *typed;
        const char *output;
    };
    const Case cases[] = {
        {"in 5", 0, 5, 5, "5", ""},
        {"in -1", 0, 10, 10, "-1", ""},
        {"in f/l", 0, 1, 10, "f/l", ""},
        {"in F/L", 0, 1, 10, "F/L", ""},
        {"in 2/-2", 0, 2, 9, "2/-2", ""},
        {"in -5/l", 0, 6, 10, "-5/l", ""},
        {"in 1 / 3", 0, 1, 3, "1 / 3", ""},
        {"in 0", 198, 0, 0, nullptr, "'0' invalid observation number"},
        {"in -0", 198, 0, 0, nullptr, "'-0' invalid observation number"},
        {"in -11", 198, 0, 0, nullptr, "'-11' invalid observation number"},
        {"in x", 198, 0, 0, nullptr, "'x' invalid observation number"},
        {"in 2147483621", 198, 0, 0, nullptr, "'2147483621' invalid observation number"},
        {"in 3/2", 198, 0, 0, nullptr, "observation numbers out of range"},
        {"in l/f", 198, 0, 0, nullptr, "observation numbers out of range"},
        {"in 11", 198, 0, 0, nullptr, "observation numbers out of range"},
        {"in 1 in 2", 198, 0, 0, nullptr, "invalid syntax"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parse(c.text), c.rc);
        EXPECT_EQ(output(), c.output);
        if (c.rc == 0) {
            EXPECT_EQ(cmd_parse.in_first, c.first);
            EXPECT_EQ(cmd_parse.in_last, c.last);
            EXPECT_STREQ(cmd_parse.in_text, c.typed);
            EXPECT_EQ(cmd_parse.has_in, 1);
        }
    }
}

TEST_F(ParseTest, InRangesPastTheData) {
    cmd_parse.in_spec = CLAUSE_SPECIAL;
    ASSERT_EQ(parse("in 1/100"), 0);
    EXPECT_EQ(cmd_parse.in_last, 100);
    EXPECT_EQ(cmd_parse.in_spec, CLAUSE_OPTIONAL);  // 2 becomes 0 after a parse
    cmd_parse.in_spec = CLAUSE_SPECIAL;
    ASSERT_EQ(parse("in l"), 0);
    EXPECT_EQ(cmd_parse.in_first, 2147483620);
    cmd_parse.in_spec = CLAUSE_SPECIAL;
    EXPECT_EQ(parse("in -1"), 198);
    cmd_parse.in_spec = CLAUSE_SPECIAL;
    ASSERT_EQ(parse(""), 0);
    EXPECT_EQ(cmd_parse.in_last, 2147483620);
}

TEST_F(ParseTest, InOnlyOneObservation) {
    dataset_clear(true);
    make_data({"x"}, 1);
    EXPECT_EQ(parse("in l/f"), 0);
}

TEST_F(ParseTest, ClauseRefusalsAndRequirements) {
    struct Case {
        const char *text;
        void (*spec)(ParseRecord &);
        int rc;
        const char *output;
    };
    const Case cases[] = {
        {"in 1", [](ParseRecord &r) { r.in_spec = CLAUSE_NOT_ALLOWED; }, 101, "in range not allowed"},
        {"if x", [](ParseRecord &r) { r.if_spec = CLAUSE_NOT_ALLOWED; }, 101, "if not allowed"},
        {"using f", [](ParseRecord &) {}, 101, "using not allowed"},
        {"= x", [](ParseRecord &) {}, 101, "=exp not allowed"},
        {"[w=x]", [](ParseRecord &) {}, 101, "weights not allowed"},
        {", a", [](ParseRecord &) {}, 101, "options not allowed"},
        {"", [](ParseRecord &r) { r.in_spec = CLAUSE_REQUIRED; }, 100, "in range required"},
        {"", [](ParseRecord &r) { r.need_any = 1; }, 100, "varlist, if exp, or in range required"},
        {"", [](ParseRecord &r) { r.using_spec = CLAUSE_REQUIRED; }, 100, "using required"},
        {"", [](ParseRecord &r) { r.exp_spec = CLAUSE_REQUIRED; }, 100, "=exp required"},
        {"x in 1 foo", [](ParseRecord &) {}, 198, "invalid 'foo'"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        parse_record_reset_specs(&cmd_parse);
        c.spec(cmd_parse);
        EXPECT_EQ(parse(c.text), c.rc);
        EXPECT_EQ(output(), c.output);
        EXPECT_EQ(out_class, OUT_ERROR);
    }
}

TEST_F(ParseTest, NeedAnyIsMetByAnyOfTheThree) {
    cmd_parse.need_any = 1;
    EXPECT_EQ(parse("x"), 0);
    EXPECT_EQ(parse("in 1"), 0);
    cmd_parse.if_spec = CLAUSE_LOCATE_ONLY;
    EXPECT_EQ(parse("if x"), 0);
}

TEST_F(ParseTest, RestAllowedLeavesTheUnknownToken) {
    cmd_parse.rest_allowed = 1;
    ASSERT_EQ(parse("x y in 2 foo bar"), 0);
    EXPECT_STREQ(tok.token, "foo");
    cmd_parse.if_spec = CLAUSE_LOCATE_ONLY;
    ASSERT_EQ(parse("x if y if z"), 0);
    EXPECT_STREQ(tok.token, "if");
    cmd_parse.rest_allowed = 0;
    EXPECT_EQ(parse("x if y if z"), 198);
}

TEST_F(ParseTest, IfConditionIsLocated) {
    cmd_parse.if_spec = CLAUSE_LOCATE_ONLY;
    ASSERT_EQ(parse("x if y > 2 & (z==1) in 3"), 0);
    EXPECT_EQ(cmd_parse.has_if, 1);
    EXPECT_EQ(cmd_parse.ifpgm->is_if, 1);
    EXPECT_EQ(std::string(cmd_parse.ifpgm->text_begin, cmd_parse.ifpgm->text_end), "y > 2 & (z==1)");
    EXPECT_EQ(cmd_parse.in_first, 3);
    EXPECT_EQ(cmd_parse.ifpgm->last_code, -1);  // nothing compiled
}

TEST_F(ParseTest, IfConditionCompiles) {
    ASSERT_EQ(parse("if y > 2"), 0);
    EXPECT_EQ(cmd_parse.has_if, 1);
    EXPECT_EQ(parse("if y >"), 198);  // nothing after the operator
    EXPECT_EQ(output(), "invalid syntax");
    EXPECT_EQ(parse("if (y"), 132);
    EXPECT_EQ(output(), "too few ')' or ']'");
}

TEST_F(ParseTest, UsingClause) {
    cmd_parse.using_spec = CLAUSE_OPTIONAL;
    cmd_parse.options_spec = CLAUSE_OPTIONAL;
    ASSERT_EQ(parse("using /tmp/my.file.dta"), 0);
    EXPECT_STREQ(cmd_parse.using_name, "/tmp/my.file.dta");
    ASSERT_EQ(parse("x using \"a file.dta\", opt"), 0);
    EXPECT_STREQ(cmd_parse.using_name, "a file.dta");
    EXPECT_EQ(parse("using a using b"), 198);
    EXPECT_EQ(parse("using"), 198);
    EXPECT_EQ(output(), "invalid file specification");
    cmd_parse.using_spec = CLAUSE_SPECIAL;
    ASSERT_EQ(parse("using"), 0);
    EXPECT_STREQ(cmd_parse.using_name, " ");
    EXPECT_EQ(cmd_parse.using_spec, CLAUSE_REQUIRED);
    cmd_parse.using_spec = CLAUSE_SPECIAL;
    cmd_parse.options_spec = CLAUSE_OPTIONAL;
    ASSERT_EQ(parse("using , clear"), 0);
    EXPECT_STREQ(cmd_parse.using_name, " ");
    EXPECT_EQ(cmd_parse.noptions, 1);
}

TEST_F(ParseTest, WeightClause) {
    cmd_parse.weight_spec = CLAUSE_OPTIONAL;
    ASSERT_EQ(parse("x []"), 0);
    EXPECT_EQ(cmd_parse.has_weight, 0);
    cmd_parse.weight_mask = WEIGHT_AW;
    EXPECT_EQ(parse("x [fw=y]"), 101);
    EXPECT_EQ(output(), "fweights not allowed");
    EXPECT_EQ(parse("x [zz=y]"), 198);
    EXPECT_EQ(output(), "zz unknown weight type");
    EXPECT_EQ(parse("x [aw y]"), 198);
    ASSERT_EQ(parse("x [cell=y]"), 0);
    EXPECT_EQ(cmd_parse.weight_kind, WEIGHT_AW);
}

TEST_F(ParseTest, WeightKinds) {
    struct Case {
        const char *word;
        int rc;
        WeightType kind;
    };
    const Case cases[] = {
        {"w", 0, 0},          {"weight", 0, 0},       {"fw", -1, WEIGHT_FW}, {"fweight", -1, WEIGHT_FW},
        {"aw", -1, WEIGHT_AW}, {"cell", -1, WEIGHT_AW}, {"cellsize", -1, WEIGHT_AW},
        {"freq", -1, WEIGHT_FW}, {"pw", -1, WEIGHT_PW}, {"iw", -1, WEIGHT_IW},
        {"f", 198, 0},         {"cel", 198, 0},
    };
    cmd_parse.weight_mask = WEIGHT_AW | WEIGHT_FW | WEIGHT_PW | WEIGHT_IW;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.word);
        cmd_parse.weight_kind = 99;
        tok_get(on(c.word), tok_delims);
        EXPECT_EQ(parse_weight_type(&tok, &cmd_parse), c.rc);
        if (c.rc <= 0) {
            EXPECT_EQ(cmd_parse.weight_kind, c.kind);
        }
    }
    cmd_parse.weight_mask = WEIGHT_AW;
    out.clear();
    tok_get(on("iw"), tok_delims);
    EXPECT_EQ(parse_weight_type(&tok, &cmd_parse), 101);
    EXPECT_EQ(output(), "iweights not allowed");
}

TEST_F(ParseTest, ExpClauseCompiles) {
    cmd_parse.exp_spec = CLAUSE_OPTIONAL;
    ASSERT_EQ(parse("= y + 1"), 0);
    EXPECT_EQ(cmd_parse.has_weight, 1);
    EXPECT_EQ(cmd_parse.old_weight, 0);
}

TEST_F(ParseTest, OptionsAreRecordedAsPointers) {
    cmd_parse.options_spec = CLAUSE_OPTIONAL;
    cmd_parse.if_spec = CLAUSE_LOCATE_ONLY;
    ASSERT_EQ(parse("x, a(1 (2)) b c(\"x)\" )"), 0);
    ASSERT_EQ(cmd_parse.noptions, 3);
    EXPECT_EQ(std::string(cmd_parse.options[0]).substr(0, 2), "a(");
    EXPECT_EQ(std::string(cmd_parse.options[1]).substr(0, 1), "b");
    EXPECT_EQ(std::string(cmd_parse.options[2]).substr(0, 2), "c(");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(cmd_parse.option_marks[i], 0);

    ASSERT_EQ(parse("x, a , if y"), 0);
    EXPECT_EQ(cmd_parse.noptions, 1);
    EXPECT_EQ(cmd_parse.has_if, 1);

    EXPECT_EQ(parse("x, a("), 100);
    EXPECT_EQ(output(), ") required");
    EXPECT_EQ(parse("x, a(\"b)"), 198);
    EXPECT_EQ(output(), "unmatched quote");

    std::string many = "x,";
    for (int i = 0; i < 70; ++i) many += " o" + std::to_string(i);
    EXPECT_EQ(parse(many), 0);
    EXPECT_EQ(cmd_parse.noptions, 70);
    EXPECT_EQ(parse(many + " o70"), 1003);
    EXPECT_EQ(output(), "too many options");
}

TEST_F(ParseTest, ReducedParseOfByobs) {
    cmd_parse.if_spec = CLAUSE_LOCATE_ONLY;
    cmd_parse.options_spec = CLAUSE_OPTIONAL;
    ASSERT_EQ(parse_if_in_options(on("if y in 2/3, a"), &cmd_parse), 0);
    EXPECT_EQ(cmd_parse.has_if, 1);
    EXPECT_EQ(cmd_parse.in_first, 2);
    EXPECT_EQ(cmd_parse.noptions, 1);
    EXPECT_EQ(parse_if_in_options(on("x in 2"), &cmd_parse), 198);
}

TEST_F(ParseTest, ByGroupsReuseTheFirstParse) {
    cmd_parse.by_spec = CLAUSE_OPTIONAL;
    cmd_parse.options_spec = CLAUSE_OPTIONAL;
    by_state = 1;
    by_last_group = 0;
    cmd_parse.in_first = 1;
    cmd_parse.in_last = 4;
    ASSERT_EQ(parse("z x, opt"), 0);
    EXPECT_EQ(cmd_parse.in_last, 4);  // the group's range stays
    EXPECT_NE(pool_find("symbol", POOL_VARLIST), nullptr);

    by_state = 2;
    cmd_parse.nvars = 0;
    cmd_parse.noptions = 0;
    ASSERT_EQ(parse("y in 1"), 0);  // not read again
    EXPECT_EQ(names_of(cmd_parse), "z x");
    EXPECT_EQ(cmd_parse.noptions, 1);
    EXPECT_EQ(cmd_parse.has_varlist, 1);
    EXPECT_NE(pool_find("symbol", POOL_VARLIST), nullptr);

    by_last_group = 1;
    ASSERT_EQ(parse("y"), 0);
    EXPECT_EQ(names_of(cmd_parse), "z x");
    EXPECT_EQ(pool_find("symbol", POOL_VARLIST), nullptr);

    by_state = 1;
    EXPECT_EQ(parse("x in 1"), 190);
    EXPECT_EQ(output(), "'in' may not be combined with 'by'");
    cmd_parse.by_spec = CLAUSE_NOT_ALLOWED;
    EXPECT_EQ(parse("x"), 190);
    EXPECT_EQ(output(), "request may not be combined with by");
    by_state = 0;
}

TEST_F(ParseTest, CommandOwnedRecords) {
    ParseRecord rec;
    ASSERT_EQ(parse_record_init(&rec), 0);
    EXPECT_EQ(rec.varlist_spec, CLAUSE_OPTIONAL);
    EXPECT_EQ(rec.weight_spec, CLAUSE_NOT_ALLOWED);
    EXPECT_EQ(rec.plain_compile, 1);
    ASSERT_EQ(parse_std_syntax(on("y-z"), &rec), 0);
    EXPECT_EQ(names_of(rec), "y z");
    EXPECT_EQ(parse_record_add_name(&rec, "alpha"), 0);
    EXPECT_EQ(parse_record_add_name(&rec, "beta"), 0);
    EXPECT_EQ(parse_record_add_name(&rec, "gamma"), 0);
    EXPECT_EQ(parse_record_add_name(&rec, "delta"), 0);  // grows past K names
    EXPECT_EQ(rec.name_count, 4);
    EXPECT_STREQ(rec.name_list + 3 * PARSE_NAME_SIZE, "delta");
    EXPECT_EQ(parse_record_add_name(&rec, "1bad"), 198);
    parse_record_free(&rec);
    EXPECT_EQ(rec.vl_vr, nullptr);
}

TEST_F(ParseTest, InsertEquals) {
    for (const char *text : {"x 2", "x = 2", "x", "x , y"}) {
        tok_get(on(text), tok_delims);
        tok_insert_equals(&tok);
        std::string next = tok_get(&tok, tok_delims);
        std::string expect = std::string(text) == "x" ? "" : std::string(text) == "x , y" ? "," : "=";
        EXPECT_EQ(next, expect) << text;
    }
}

TEST_F(ParseTest, ClearOption) {
    opt_clear_data(on("using f, a(clear)"));
    EXPECT_EQ(cur_K, 3);
    opt_clear_data(on("using f, clear"));
    EXPECT_EQ(cur_K, 0);
    EXPECT_STREQ(tok_get(&tok, tok_delims), "using");
}

TEST(ParseHelpers, NoObservationCodesUnderBy) {
    by_state = 0;
    EXPECT_EQ(by_ignore_noobs_rc(2000), 2000);
    EXPECT_EQ(by_ignore_noobs_rc(-5), 2000);
    by_state = 1;
    EXPECT_EQ(by_ignore_noobs_rc(2000), 0);
    EXPECT_EQ(by_ignore_noobs_rc(2001), 0);
    EXPECT_EQ(by_ignore_noobs_rc(198), 198);
    by_state = 0;
}

TEST(ParseHelpers, VarlistEnds) {
    for (const char *w : {"", "with", "using", "if", "in", "%", "=", ","}) EXPECT_EQ(is_varlist_end(w), 1) << w;
    for (const char *w : {"iff", "x", "[", "[fw"}) EXPECT_EQ(is_varlist_end(w), 0) << w;
    EXPECT_EQ(is_varlist_end_bracket("[fw"), 1);
}

TEST(ParseHelpers, SizesAndUrls) {
    char buf[12];
    struct S {
        unsigned n;
        const char *text;
    };
    for (const S &s : {S{0, "0"}, S{1000, "1000"}, S{1024, "1k"}, S{3u << 20, "3m"},
                       S{1u << 30, "1g"}, S{1025, "1025"}})
        EXPECT_STREQ(fmt_size_kmg(buf, s.n), s.text);
    EXPECT_EQ(is_url("http://x"), 1);
    EXPECT_EQ(is_url("my-site2://x"), 1);
    EXPECT_EQ(is_url("://x"), 0);
    EXPECT_EQ(is_url("c:/x"), 0);
    EXPECT_EQ(is_url(nullptr), 0);
}

TEST(ParseHelpers, ValuesThatMayBeLabelled) {
    syntax_test::engine_ready();
    output_capture::Capture out;
    EXPECT_EQ(vlab_value_check(1, true), 0);
    EXPECT_EQ(vlab_value_check(-2147483647, true), 0);
    EXPECT_EQ(vlab_value_check(MissingValue::of_double(1), true), 0);  // .a
    EXPECT_EQ(out.text(), "");
    EXPECT_EQ(vlab_value_check(1.5, true), 198);
    EXPECT_EQ(out.text(), "may not label 1.5");
    EXPECT_EQ(vlab_value_check(system_missing, false), 198);
    EXPECT_EQ(vlab_value_check(2147483621.0, false), 198);
}

// The operator pair of every entry holds a pointer and a variable number;
// the last entry of a full-size table must be writable (AddressSanitizer
// catches a table sized for 4-byte pointers).
TEST_F(ParseTest, OperatorPairsFitTheWholeTable) {
    ParseRecord rec;
    ASSERT_EQ(parse_record_init(&rec), 0);
    const int last = rec.vl_capacity - 1;
    ASSERT_GE(last, maxvar);
    rec.vl_vr[last] = 1;
    TsOp op{};
    op.lag = 1;
    EXPECT_EQ(parse_add_tsop(&rec, &op, last), 0);
    EXPECT_EQ(rec.vl_rcp[last].var, 1);
    EXPECT_EQ(rec.vl_rcp[last].op, &rec.tsops[0]);
    parse_record_free(&rec);
    const int cmd_last = cmd_parse.vl_capacity - 1;
    cmd_parse.vl_vr[cmd_last] = 2;
    EXPECT_EQ(parse_add_tsop(&cmd_parse, &op, cmd_last), 0);
    EXPECT_EQ(cmd_parse.vl_rcp[cmd_last].var, 2);
    cmd_parse.ntsops = 0;
}
