// Messages made from a pattern and its arguments: quoted patterns, numbers
// in the locale's style, texts without words or without arguments, a bad
// pattern, and an output buffer too small for the message.
#include <gtest/gtest.h>

#include <string>

#include "engine/stats/msg_format_args.h"
#include "engine/system/ui_resources.h"

namespace {

TEST(MsgFormatArgs, Cases) {
    ui_locale_set("en_US");
    struct Case {
        const char *text;
        const char *result;
    };
    const Case cases[] = {
        {"", ""},
        {"   ", "   "},
        {"hello", "hello"},
        {"\"{0} of {1}\" 1234 files", "1,234 of files"},
        {"\"{1}, then {0}\" first second", "second, then first"},
        {"\"a place {0} with no argument\"", "a place {0} with no argument"},
        {"\"{0}\" \"quoted words\"", "quoted words"},
        {"\"'{0}' is literal, {0} is not\" x", "{0} is literal, x is not"},
    };
    for (const Case &c : cases) {
        char out[128] = "unchanged";
        const char *r = msg_format_args(out, sizeof out, c.text);
        ASSERT_NE(r, nullptr) << c.text;
        EXPECT_STREQ(r, c.result) << c.text;
    }
}

TEST(MsgFormatArgs, BadPatternAndShortBuffer) {
    ui_locale_set("en_US");
    char out[8];
    EXPECT_EQ(msg_format_args(out, sizeof out, "\"{0\" x"), nullptr);
    ASSERT_NE(msg_format_args(out, sizeof out, "\"{0} and more\" abcdef"), nullptr);
    EXPECT_EQ(std::string(out), "abcdef ");
}

}  // namespace
