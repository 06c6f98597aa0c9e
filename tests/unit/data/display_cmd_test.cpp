// The display worker where a do-file cannot look: the text it builds for the
// macro function (and its cap at line_max), the markup it sends to the
// stream, and the argument readers other commands share.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/data/display_cmd.h"
#include "engine/interp/execute.h"
#include "engine/interp/macro_store.h"
#include "engine/interp/tokenizer.h"
#include "engine/output/display_format.h"
#include "engine/system/settings.h"
#include "tests/unit/interp/output_capture.h"

namespace {

class DisplayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(scratch_init(nullptr), 0);
        // One spare byte past line_max shows any write beyond the cap.
        out_buf.assign(static_cast<size_t>(line_max) + 1, '\x7f');
    }
    void TearDown() override
    {
        version_in_force = KELVO_VERSION;
        EXPECT_EQ(scratch_in_use(), 0u);
    }
    // The macro function on text; the code, the text in result().
    int into_buffer(const std::string &items)
    {
        text = items;
        tok_init(&cmd_tok, text.data());
        return display_text_fn(out_buf.data());
    }
    int to_stream(const std::string &items)
    {
        text = items;
        tok_init(&cmd_tok, text.data());
        return display_cmd(0);
    }
    std::string result() const { return out_buf.c_str(); }

    std::string text;
    std::string out_buf;
    output_capture::Capture out;
};

TEST_F(DisplayTest, BufferTexts)
{
    struct Case {
        const char *items;
        const char *expected;
    } cases[] = {
        {"", ""},
        {"%9.2f 2", "     2.00"},
        {"2+2", "4"},
        {"\"a\",\"b\"", "a b"},
        {"\"a\",,\"b\"", "ab"},
        {"_dup(3) \"ab\"", "ababab"},
        {"_skip(2) \"x\"", "  x"},
        {"%-4s \"ab\" \"|\"", "ab  |"},
        {"%~6s \"ab\"", "  ab  "},
        {"_char(65) _dup(2) _char(233)", "A\xc3\xa9\xc3\xa9"},
        // tagl mode writes the directive, plain mode the blanks
        {"\"abc\" _col(6) \"x\"", "abc{col 6}x"},
        {"_asis \"abc\" _col(6) \"x\"", "abc  x"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(into_buffer(c.items), 0) << c.items;
        EXPECT_EQ(result(), c.expected) << c.items;
    }
    EXPECT_TRUE(out.text().empty());
}

TEST_F(DisplayTest, StreamOnlyWordsAreExpressionsInBuffer)
{
    for (const char *items : {"_newline", "_continue", "_request(x)", "as error \"x\"", "_quote"}) {
        out.clear();
        EXPECT_NE(into_buffer(items), 0) << items;
    }
}

TEST_F(DisplayTest, BufferStaysBelowLineMax)
{
    const size_t cap = static_cast<size_t>(line_max);
    // Pieces that no longer fit are left out whole.
    EXPECT_EQ(into_buffer("_dup(400) _dup(400) \"abc\""), 0);
    EXPECT_LT(result().size(), cap);
    EXPECT_EQ(result().size() % 3, 0u);
    EXPECT_EQ(out_buf[cap], '\x7f');
    // Blanks go one by one up to line_max - 1 characters; a piece after
    // them no longer fits.
    EXPECT_EQ(into_buffer("_dup(400) _skip(400)"), 0);
    EXPECT_EQ(result().size(), cap - 1);
    EXPECT_EQ(into_buffer("_dup(400) _skip(400) \"z\""), 0);
    EXPECT_EQ(result(), std::string(cap - 1, ' '));
    EXPECT_EQ(into_buffer("_dup(129) _skip(400) \"z\""), 0);
    EXPECT_EQ(result(), std::string(cap - 200, ' ') + "z");
    EXPECT_EQ(out_buf[cap], '\x7f');
}

TEST_F(DisplayTest, StreamMarkupFollowsMode)
{
    // After a class word the class style goes before every piece, so a
    // piece's own style lasts only for that piece; without one it lasts.
    EXPECT_EQ(to_stream("as error \"{res}a\" \"b\""), 0);
    EXPECT_EQ(out.text(), "ab");
    std::string m = out.markup();
    EXPECT_NE(m.find("{res}a{err}b"), std::string::npos) << m;

    out.clear();
    EXPECT_EQ(to_stream("as error \"e\" as tagl \"{res}a\" \"b\""), 0);
    m = out.markup();
    EXPECT_NE(m.find("{res}a{err}b"), std::string::npos) << m;

    out.clear();
    EXPECT_EQ(to_stream("as tagl \"{err}a\" \"b\""), 0);
    m = out.markup();
    EXPECT_NE(m.find("{err}ab"), std::string::npos) << m;

    out.clear();
    EXPECT_EQ(to_stream("_asis \"{hline 2}\""), 0);
    EXPECT_EQ(out.text(), "{hline 2}");

    out.clear();
    EXPECT_EQ(to_stream("\"{hline 2}\" _col(5) \"x\""), 0);
    EXPECT_EQ(out.text(), "--  x");

    // Before version 7 every piece is plain text.
    out.clear();
    version_in_force = 600;
    EXPECT_EQ(to_stream("\"{hline 2}\" _col(12) \"x\""), 0);
    EXPECT_EQ(out.text(), "{hline 2}  x");
}

TEST_F(DisplayTest, ContinueLeavesLineOpen)
{
    EXPECT_EQ(to_stream("\"a\" _continue"), 0);
    EXPECT_EQ(to_stream("\"b\""), 0);
    EXPECT_EQ(out.lines().size(), 1u);
    EXPECT_EQ(out.text(), "ab");
}

TEST_F(DisplayTest, EntryRules)
{
    by_state = 1;
    EXPECT_EQ(to_stream("\"x\""), 190);
    by_state = 0;

    // Before version 2.2 display ignores quietly; from it on it does not.
    out.clear();
    out_quiet_level = QUIET_QUIETLY;
    version_in_force = 200;
    EXPECT_EQ(to_stream("\"old\""), 0);
    EXPECT_EQ(out_quiet_level, QUIET_QUIETLY);
    version_in_force = KELVO_VERSION;
    EXPECT_EQ(to_stream("\"new\""), 0);
    out_quiet_level = QUIET_NONE;
    EXPECT_EQ(out.text(), "old");
}

TEST_F(DisplayTest, DiG)
{
    const uint8_t saved = di_g;
    di_g = 0;
    EXPECT_EQ(to_stream("\"x\""), 0);
    text = "\"hidden\"";
    tok_init(&cmd_tok, text.data());
    EXPECT_EQ(di_g_cmd(0), 0);
    di_g = 1;
    text = "\"shown\"";
    tok_init(&cmd_tok, text.data());
    EXPECT_EQ(di_g_cmd(0), 0);
    di_g = saved;
    EXPECT_EQ(out.text(), "x\nshown");
}

TEST_F(DisplayTest, IntArgument)
{
    struct Case {
        const char *text;
        int rc;
        int value;
    } cases[] = {
        {"", 0, 7},          // absent: the default
        {"x", 0, 7},
        {"(3)", 0, 3},
        {"( -5 )", 0, -5},
        {"(+400)", 0, 400},
        {"(401)", 198, 7},
        {"(99999999999)", 198, 7},
        {"(-99999999999)", 198, 7},
        {"(3", 198, 7},
        {"(3x)", 198, 7},
        {"(-)", 198, 7},
        {"()", 198, 7},
        {"(1.5)", 198, 7},
    };
    for (const Case &c : cases) {
        std::string t = c.text;
        Tokenizer tok;
        tok_init(&tok, t.data());
        int v = 0;
        EXPECT_EQ(display_int_arg(&tok, &v, 7), c.rc) << c.text;
        if (c.rc == 0) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
    // The token after an absent argument is given back.
    std::string t = "word";
    Tokenizer tok;
    tok_init(&tok, t.data());
    int v = 0;
    EXPECT_EQ(display_int_arg(&tok, &v, 1), 0);
    EXPECT_STREQ(tok_get(&tok, tok_delims), "word");
}

TEST_F(DisplayTest, FormatRest)
{
    struct Case {
        const char *rest;
        int mode;
        int kind;
        const char *fmt;
    } cases[] = {
        {"9.2f next", FMT_MODE_BOTH, 1, "%9.2f"},
        {"-12s", FMT_MODE_BOTH, 2, "%-12s"},
        {"~6s", FMT_MODE_BOTH, 2, "%~6s"},
        {"td", FMT_MODE_BOTH, 1, "%td"},
        {"9.2x", FMT_MODE_BOTH, -1, ""},
        {" 9.2f", FMT_MODE_BOTH, -1, ""},   // a blank ends it at once
        {"", FMT_MODE_BOTH, -1, ""},
        {"9s", FMT_MODE_NUMERIC, -1, ""},
        // longer than a format may be: refused, not cut
        {"9.2fxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx",
         FMT_MODE_BOTH, -1, ""},
    };
    for (const Case &c : cases) {
        std::string t = c.rest;
        Tokenizer tok;
        tok_init(&tok, t.data());
        char out_fmt[FMT_SLOT_SIZE];
        EXPECT_EQ(fmt_read_rest(&tok, out_fmt, c.mode), c.kind) << c.rest;
        EXPECT_STREQ(out_fmt, c.fmt) << c.rest;
    }
    std::string t = "9.2f  next";
    Tokenizer tok;
    tok_init(&tok, t.data());
    char out_fmt[FMT_SLOT_SIZE];
    EXPECT_EQ(fmt_read_rest(&tok, out_fmt, FMT_MODE_BOTH), 1);
    EXPECT_STREQ(tok_get(&tok, tok_delims), "next");
}

}  // namespace
