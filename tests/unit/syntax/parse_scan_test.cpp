// The comma scanners of _parse: where the options part of a text begins.
#include <gtest/gtest.h>

#include "engine/syntax/parse_comma.h"
#include "engine/syntax/parse_option_rewrite.h"

namespace {

struct SplitCase {
    const char *text;
    bool bindcurly;
    int expected;
};

TEST(ParseCommaSplit, FindsTheDividingComma) {
    const SplitCase cases[] = {
        {"x y, opt(1,2) z", false, 3},
        {"f(1,2)", false, 6},
        {"a[1,2], b", false, 6},
        {"\"a,b\", c", false, 5},
        {"{a,b}, c", false, 2},
        {"{a,b}, c", true, 5},
        {"(a, b", false, 5},      // unclosed group: no comma at all
        {"\"a, b", false, 5},     // unclosed quote: likewise
        {"", false, 0},
    };
    for (const SplitCase &c : cases)
        EXPECT_EQ(parse_comma_split(c.text, c.bindcurly), c.expected) << c.text;
}

TEST(ParseOptionsStart, SkipsQuotesAndGroups) {
    EXPECT_EQ(parse_options_start("scatter y x, p1(red)"), 11);
    EXPECT_EQ(parse_options_start("f(a,b) `\"x,y\"' , c"), 15);
    EXPECT_EQ(parse_options_start("no comma here"), -1);
}

}  // namespace
