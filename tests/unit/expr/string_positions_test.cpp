// Position arguments of the string functions and the byte rule of substr.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/expr/string_family.h"
#include "engine/system/numeric_limits.h"

namespace {

TEST(StringPositions, ConversionTruncatesAndClamps) {
    struct Case {
        double x;
        int32_t expect;
    };
    const Case cases[] = {
        {2.9, 2},
        {-2.9, -2},
        {0.5, 0},
        {MissingValue::DOUBLE_DOT, 2147483647},
        {MissingValue::DOUBLE_Z, 2147483647},
        {NAN, 2147483647},
        {1e12, 2147483647},
        {-1e12, -2147483647 - 1},
        {2147483647.5, 2147483647},
    };
    for (const Case &c : cases) EXPECT_EQ(strfn_position(c.x), c.expect) << c.x;
}

TEST(StringPositions, SubstrByteRule) {
    struct Case {
        const char *s;
        int32_t n1, n2;
        const char *expect;
    };
    const Case cases[] = {
        {"abcdef", -2, 2147483647, "ef"}, {"abcdef", 3, 0, ""},   {"abc", 5, 1, ""},
        {"abc", 0, 2, ""},                {"abc", 2, 1, "b"},     {"abc", -3, 1, "a"},
        {"abc", -4, 9, ""},               {"abc", 1, -1, ""},     {"abc", 2, 2147483647, "bc"},
        {"abc", -2147483647 - 1, 1, ""},  {"abc", 2147483647, 1, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(std::string(strfn_substr(c.s, c.n1, c.n2)), c.expect) << c.s << " " << c.n1 << " " << c.n2;
}

}  // namespace
