#include "engine/interp/str_copy.h"

#include <gtest/gtest.h>

#include <cstring>

#include "engine/interp/tokenizer.h"

namespace {

TEST(StrCopy, BoundedCopies)
{
    char buf[8];
    std::memset(buf, 'x', sizeof buf);
    str_copy_bounded(buf, "abcdef", 1);
    EXPECT_EQ(buf[0], '\0');
    EXPECT_EQ(buf[1], 'x');
    std::memset(buf, 'x', sizeof buf);
    str_copy_bounded(buf, "abc", 0);   // no room at all: nothing written
    EXPECT_EQ(buf[0], 'x');
    EXPECT_STREQ(str_copy_bounded(buf, "abcdefghij", sizeof buf), "abcdefg");
    EXPECT_STREQ(str_copy_bounded(buf, "ab", sizeof buf), "ab");

    char src[] = "abcdef";
    EXPECT_STREQ(str_copy_prefix(buf, src, 4), "abc");
    EXPECT_STREQ(src, "abcdef");
    EXPECT_STREQ(str_copy_prefix(buf, "ab", 6), "ab");
    EXPECT_STREQ(str_copy_prefix(buf, "ab", 0), "");

    char text[] = "summ   x [fw=  pop] if y";
    EXPECT_STREQ(token_span_text(buf, sizeof buf, text + 4, text + 9, nullptr, false), "x ");
    char out[64];
    EXPECT_STREQ(token_span_text(out, sizeof out, text + 13, text + 18, "fweight", true),
                 "fweight pop");
    EXPECT_STREQ(token_span_text(out, 6, text + 13, text + 18, "fweight", true), "fweig");

    Tokenizer t;
    tok_init(&t, text);
    tok_get(&t, tok_delims);
    tok_get(&t, tok_delims);
    EXPECT_STREQ(token_span_text(out, sizeof out, &t, "=", true), "= x");
}

}  // namespace
