// Blank trimming, name lists and unsigned numbers with separators.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/output/number_format.h"
#include "engine/output/text_ops.h"

namespace {

TEST(TextOps, BlanksAndWhitespace) {
    EXPECT_STREQ(skip_blanks("  \tx "), "\tx ");
    char s[] = "   a b  ";
    EXPECT_STREQ(trim_blanks(s), "a b");
    char e[] = "    ";
    EXPECT_STREQ(trim_blanks(e), "");
    char w[] = " \t\r\n a\tb \r\n";
    EXPECT_STREQ(trim_whitespace(w), "a\tb");
    char tab[] = "\tx\t ";
    EXPECT_STREQ(trim_blanks(tab), "\tx\t");
    EXPECT_STREQ(skip_at_signs("@@name@"), "name@");
}

TEST(TextOps, UintTextCommas) {
    char buf[UINT_TEXT_SIZE];
    EXPECT_STREQ(uint_text_commas(buf, 1234567, 12), "   1,234,567");
    EXPECT_STREQ(uint_text_commas(buf, 1234567, 9), "1,234,567");
    // Not fitting the width: the plain number.
    EXPECT_STREQ(uint_text_commas(buf, 1234567, 8), "1234567");
    EXPECT_STREQ(uint_text_commas(buf, 12, 0), "12");
    EXPECT_STREQ(uint_text_commas(buf, 4294967295u, 80), "4294967295");
    EXPECT_EQ(std::strlen(uint_text_commas(buf, 1, 79)), 79u);
    uint8_t saved = dp_comma;
    dp_comma = 1;
    EXPECT_STREQ(uint_text_commas(buf, 1234, 5), "1.234");
    dp_comma = saved;
}

TEST(TextOps, NameLists) {
    const char list[] = "alpha\0beta\0\0";
    char out[8];
    const char *p = name_list_next(list, out, sizeof out);
    EXPECT_STREQ(out, "alpha");
    p = name_list_next(p, out, sizeof out);
    EXPECT_STREQ(out, "beta");
    const char *end = name_list_next(p, out, sizeof out);
    EXPECT_STREQ(out, "");
    EXPECT_EQ(end, p);
    char small[3];
    name_list_next(list, small, sizeof small);
    EXPECT_STREQ(small, "al");
    EXPECT_EQ(name_list_find(list, "beta"), 1);
    EXPECT_EQ(name_list_find(list, "bet"), 0);
    EXPECT_EQ(name_list_find(list, ""), 0);
    EXPECT_EQ(name_list_find("\0", "x"), 0);
}

}  // namespace
