// Varlist expansion through the standard record: abbreviations, wildcards,
// ranges, groups, new-variable lists, and their failures.
#include "tests/unit/syntax/syntax_fixture.h"

#include "engine/data/storage_type.h"
#include "engine/syntax/tsop.h"
#include "engine/syntax/varlist.h"

using syntax_test::SyntaxTest;

namespace {

const std::vector<std::string> kVars = {"a",      "b",      "c",   "price", "prices", "income",
                                        "incest", "mpg",    "(e)", "x1",    "x2",     "x10",
                                        "zz"};
const char *kAllButMarker = "a b c price prices income incest mpg x1 x2 x10 zz";

struct Case {
    const char *text;
    int rc;
    const char *names;   // the list after the parse (also after a failure)
    const char *output;  // the whole output, "" for none
};

}  // namespace

class VarlistTest : public SyntaxTest {
protected:
    void check(const Case &c) {
        SCOPED_TRACE(c.text);
        out.clear();
        EXPECT_EQ(varlist_parse(on(c.text), &cmd_parse), c.rc);
        EXPECT_EQ(names_of(cmd_parse), c.names);
        EXPECT_EQ(output(), c.output);
    }
};

TEST_F(VarlistTest, ExistingVariables) {
    make_data(kVars);
    const Case cases[] = {
        {"", 0, kAllButMarker, ""},
        {"a c", 0, "a c", ""},
        {"a a b", 0, "a a b", ""},
        {"price", 0, "price", ""},  // exact name wins over the abbreviation
        {"mp", 0, "mpg", ""},
        {"pri", 111, "", "pri ambiguous abbreviation"},
        {"inc", 111, "", "inc ambiguous abbreviation"},
        {"nosuch", 111, "", "variable nosuch not found"},
        {"_all", 0, kAllButMarker, ""},
        {"x*", 0, "x1 x2 x10", ""},
        {"x?", 0, "x1 x2", ""},
        {"*e", 0, "price income", ""},
        {"*", 0, kAllButMarker, ""},
        {"z~", 0, "zz", ""},
        {"x~", 111, "x1", "x~ ambiguous abbreviation"},
        {"q*", 111, "", "variable q* not found"},
        {"x~*", 198, "", "x~*:  may not combine ~ and *-or-? notation"},
        {"c-prices", 0, "c price prices", ""},
        {"a-a", 0, "a", ""},
        {"mpg-x1", 0, "mpg x1", ""},  // the range skips "(e)"
        {"prices-c", 111, "prices", "variables out of order"},
        {"a-nosuch", 111, "a", "variable nosuch not found"},
        {"int", 101, "", "int not allowed"},
        {"_skip", 101, "", "_skip not allowed"},
        {"a # b", 101, "a", "interactions not allowed"},
        {"L.a", 101, "", "factor variables and time-series operators not allowed"},
        {"(a (b))", 101, "a", "( not allowed"},
        {"a )", 101, "a", ") not allowed"},
        {"(a b", 198, "a b", "invalid syntax"},
        {"(a)(b)(c)(x1)(x2)", 198, "a b c x1 x2", "invalid syntax"},
    };
    for (const Case &c : cases) check(c);
}

TEST_F(VarlistTest, ListStopsAtTheNextClause) {
    make_data(kVars);
    for (const char *end : {"if", "in", "using", "=", ",", "[fw", "with", "%"}) {
        std::string text = std::string("a b ") + end + " rest";
        ASSERT_EQ(varlist_parse(on(text), &cmd_parse), 0) << text;
        EXPECT_EQ(names_of(cmd_parse), "a b");
        EXPECT_EQ(std::string(tok_get(&tok, tok_delims)), std::string(end).substr(0, 1) == "[" ? "[" : end);
    }
}

TEST_F(VarlistTest, GroupsRecordWhereTheyStart) {
    make_data(kVars);
    ASSERT_EQ(varlist_parse(on("a (b c) x1 (x2)"), &cmd_parse), 0);
    EXPECT_EQ(names_of(cmd_parse), "a b c x1 x2");
    EXPECT_EQ(cmd_parse.ngroups, 2);
    EXPECT_EQ(cmd_parse.group_start[0], 1);
    EXPECT_EQ(cmd_parse.group_start[1], 3);
    EXPECT_EQ(cmd_parse.group_start[2], 5);
}

TEST_F(VarlistTest, ClauseSpecifications) {
    make_data(kVars);
    cmd_parse.varlist_spec = CLAUSE_REQUIRED;
    check({"", 100, kAllButMarker, "varlist required"});
    cmd_parse.varlist_spec = CLAUSE_NOT_ALLOWED;
    check({"", 0, "", ""});
    check({"a", 101, "", "varlist not allowed"});
}

TEST_F(VarlistTest, VarabbrevOffKeepsPatterns) {
    make_data(kVars);
    varabbrev = 0;
    check({"mp", 111, "", "variable mp not found"});
    check({"mp*", 0, "mpg", ""});
    check({"mp~", 0, "mpg", ""});
    varabbrev = 1;
}

TEST_F(VarlistTest, EmptyDatasetSaysNoVariables) {
    check({"a", 111, "", "no variables defined"});
    check({"", 0, "", ""});
}

TEST_F(VarlistTest, CapacityLeavesOneEntrySpare) {
    make_data({"a", "b"});
    const int32_t saved = varlist_capacity;
    varlist_capacity = 3;
    check({"a b", 0, "a b", ""});
    check({"a b a", 103, "a b", "too many variables specified"});
    varlist_capacity = saved;
}

// ---------------------------------------------------------------------------

class NewVarlistTest : public SyntaxTest {
protected:
    void SetUp() override {
        SyntaxTest::SetUp();
        cmd_parse.vl_existing = 0;
    }
    std::string type_of(const char *name) {
        for (int v = 1; v <= cur_K; ++v)
            if (std::strcmp(dsa_var_name(dsa_current, v), name) == 0)
                return vartype_name(cur_tables.typ[v - 1]);
        return "none";
    }
    std::string label_of(const char *name) {
        for (int v = 1; v <= cur_K; ++v)
            if (std::strcmp(dsa_var_name(dsa_current, v), name) == 0)
                return dsa_var_vlabel(dsa_current, v);
        return "none";
    }
    void check(const Case &c) {
        SCOPED_TRACE(c.text);
        dataset_clear(true);
        out.clear();
        EXPECT_EQ(varlist_parse(on(c.text), &cmd_parse), c.rc);
        EXPECT_EQ(names_of(cmd_parse), c.names);
        EXPECT_EQ(output(), c.output);
    }
};

TEST_F(NewVarlistTest, TypesAndGroups) {
    check({"double (u v) w", 0, "u v w", ""});
    EXPECT_EQ(type_of("u"), "double");
    EXPECT_EQ(type_of("v"), "double");
    EXPECT_EQ(type_of("w"), "float");
    check({"str10 s t", 0, "s t", ""});
    EXPECT_EQ(type_of("s"), "str10");
    EXPECT_EQ(type_of("t"), "float");
    check({"int (u", 198, "u", "invalid syntax"});
    check({"int (u long v)", 101, "u", "long not allowed"});
    check({"u )", 101, "u", ") not allowed"});
    check({"_all", 101, "", "_all not allowed"});
}

TEST_F(NewVarlistTest, NumberedRanges) {
    check({"y1-y3", 0, "y1 y2 y3", ""});
    check({"x01-x03", 0, "x01 x2 x3", ""});
    check({"y3-y1", 198, "y3", "invalid syntax"});
    check({"y-y3", 198, "y", "invalid syntax"});
    check({"y1-z3", 198, "y1", "invalid syntax"});
    check({"- y", 198, "", "invalid syntax"});
}

TEST_F(NewVarlistTest, ValueLabelNames) {
    check({"y1-y3 : lab", 0, "y1 y2 y3", ""});
    for (const char *v : {"y1", "y2", "y3"}) EXPECT_EQ(label_of(v), "lab");
    check({"q:yesno r", 0, "q r", ""});
    EXPECT_EQ(label_of("q"), "yesno");
    EXPECT_EQ(label_of("r"), "");
    check({"str5 s1-s3: lab", 181, "s1 s2 s3", "may not label strings"});
}

TEST_F(NewVarlistTest, SkipPlaceholders) {
    check({"_skip(3) q", 101, "", "_skip not allowed"});
    cmd_parse.skip_allowed = 1;
    check({"_skip(3) q _skip", 0, "_ _ _ q _", ""});
    check({"_skip(0)", 198, "", "invalid syntax"});
    check({"_skip(2", 198, "", "invalid syntax"});
}

TEST_F(NewVarlistTest, NameChecks) {
    check({"a a", 110, "a", "variable a already defined"});
    check({"str5", 0, "", ""});  // a type word alone names nothing
    check({"str5x", 0, "str5x", ""});
    check({"_cons", 198, "", "_cons invalid varname"});
}

// ---------------------------------------------------------------------------

TEST_F(VarlistTest, OperatorElementsExpandVariableMajor) {
    make_data({"a", "b"});
    cmd_parse.tsop_spec = CLAUSE_OPTIONAL;
    // The list is built, then the time-series settings are required; no
    // dataset has them yet.
    EXPECT_EQ(varlist_parse(on("L(1/2).(a b) a"), &cmd_parse), 111);
    EXPECT_EQ(names_of(cmd_parse), "a a b b a");
    EXPECT_EQ(output(), "time variable not set");
    ASSERT_EQ(cmd_parse.ntsops, 2);
    const char *ops[] = {"L", "L2", "L", "L2", ""};
    for (int i = 0; i < 5; ++i)
        EXPECT_STREQ(tsop_format(parse_var_tsop(&cmd_parse, i), false), ops[i]) << i;
}

TEST_F(VarlistTest, OperatorElementFailures) {
    make_data({"a", "b"});
    ASSERT_EQ(dsa_add_var(dsa_current, 5, "s", "%9s"), 0);
    cmd_parse.tsop_spec = CLAUSE_OPTIONAL;
    const Case cases[] = {
        {"L(1/2.a", 198, "", "invalid varlist"},
        {"L.(a b", 198, "", "invalid varlist"},
        {"L(x).a", 198, "", "L(x)\nnumlist in operator invalid"},
        {"L.s", 109, "", "s:  may not use time-series operators on string variables"},
        {"Q.a", 198, "", "Q:  operator invalid"},
        {"i.a", 101, "", "factor variables not allowed"},
        {"L.nosuch", 111, "", "variable nosuch not found"},
    };
    for (const Case &c : cases) check(c);
}

// ---------------------------------------------------------------------------

TEST(WildcardMatch, Table) {
    struct W {
        const char *pattern, *name;
        bool match;
    };
    const W cases[] = {
        {"a?c", "abc", true},       {"a?c", "a\xC3\xA9" "c", true}, {"a?c", "ac", false},
        {"*", "(e)", false},        {"*", "x", true},               {"", "", true},
        {"x*y", "xy", true},        {"x*y", "xaby", true},          {"x*y", "xabyz", false},
        {"*a*b", "zazzb", true},    {"??", "\xC3\xA9", false},      {"inc*", "income", true},
        {"Inc*", "income", false},  {"*1990", "income1990", true},  {"a*b*c", "abbbcc", true},
    };
    for (const W &w : cases)
        EXPECT_EQ(wildcard_match(w.pattern, static_cast<int>(std::strlen(w.pattern)), w.name,
                                 static_cast<int>(std::strlen(w.name))),
                  w.match)
            << w.pattern << " " << w.name;
}

TEST_F(VarlistTest, TildeLookup) {
    make_data({"income", "incest", "mpg"});
    EXPECT_EQ(var_lookup_tilde("mp~"), 3);
    EXPECT_EQ(var_lookup_tilde("mpg"), 3);
    EXPECT_EQ(var_lookup_tilde("inc~"), -111);
    EXPECT_EQ(output(), "inc~ ambiguous abbreviation");
    out.clear();
    EXPECT_EQ(var_lookup_tilde("q~"), -111);
    EXPECT_EQ(output(), "variable q~ not found");
}

TEST_F(VarlistTest, DisplayAbbreviation) {
    make_data({"income1990", "income1991", "abc", "averyveryverylongname", "averyveryverylongmame"});
    struct A {
        const char *name;
        int width;
        const char *result;
    };
    const A cases[] = {
        {"abc", 8, "abc"},
        {"income1990", 12, "income1990"},
        {"income1990", 8, "inc~1990"},
        {"income1991", 8, "inc~1991"},
        {"income1990", 2, "inc~0"},  // width 2 is taken as 5
    };
    for (const A &a : cases) EXPECT_STREQ(abbrev_varname_bytes(a.name, a.width), a.result) << a.name;
    EXPECT_EQ(std::strlen(abbrev_varname_bytes("averyveryverylongname", 10)), 10u);
    EXPECT_STRNE(abbrev_varname_bytes("averyveryverylongname", 10),
                 std::string(abbrev_varname_bytes("averyveryverylongmame", 10)).c_str());
    std::string long_name(40, 'q');
    EXPECT_EQ(std::strlen(abbrev_varname_bytes(long_name.c_str(), 40)), 32u);
}

TEST(TermVarLists, CapacityAndLevels) {
    TermVarLists tv;
    ASSERT_EQ(termvars_init(&tv, 2), 0);
    EXPECT_EQ(termvars_add(&tv, 1), 0);
    EXPECT_EQ(termvars_add(&tv, 2), 0);
    output_capture::Capture out;
    EXPECT_EQ(termvars_add(&tv, 3), 103);
    for (int k = 1; k <= 8; ++k) EXPECT_EQ(termvars_add_level(&tv, k), 0);
    EXPECT_EQ(termvars_add_level(&tv, 9), 103);
    termvars_reverse_levels(&tv);
    EXPECT_EQ(tv.levels[0], 8);
    EXPECT_EQ(tv.levels[7], 1);
    termvars_free(&tv);
    EXPECT_EQ(tv.vars, nullptr);
}
