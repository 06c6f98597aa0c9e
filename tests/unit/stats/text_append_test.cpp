// Bounded appends: the documented cases, and an append whose opening
// marks use up the room the text needed never writes past the buffer.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/stats/text_append.h"

namespace {

TEST(TextAppend, Cases) {
    struct Case {
        int size, pos;
        const char *text;
        bool parens, quotes;
        int rc, pos_after;
        const char *result;
    };
    const Case cases[] = {
        {10, 0, "abcdefghij", false, false, 1000, 0, ""},
        {10, 0, "abcdefghi", false, false, 0, 9, "abcdefghi"},  // exactly fills it with the NUL
        {10, 0, "abcdefgh", false, false, 0, 8, "abcdefgh"},
        {7, 0, "ab", true, true, 0, 6, "(\"ab\")"},
        {6, 0, "ab", true, true, 1000, 5, "(\"ab\""},
        {10, 0, "", true, true, 0, 0, ""},
        // The opening marks leave too little room for the text itself.
        {5, 0, "abc", true, true, 1000, 2, "(\""},
    };
    for (const Case &c : cases) {
        char buf[32];
        std::memset(buf, '#', sizeof buf);
        buf[0] = '\0';
        int pos = c.pos;
        EXPECT_EQ(buf_append_text(buf, c.size, &pos, c.text, c.parens, c.quotes), c.rc) << c.text << c.size;
        EXPECT_EQ(pos, c.pos_after);
        EXPECT_EQ(std::string(buf), c.result);
        for (int i = c.size; i < static_cast<int>(sizeof buf); ++i) EXPECT_EQ(buf[i], '#') << "written past the buffer";
    }
}

TEST(TextAppend, CharFillsToTheLastByte) {
    char buf[10] = "abcdefgh";
    int pos = 8;
    EXPECT_EQ(buf_append_char(buf, 10, &pos, 'x'), 0);
    EXPECT_EQ(pos, 9);
    EXPECT_EQ(buf[9], '\0');
    EXPECT_EQ(buf_append_char(buf, 10, &pos, 'y'), 1000);
    EXPECT_EQ(pos, 9);
}

}  // namespace
