// Canonical numlist texts stored into macros, and constraint-number lists.
#include <string>
#include <vector>

#include "engine/output/number_format.h"
#include "engine/syntax/numeric_services.h"
#include "engine/syntax/numlist.h"
#include "tests/unit/syntax/syntax_fixture.h"

namespace {

using syntax_test::SyntaxTest;

class NumlistText : public SyntaxTest {};

TEST_F(NumlistText, ExpandsIntoANamedMacro) {
    struct Case {
        const char *text;
        int flags;
        int rc;
        const char *value;
    } cases[] = {
        {"1 3 to 11", 0, 0, "1 3 5 7 9 11"},
        {"10[-2]6", 0, 0, "10 8 6"},
        {"0(.1).3", 0, 0, "0 .1 .2 .3"},
        {"1/5", NL_DESCENDING, 124, nullptr},
        {"1 x", 0, 121, nullptr},
        {".", 0, 127, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        macro_drop("_nl");
        EXPECT_EQ(numlist_expand_text(&tok, c.text, "_nl", 0, 100, c.flags, 0, 0), c.rc);
        if (c.value) {
            EXPECT_STREQ(macro_value("_nl"), c.value);
        }
    }
    EXPECT_EQ(output(), "");
}

TEST_F(NumlistText, DecimalCommaDoesNotChangeTheText) {
    const uint8_t saved = dp_comma;
    dp_comma = 1;
    EXPECT_EQ(numlist_expand_text(&tok, "0.5 1.5", "_nl", 0, 10, 0, 0, 0), 0);
    dp_comma = saved;
    EXPECT_STREQ(macro_value("_nl"), ".5 1.5");
}

TEST_F(NumlistText, TooManyForTheRoom) {
    EXPECT_EQ(numlist_expand_text(&tok, "1/20", "_nl", 0, 5, 0, 0, 0), 123);
}

TEST_F(NumlistText, ConstraintNumbers) {
    struct Case {
        const char *text;
        int rc;
        std::vector<int32_t> values;
    } cases[] = {
        {"1-3 5", 0, {1, 2, 3, 5}},
        {"1-3, 7-8", 0, {1, 2, 3, 7, 8}},
        {"4 2", 0, {4, 2}},
        {"", 0, {}},
        {"3-1", 198, {}},
        {"0-2", 198, {}},
        {"2001", 125, {}},
        {"0", 125, {}},
        {"x", 121, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        int32_t values[INTLIST_MAX];
        int32_t count = -1;
        EXPECT_EQ(intlist_parse(&tok, c.text, &count, values), c.rc);
        if (c.rc == 0) {
            ASSERT_EQ(count, static_cast<int32_t>(c.values.size()));
            for (size_t i = 0; i < c.values.size(); ++i) EXPECT_EQ(values[i], c.values[i]);
        }
    }
}

TEST(RoundToUnit, UnitsAndMissingValues) {
    EXPECT_EQ(round_to_unit(2.5, 1), 3);
    EXPECT_EQ(round_to_unit(-2.5, 1), -2);
    EXPECT_EQ(round_to_unit(7, 5), 5);
    EXPECT_EQ(round_to_unit(1.25, 0), 1.25);
    EXPECT_EQ(round_to_unit(1.25, system_missing), system_missing);
    const double dot_a = MissingValue::DOUBLE_Z;
    EXPECT_EQ(round_to_unit(dot_a, 1), dot_a);
}

}  // namespace
