#include "engine/output/int_text.h"

#include <gtest/gtest.h>

#include <cstring>

#include "engine/output/number_format.h"

namespace {

TEST(IntText, IntegerTexts)
{
    struct IntTextCase {
        int width;
        int n;
        const char *right;
        const char *commas;
    };
    const IntTextCase cases[] = {
        {6, 42, "    42", "    42"},
        {0, -42, "-42", "-42"},
        {2, 123456, "123456", "123,456"},
        {12, 1234567, "     1234567", "   1,234,567"},
        {0, -2147483647 - 1, "-2147483648", "-2,147,483,648"},
        {3, 999, "999", "999"},
    };
    for (const IntTextCase &c : cases) {
        char buf[INT_TEXT_WIDTH_MAX + 1];
        EXPECT_STREQ(int_text_right(buf, c.width, c.n), c.right) << c.n;
        EXPECT_STREQ(int_text_right_b(buf, c.width, c.n), c.right) << c.n;
        EXPECT_STREQ(int_text_right_c(buf, c.width, c.n), c.right) << c.n;
        EXPECT_STREQ(int_text_commas(buf, c.width, c.n), c.commas) << c.n;
        EXPECT_STREQ(int_text_right_grouped(buf, c.width, c.n), c.commas) << c.n;
    }
    char buf[INT_TEXT_WIDTH_MAX + 1];
    EXPECT_EQ(std::strlen(int_text_commas(buf, 500, 5)),
              static_cast<size_t>(INT_TEXT_COMMAS_WIDTH_MAX));
    EXPECT_EQ(std::strlen(int_text_right(buf, 100000, 5)),
              static_cast<size_t>(INT_TEXT_WIDTH_MAX));

    const uint8_t saved = dp_comma;
    dp_comma = 1;
    EXPECT_STREQ(int_text_commas(buf, 0, 1234567), "1.234.567");
    dp_comma = saved;
}

}  // namespace
