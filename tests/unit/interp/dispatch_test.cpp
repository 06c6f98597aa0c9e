// The abbreviation rule and the command table's order: which row a word
// selects, under which version, in which program.
#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "engine/interp/command_table.h"
#include "engine/interp/dispatch.h"
#include "engine/interp/execute.h"
#include "engine/interp/tokenizer.h"
#include "engine/system/settings.h"
#include "tests/unit/interp/output_capture.h"

namespace {

struct AbbrevCase {
    const char *word;
    const char *name;
    int min;
    int expected;
};

TEST(AbbrevMatch, Rule)
{
    const AbbrevCase cases[] = {
        {"sum", "summarize", 2, 1},
        {"su", "summarize", 2, 1},
        {"s", "summarize", 2, 0},
        {"summarize", "summarize", 2, 1},
        {"summarizes", "summarize", 2, 0},  // longer than the name
        {"sux", "summarize", 2, 0},
        {"Sum", "summarize", 2, 0},         // case-sensitive
        {"", "", 0, 1},                     // two empty strings
        {"", "", -1, 1},
        {"", "x", 0, 0},
        {"x", "", 0, 0},
        {"t", "t", 1, 1},
        {"to", "t", 1, 0},
    };
    for (const AbbrevCase &c : cases)
        EXPECT_EQ(abbrev_match(c.word, c.name, c.min), c.expected)
            << c.word << " / " << c.name << " / " << c.min;
}

TEST(AbbrevMatch, NoCaseFoldsAsciiOnly)
{
    EXPECT_EQ(abbrev_match_nocase("SUM", "summarize", 2), 1);
    EXPECT_EQ(abbrev_match_nocase("sum", "SUMMARIZE", 2), 1);
    EXPECT_EQ(abbrev_match_nocase("S", "summarize", 2), 0);
    EXPECT_EQ(abbrev_match_nocase("\xc3\x89", "\xc3\xa9", 1), 0);
}

// The name of the row a word selects, "" when none.
std::string selects(const char *word, int version, bool reduced = false)
{
    int16_t saved = version_in_force;
    version_in_force = static_cast<int16_t>(version);
    const CmdRow *row = cmd_row_find(word, reduced);
    version_in_force = saved;
    return row ? row->name : "";
}

struct SelectCase {
    const char *word;
    int version;
    const char *expected;
};

TEST(CommandTable, WordSelectsRowInTableOrder)
{
    const SelectCase cases[] = {
        {"q", 1420, "query"},
        {"qui", 1420, "quietly"},
        {"e", 1420, "exit"},
        {"g", 1420, "generate"},
        {"l", 1420, "list"},
        {"u", 1420, "use"},
        {"n", 1420, "noisily"},
        {"di", 1420, "display"},
        {"d", 1420, ""},
        {"do", 1420, "do"},
        {"_e", 1420, "_exact_msa"},
        {"_est", 1420, "_estimates"},
        {"ren", 1100, "rename"},
        {"ren", 1200, ""},
        {"est", 700, "estimates"},
        {"est", 800, ""},
        {"eret", 800, "ereturn"},
        {"eret", 700, ""},
        {"gr", 700, "graph"},
        {"gr", 800, ""},
        {"t", 1420, "t"},
        {"tolva", 1420, "tolva"},
        {"to", 1420, ""},
        {"summarizes", 1420, ""},
        {"su", 1420, "summarize"},
        {"cap", 1420, "capture"},
        {"ca", 1420, ""},
        {"cp", 600, "cp"},
        {"cp", 500, ""},
        {"gl", 1420, "global"},
        {"loc", 1420, "local"},
        {"lo", 1420, "lookup"},
        {"log", 1420, "log"},
        {"nobreak", 1420, "nobreak"},
        {"novarabbrev", 1420, "novarabbrev"},
        {"y", 1420, ""},
        {"Display", 1420, ""},
        {"1abc", 1420, ""},
    };
    for (const SelectCase &c : cases)
        EXPECT_EQ(selects(c.word, c.version), c.expected) << c.word << " under " << c.version;
}

TEST(CommandTable, WindowedRowsOnlyInTheWindowedProgram)
{
    ASSERT_FALSE(cmd_table_windowed);
    EXPECT_EQ(selects("window", 1420), "");
    EXPECT_EQ(selects("edit", 1420), "");
    EXPECT_EQ(selects("use_dlg", 1420), "");
    cmd_table_windowed = true;
    EXPECT_EQ(selects("window", 1420), "window");
    EXPECT_EQ(selects("ed", 1420), "edit");
    cmd_table_windowed = false;
}

TEST(CommandTable, ReducedSet)
{
    const SelectCase cases[] = {
        {"display", 1420, ""},
        {"foreach", 1420, "foreach"},
        {"forv", 1420, "forvalues"},
        {"q", 1420, "quietly"},
        {"q", 700, ""},
        {"qui", 700, "quietly"},
        {"cap", 1420, "capture"},
        {"t", 1420, "t"},
        {"tolva", 1420, "tolva"},
        {"_byobs", 1420, "_byobs"},
        {"n", 1420, "noisily"},
    };
    for (const SelectCase &c : cases)
        EXPECT_EQ(selects(c.word, c.version, true), c.expected) << c.word << " under " << c.version;
}

// Runs one word (and the rest of its line) through the dispatcher.
int dispatch_line(const char *line)
{
    static char text[256];
    std::snprintf(text, sizeof text, "%s", line);
    tok_init(&cmd_tok, text);
    std::snprintf(cmd_word, sizeof cmd_word, "%s", tok_get(&cmd_tok, tok_delims));
    return cmd_dispatch();
}

TEST(CmdDispatch, UnbuiltAndUnknownWordsAreUnrecognized)
{
    output_capture::Capture out;
    EXPECT_EQ(dispatch_line("tolva"), 199);
    EXPECT_EQ(out.text(), "command tolva is unrecognized");
    out.clear();
    EXPECT_EQ(dispatch_line("frobnicate"), 199);
    EXPECT_EQ(out.text(), "command frobnicate is unrecognized");
    out.clear();
    EXPECT_EQ(dispatch_line("1abc"), 199);
    EXPECT_EQ(out.text(), "1abc is not a valid command name");
}

TEST(CmdDispatch, EmptyCommentAndLonePeriod)
{
    output_capture::Capture out;
    EXPECT_EQ(dispatch_line(""), 0);
    EXPECT_EQ(dispatch_line("*comment"), 0);
    EXPECT_EQ(dispatch_line("."), 0);
    EXPECT_EQ(dispatch_line(". display \"hi\""), 0);
    EXPECT_EQ(out.text(), "hi");
}

TEST(CmdDispatch, ReducedSetSkipsOtherWords)
{
    output_capture::Capture out;
    cmd_execute = 0;
    EXPECT_EQ(dispatch_line("display \"hi\""), 0);
    EXPECT_EQ(dispatch_line("frobnicate"), 0);
    cmd_execute = 1;
    EXPECT_EQ(out.text(), "");
}

TEST(CmdDispatch, PrologueCountsAndResets)
{
    output_capture::Capture out;
    cmd_counter = CMD_COUNTER_WRAP - 1;
    out_class = OUT_ERROR;
    dispatch_line("");
    EXPECT_EQ(cmd_counter, 1);
    EXPECT_EQ(out_class, OUT_RESULT);
    dispatch_line("");
    EXPECT_EQ(cmd_counter, 2);
}

// A command whose memory runs out fails with 909 and its message; the
// engine goes on. A real container that cannot grow stands for one case.
int handler_out_of_memory(int) { throw std::bad_alloc(); }
int handler_vector_too_large(int)
{
    std::vector<char> v;
    v.resize(v.max_size() + 1);
    return 0;
}
int handler_returns_mode(int mode) { return mode; }

TEST(CmdCall, OutOfMemoryIsReturnCode909)
{
    for (CmdHandler h : {&handler_out_of_memory, &handler_vector_too_large}) {
        output_capture::Capture out;
        EXPECT_EQ(cmd_call(h, 0), 909);
        EXPECT_EQ(out.text(), "op. sys. refuses to provide memory");
    }
    output_capture::Capture out;
    EXPECT_EQ(cmd_call(&handler_returns_mode, 7), 7);
    EXPECT_EQ(out.text(), "");
}

}  // namespace
