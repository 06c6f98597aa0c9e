// The list macro function at its length limit, the list splitter, and what
// cmd_tok reads after gettoken: cases a do-file cannot build or see.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/interp/execute.h"
#include "engine/interp/gettoken.h"
#include "engine/interp/macro_list.h"
#include "engine/interp/macro_store.h"
#include "engine/interp/tokenizer.h"
#include "engine/system/settings.h"
#include "tests/unit/interp/output_capture.h"

namespace {

class MacroListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(scratch_init(nullptr), 0);
        out_buf.assign(static_cast<size_t>(line_max), '\0');
    }
    void TearDown() override
    {
        char name[129];
        while (macro_next(nullptr, name))
            macro_drop(name);
        EXPECT_EQ(scratch_in_use(), 0u);
    }
    // Runs ": list <args>" and returns the code; the result in result().
    int run(const std::string &args)
    {
        text = args;
        Tokenizer tok;
        tok_init(&tok, text.c_str());
        return macro_list_fn(&tok, out_buf.data());
    }
    std::string result() const { return out_buf.c_str(); }

    std::string text;
    std::string out_buf;
    output_capture::Capture out;
};

TEST_F(MacroListTest, SplitKeepsQuoteKinds)
{
    struct Case {
        const char *text;
        int count;
    } cases[] = {
        {"", 0},
        {"   ", 0},
        {"a  b\tc", 2},                 // a tab belongs to its element
        {"\"a b\"c", 2},                // an element may follow a quote directly
        {"`\"a `\"b\"' c\"' d", 2},     // compound quotes nest
        {"\"open", 1},                  // runs to the end
        {"`\"open `\"x\"'", 1},
        {"x\"y z", 2},                  // quotes inside a bare word are plain
    };
    for (const Case &c : cases) {
        EXPECT_EQ(mlist_count(c.text), c.count) << c.text;
        MacroList l;
        ASSERT_EQ(mlist_parse(&l, c.text, 7), 0);
        EXPECT_EQ(l.count, c.count) << c.text;
        for (int i = 0; i < l.count; ++i)
            EXPECT_EQ(l.mark[i], 7);
        mlist_free(&l);
    }
    MacroList l;
    ASSERT_EQ(mlist_parse(&l, "`\"a `\"b\"' c\"' \"d e\" f", 1), 0);
    ASSERT_EQ(l.count, 3);
    EXPECT_STREQ(l.items[0], "a `\"b\"' c");
    EXPECT_EQ(l.quote_kind[0], 2);
    EXPECT_STREQ(l.items[1], "d e");
    EXPECT_EQ(l.quote_kind[1], 1);
    EXPECT_STREQ(l.items[2], "f");
    EXPECT_EQ(l.quote_kind[2], 0);
    mlist_free(&l);
}

TEST_F(MacroListTest, UnionThatWouldReachTheLimitFails)
{
    // A nearly full list plus one new element.
    std::string big(static_cast<size_t>(line_max) - 3, 'a');
    macro_set("_A", big.c_str());
    macro_set("_B", "bb c");
    EXPECT_EQ(run("A | B"), 920);
    EXPECT_EQ(out.text(), "extended macro function list:  resulting macro too long");
    EXPECT_EQ(result(), big);  // what was written so far stands
}

TEST_F(MacroListTest, OtherOperationsDropWhatDoesNotFit)
{
    // clean writes a bare element holding a double quote in compound quotes,
    // four characters longer: the second element no longer fits.
    std::string half(static_cast<size_t>(line_max) / 2, 'x');
    std::string quoted = "x\"" + std::string(half.size() - 5, 'w');
    macro_set("_A", (half + " " + quoted).c_str());
    EXPECT_EQ(run("clean A"), 0);
    EXPECT_EQ(result(), half);
    EXPECT_EQ(run("retokenize A"), 0);
    EXPECT_EQ(result(), half + " " + quoted);
    // Not even the first element fits: the result is empty, no error.
    std::string one = "x\"" + std::string(static_cast<size_t>(line_max) - 4, 'w');
    macro_set("_C", one.c_str());
    EXPECT_EQ(run("clean C"), 0);
    EXPECT_EQ(result(), "");
    EXPECT_EQ(out.text(), "");
}

TEST_F(MacroListTest, DifferenceAndIntersectionMatchOncePerElement)
{
    struct Case {
        const char *a, *op, *b, *want;
    } cases[] = {
        {"a b a", "-", "a", "a b"},
        {"a b a", "&", "a", "a"},
        {"a b a", "-", "a a a", "b"},
        {"a a", "in", "a", "0"},
        {"a a", "in", "a b a", "1"},
        {"", "in", "a", "1"},
        {"a b a", "===", "a a b", "1"},
        {"a b a", "==", "a a b", "0"},
        {"", "==", "", "1"},
        {"\"a\"", "==", "a", "1"},        // quote kinds do not count
        {"A", "==", "a", "0"},            // case does
    };
    for (const Case &c : cases) {
        macro_set("_A", c.a);
        macro_set("_B", c.b);
        EXPECT_EQ(run(std::string("A ") + c.op + " B"), 0) << c.a << c.op << c.b;
        EXPECT_EQ(result(), c.want) << c.a << c.op << c.b;
    }
}

TEST_F(MacroListTest, OperandForms)
{
    macro_set("_L", "l1 l2");
    macro_set("G", "g1");
    struct Case {
        const char *args;
        int rc;
        const char *want;
    } cases[] = {
        {"sizeof L", 0, "2"},
        {"sizeof local L", 0, "2"},
        {"sizeof local(L)", 0, "2"},
        {"sizeof global G", 0, "1"},
        {"sizeof global(G)", 0, "1"},
        {"sizeof G", 0, "0"},            // a bare name is a local
        {"sizeof global(G", 198, ""},
        {"sizeof loc L", 198, ""},       // the scope words are written in full
        {"L | global(G)", 0, "l1 l2 g1"},
        {"retok L", 0, "l1 l2"},
        {"reto L", 198, ""},
        {"posof \"l2\" in L", 0, "2"},
        {"posof `\"l2\"' in L", 0, "2"},
        {"posof \"l2 in L", 198, ""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(run(c.args), c.rc) << c.args;
        if (c.rc == 0) {
            EXPECT_EQ(result(), c.want) << c.args;
        }
    }
}

// After gettoken the command's tokenizer reads the source's copy, which must
// still hold the unread rest.
TEST_F(MacroListTest, GettokenLeavesTheTokenizerOnLiveText)
{
    macro_set("_src", "first second third");
    std::snprintf(line_buf, static_cast<size_t>(line_buf_size), "%s", "a : src");
    tok_init(&cmd_tok, line_buf);
    ASSERT_EQ(gettoken_cmd(0), 0);
    EXPECT_STREQ(macro_value("_a"), "first");
    // Another command's scratch use must not disturb what cmd_tok reads.
    char *b = scratch_line_alloc();
    std::memset(b, 'z', 100);
    b[100] = '\0';
    EXPECT_STREQ(tok_rest(&cmd_tok), " second third");
    EXPECT_STREQ(tok_get(&cmd_tok, tok_delims), "second");
    scratch_release(b);
}

}  // namespace
