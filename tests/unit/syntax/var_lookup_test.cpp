// Variable lookup by name and abbreviation, adding variables, the display
// abbreviation of names and the weight note.
#include "tests/unit/syntax/syntax_fixture.h"

#include "engine/data/storage_type.h"
#include "engine/interp/var_lookup.h"

using syntax_test::SyntaxTest;

class VarLookupTest : public SyntaxTest {};

TEST_F(VarLookupTest, ModesAndMessages) {
    make_data({"price", "prices", "mpg"});
    struct Case {
        const char *name;
        int mode;
        int no_abbrev;
        int result;
        const char *output;
    };
    const Case cases[] = {
        {"price", VL_EXISTING, 0, 1, ""},
        {"prices", VL_EXISTING, 0, 2, ""},
        {"mp", VL_EXISTING, 0, 3, ""},
        {"pri", VL_EXISTING, 0, -111, "pri ambiguous abbreviation"},
        {"pri", VL_EXISTING, 1, -111, "variable pri not found"},
        {"pri", VL_EXISTING_QUIET, 0, 4, ""},
        {"zz", VL_EXISTING_QUIET, 0, 4, ""},
        {"1x", VL_EXISTING, 0, -198, "1x invalid name"},
        {"1x", VL_EXISTING_QUIET, 0, 4, ""},
        {"price", VL_NEW, 0, -110, "variable price already defined"},
        {"price", VL_NEW_QUIET, 0, 1, ""},
        {"pri", VL_NEW, 0, 4, ""},
        {"pri", VL_NEW_QUIET, 0, 4, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        out.clear();
        EXPECT_EQ(var_lookup(c.name, c.mode, c.no_abbrev), c.result);
        EXPECT_EQ(output(), c.output);
    }
}

TEST_F(VarLookupTest, EmptyDataset) {
    EXPECT_EQ(var_lookup("x", VL_EXISTING, 0), -111);
    EXPECT_EQ(output(), "no variables defined");
    out.clear();
    EXPECT_EQ(var_lookup("x", VL_EXISTING_QUIET, 0), 1);
    EXPECT_EQ(var_lookup("x", VL_NEW, 0), 1);
    EXPECT_EQ(var_index("x", false), -111);
    EXPECT_EQ(output(), "");
}

TEST_F(VarLookupTest, CallerTables) {
    char names[3 * VAR_NAME_SIZE] = {};
    std::strcpy(names, "alpha");
    std::strcpy(names + VAR_NAME_SIZE, "alps");
    std::strcpy(names + 2 * VAR_NAME_SIZE, "beta");
    EXPECT_EQ(name_lookup_in("beta", 0, names, 3), 2 + 1);
    EXPECT_EQ(name_lookup_in("b", 0, names, 3), 3);
    EXPECT_EQ(name_lookup_in("b", 1, names, 3), 4);
    EXPECT_EQ(name_lookup_in("al", 0, names, 3), -4);
    EXPECT_EQ(name_lookup_in("x", 0, names, 0), 1);
    EXPECT_EQ(var_lookup_in("alp", VL_EXISTING_QUIET, 0, names, 3), 4);
    EXPECT_EQ(var_lookup_in("alph", VL_EXISTING_QUIET, 0, names, 3), 1);
}

TEST_F(VarLookupTest, Unabbreviate) {
    make_data({"income", "incest", "mpg"});
    char name[VAR_NAME_SIZE] = "mp";
    int ambiguous = -1;
    EXPECT_EQ(var_unabbrev(name, &ambiguous), 1);
    EXPECT_STREQ(name, "mpg");
    EXPECT_EQ(ambiguous, 0);
    std::strcpy(name, "inc");
    EXPECT_EQ(var_unabbrev(name, &ambiguous), 1);
    EXPECT_STREQ(name, "income");
    EXPECT_EQ(ambiguous, 1);
    std::strcpy(name, "q");
    EXPECT_EQ(var_unabbrev(name, &ambiguous), 0);
    EXPECT_STREQ(name, "q");
}

TEST_F(VarLookupTest, AddChecksNamesAndSetsFormats) {
    struct Case {
        const char *name;
        int type;
        int rc;
        const char *output;
        const char *format;
    };
    const Case cases[] = {
        {"s3", 3, 0, "", "%9s"},
        {"s20", 20, 0, "", "%20s"},
        {"f", ST_FLOAT, 0, "", "%9.0g"},
        {"d", ST_DOUBLE, 0, "", "%10.0g"},
        {"l", ST_LONG, 0, "", "%12.0g"},
        {"b", ST_BYTE, 0, "", "%8.0g"},
        {"sl", ST_STRL, 0, "", "%9s"},
        {"str0", ST_FLOAT, 0, "", "%9.0g"},
        {"strx", ST_FLOAT, 0, "", "%9.0g"},
        {"str5", ST_FLOAT, 198, "str5 invalid variable name", nullptr},
        {"_cons", ST_FLOAT, 198, "_cons invalid varname", nullptr},
        {"in", ST_FLOAT, 198, "in invalid varname", nullptr},
        {"a.b", ST_FLOAT, 198, "a.b invalid name", nullptr},
        {"f", ST_FLOAT, 110, "variable f already defined", nullptr},
        {"abcdefghijklmnopqrstuvwxyz1234567", ST_FLOAT, 198,
         "abcdefghijklmnopqrstuvwxyz1234567 invalid varname", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        out.clear();
        EXPECT_EQ(var_add(c.name, c.type), c.rc);
        EXPECT_EQ(output(), c.output);
        if (c.format) {
            EXPECT_STREQ(dsa_var_format(dsa_current, cur_K), c.format);
        }
    }
    tempvar_made = 0;
    EXPECT_EQ(var_add("__000001", ST_FLOAT), 0);
    EXPECT_EQ(tempvar_made, 1);
}

TEST_F(VarLookupTest, ScratchVariableRemembersFailure) {
    EXPECT_EQ(var_add_scratch(ST_FLOAT, 0), 1);
    EXPECT_EQ(var_add_scratch(ST_FLOAT, 0), 2);  // internal: no name checks
    EXPECT_STREQ(dsa_var_name(dsa_current, 2), "_delete");
    EXPECT_EQ(var_add_scratch(0, 0), 0);
}

TEST_F(VarLookupTest, DisplayAbbreviation) {
    make_data({"income1990", "income1991", "\xC3\xA9t\xC3\xA9" "1990", "\xE4\xB8\xAD\xE6\x96\x87\xE5\x90\x8D\xE5\xAD\x97"});
    EXPECT_STREQ(abbrev_varname("income1990", 8), "inc~1990");
    EXPECT_STREQ(abbrev_varname("income1990", 12), "income1990");
    EXPECT_STREQ(abbrev_varname("\xC3\xA9t\xC3\xA9" "1990", 12), "\xC3\xA9t\xC3\xA9" "1990");
    // Four wide characters take 8 columns; at width 5 the name is cut by
    // columns, never inside a character.
    std::string wide = abbrev_varname("\xE4\xB8\xAD\xE6\x96\x87\xE5\x90\x8D\xE5\xAD\x97", 5);
    EXPECT_EQ(wide, "\xE4\xB8\xAD~\xE5\xAD\x97");
}

TEST_F(VarLookupTest, WeightNote) {
    make_data({"w"});
    ParseRecord &r = cmd_parse;
    r.weight_kind = 0;
    r.has_weight = 1;
    r.weight_note_off = 0;
    weight_assume_note(&r, WEIGHT_FW);
    EXPECT_EQ(output(), "(frequency weights assumed)");
    EXPECT_EQ(r.weight_kind, WEIGHT_FW);
    EXPECT_EQ(r.weight_kind2, WEIGHT_FW);
    out.clear();
    weight_assume_note(&r, WEIGHT_AW);  // already set: nothing
    EXPECT_EQ(output(), "");
    EXPECT_EQ(r.weight_kind, WEIGHT_FW);
    r.weight_kind = 0;
    r.has_weight = 0;
    weight_assume_note(&r, WEIGHT_AW);
    EXPECT_EQ(output(), "");
    EXPECT_EQ(r.weight_kind, WEIGHT_AW);
    char name[8];
    EXPECT_STREQ(weight_name(name, 1), "aweight");
    EXPECT_STREQ(weight_name(name, 2), "fweight");
    EXPECT_STREQ(weight_name(name, 8), "iweight");
    EXPECT_STREQ(weight_name(name, 0), "pweight");
}

TEST_F(VarLookupTest, ZeroVarianceVariablesAreDropped) {
    make_data({"a", "b", "c"});
    ASSERT_EQ(parse_std_syntax(on("a b c"), &cmd_parse), 0);
    // Rows and columns 1..3 belong to a, b, c; b has zero variance.
    const int s = matsize;
    std::vector<double> m(static_cast<size_t>(s) * s, 0.0);
    auto at = [&](int i, int j) -> double & { return m[static_cast<size_t>(i) * s + j]; };
    for (int i = 0; i <= 3; ++i)
        for (int j = 0; j <= 3; ++j) at(i, j) = 10 * i + j;
    at(2, 2) = 0;
    char names[3 * VAR_NAME_SIZE] = {};
    EXPECT_EQ(drop_zero_variance(m.data(), names), 2);
    EXPECT_EQ(output(), "note:  b dropped because of zero variance");
    EXPECT_STREQ(names, "a");
    EXPECT_STREQ(names + VAR_NAME_SIZE, "c");
    EXPECT_EQ(at(1, 1), 11);
    EXPECT_EQ(at(2, 2), 33);  // c moved up and left
    EXPECT_EQ(at(0, 2), 3);
    EXPECT_EQ(at(2, 0), 30);
    EXPECT_EQ(matrix_drop_rowcol(m.data(), 0, -1), -2);
}
