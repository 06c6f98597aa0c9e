// Option specifications as the clause engine reads them, and syntax over a
// dataset with observations (ranges and the filling of new variables), which
// the behaviour tests cannot build yet.
#include <string>

#include "engine/data/dsa_cells.h"
#include "engine/syntax/option_spec.h"
#include "engine/syntax/syntax_cmd.h"
#include "tests/unit/syntax/syntax_fixture.h"

namespace {

using syntax_test::SyntaxTest;

struct SpecCase {
    const char *text;
    const char *name;
    int min_abbrev;
    OptionKind kind;
    int required;
    int value_a;
};

TEST_F(SyntaxTest, OptionNamesAbbreviationsAndKinds) {
    const SpecCase cases[] = {
        {"Detail", "detail", 1, OPTK_SWITCH, 0, 0},
        {"GENerate", "generate", 3, OPTK_SWITCH, 0, 0},
        {"_Nolog", "_nolog", 2, OPTK_SWITCH, 0, 0},
        {"level", "level", 5, OPTK_SWITCH, 0, 0},
        {"noLabel", "label", 1, OPTK_SWITCH, 0, 1},
        {"Detail+", "detail", 1, OPTK_SWITCH, 1, 0},
        // With an argument the no stays: the whole word, typed in full.
        {"noLabel(string)", "noLabel", 7, OPTK_STRING, 0, 0},
        {"Level(integer 5)", "level", 1, OPTK_INTEGER, 0, 5},
        {"Level(+integer)", "level", 1, OPTK_INTEGER, 1, OPTION_INT_ABSENT},
        {"TItle(passthru)", "title", 2, OPTK_PASSTHRU, 0, 0},
        {"Vars(varname numeric)", "vars", 1, OPTK_VARLIST, 0, 1},
        {"Names(namelist min=2)", "names", 1, OPTK_NAMELIST, 0, 2},
        {"CI(cilevel)", "ci", 2, OPTK_CILEVEL, 0, 0},
    };
    for (const SpecCase &c : cases) {
        ASSERT_EQ(macro_set("_options", c.text), 0);
        OptionSpecList list;
        ASSERT_EQ(option_specs_read(&list), 0) << c.text;
        EXPECT_EQ(macro_value("_options"), nullptr) << "the options are consumed";
        ASSERT_EQ(list.count, 1) << c.text;
        const OptionSpec &s = list.specs[0];
        EXPECT_STREQ(s.name, c.name) << c.text;
        EXPECT_EQ(s.min_abbrev, c.min_abbrev) << c.text;
        EXPECT_EQ(s.kind, c.kind) << c.text;
        EXPECT_EQ(s.required, c.required) << c.text;
        EXPECT_EQ(s.value_a, c.value_a) << c.text;
    }
    OptionSpecList list;
    for (const char *bad : {"Level(integer)", "X(real)", "X(string", "X(bogus)", "X(numlist asc desc)",
                            "X(varlist min=3 max=2)"}) {
        ASSERT_EQ(macro_set("_options", bad), 0);
        EXPECT_EQ(option_specs_read(&list), 197) << bad;
    }
    EXPECT_EQ(option_specs_read(&list), 0);
    EXPECT_EQ(list.count, 0) << "no specification, no descriptors";
}

// Runs `syntax template` with local 0 = args.
int run_syntax(SyntaxTest *, std::string *line, const std::string &tmpl, const std::string &args) {
    macro_set("_0", args.c_str());
    *line = tmpl;
    tok_init(&cmd_tok, line->data());
    parse_record_reset_specs(&cmd_parse);
    scratch_var_floor = cur_K;
    return syntax_cmd(0);
}

std::string local(const char *key) {
    const char *v = macro_value(key);
    return v != nullptr ? v : "<undefined>";
}

TEST_F(SyntaxTest, RangesAndNewVariables) {
    make_data({"x", "y"}, 4);
    std::string line;
    ASSERT_EQ(run_syntax(this, &line, "varlist [in]", "x y in 2/-1"), 0) << output();
    EXPECT_EQ(local("_varlist"), "x y");
    EXPECT_EQ(local("_in"), "in 2/4");
    ASSERT_EQ(run_syntax(this, &line, "[varlist] [in/]", "in 3"), 0) << output();
    EXPECT_EQ(local("_varlist"), "x y");
    EXPECT_EQ(local("_in"), "3/3");

    // New variables are made empty and stay past the command.
    ASSERT_EQ(run_syntax(this, &line, "newvarlist(generate)", "double n1 str5 s1"), 0) << output();
    EXPECT_EQ(local("_typlist"), "double str5");
    ASSERT_EQ(cur_K, 4);
    EXPECT_EQ(scratch_var_floor, 4);
    char text[8];
    for (int i = 1; i <= 4; ++i) {
        EXPECT_EQ(dsa_get_num(dsa_current, 3, i), system_missing) << i;
        EXPECT_STREQ(dsa_get_str(dsa_current, 4, i, text), "") << i;
    }
    // Without generate they are dropped again at once.
    ASSERT_EQ(run_syntax(this, &line, "newvarlist", "n2"), 0) << output();
    EXPECT_EQ(local("_varlist"), "n2");
    EXPECT_EQ(cur_K, 4);
}

}  // namespace
