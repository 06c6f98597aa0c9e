// Command-line execution: the road of a line through run_next_command, the
// prefix commands, the nested entry and Break handling.
#include <gtest/gtest.h>

#include <cstring>
#include <regex>
#include <string>

#include "engine/interp/execute.h"
#include "engine/interp/macro_store.h"
#include "engine/interp/tokenizer.h"
#include "engine/system/numeric_limits.h"
#include "engine/system/settings.h"
#include "tests/unit/interp/output_capture.h"

namespace {

// Puts a line into line_buf as read_next_line would and runs it.
int run_line(const char *text)
{
    std::snprintf(line_buf, static_cast<size_t>(line_buf_size), "%s", text);
    tok_init(&cmd_tok, line_buf);
    return run_next_command();
}

TEST(IsBlockCommand, RecognisesLoopsBehindPrefixes)
{
    struct Case {
        const char *line;
        bool block;
    };
    const Case cases[] = {
        {"foreach x of local y {", true},
        {"forv i = 1/3 {", true},
        {"forval i = 1/3 {", true},
        {"for i = 1/3 {", false},
        {"fore x in a {", false},  // foreach must be typed in full
        {"while 1 {", true},
        {"wh 1 {", true},
        {"w 1", false},
        {"capture noisily while 1 {", true},
        {"cap quietly foreach x in a {", true},
        {"ca foreach x in a {", false},
        {"capture : foreach x in a {", false},
        {"quietly display 1", false},
        {"", false},
        {"   foreach x in a {", true},
    };
    for (const Case &c : cases) {
        char text[128];
        std::snprintf(text, sizeof text, "%s", c.line);
        Tokenizer t;
        tok_init(&t, text);
        EXPECT_EQ(is_block_command(&t), c.block) << c.line;
        EXPECT_EQ(tok_rest(&t), text) << "position restored for " << c.line;
    }
}

TEST(LineHash, Formula)
{
    EXPECT_EQ(line_hash(""), 0u);
    EXPECT_EQ(line_hash("ab"), 97u * 31u + 98u);
    // 32-bit wrap before the modulus.
    std::string long_text(200, 'z');
    uint32_t h = 0;
    for (unsigned char c : long_text)
        h = h * 31u + c;
    EXPECT_EQ(line_hash(long_text.c_str()), h % 1997333137u);
}

TEST(BreakSwitch, OffStashesAPendingBreak)
{
    out_break = 1;
    EXPECT_EQ(set_break_enabled(0), 1);
    EXPECT_EQ(out_break, 0);
    EXPECT_EQ(break_stash, 1);
    EXPECT_EQ(break_off, 1);
    EXPECT_EQ(set_break_enabled(0), 0);  // no change
    EXPECT_EQ(break_stash, 1);
    EXPECT_EQ(set_break_enabled(1), 0);
    EXPECT_EQ(out_break, 1);
    EXPECT_EQ(break_stash, 0);
    EXPECT_EQ(break_off, 0);
    out_break = 0;
}

TEST(RunNextCommand, SuccessPrintsNothingMore)
{
    output_capture::Capture out;
    EXPECT_EQ(run_line("display \"a\""), 1);
    EXPECT_EQ(last_rc, 0);
    EXPECT_EQ(out.text(), "a");
    EXPECT_EQ(scratch_in_use(), 0u);
}

TEST(RunNextCommand, FailureGetsTheReturnCodeLine)
{
    output_capture::Capture out;
    EXPECT_EQ(run_line("frobnicate"), 1);
    EXPECT_EQ(last_rc, 199);
    EXPECT_EQ(out.text(), "command frobnicate is unrecognized\nr(199);");
}

TEST(RunNextCommand, CodeOneIsReportedAsBreak)
{
    output_capture::Capture out;
    EXPECT_EQ(run_line("exit 1"), 1);
    EXPECT_EQ(last_rc, 1);
    std::string text = out.text();
    EXPECT_NE(text.find("Break"), std::string::npos) << text;
    EXPECT_NE(text.find("r(1);"), std::string::npos) << text;
}

TEST(RunNextCommand, ExitEndsTheLevelWithoutReturnCodeLine)
{
    output_capture::Capture out;
    EXPECT_EQ(run_line("exit"), 0);
    EXPECT_EQ(exit_requested, 0);
    EXPECT_EQ(out.text(), "");
}

TEST(RunNextCommand, BlockCommandIsNotSubstituted)
{
    output_capture::Capture out;
    macro_set("_x", "1");
    run_line("while `x' {");
    EXPECT_EQ(line_expanded, 0);
    run_line("display \"`x'\"");
    EXPECT_EQ(line_expanded, 1);
    macro_drop("_x");
}

TEST(RunNextCommand, LoopWordFromAMacroIsSubstituted)
{
    output_capture::Capture out;
    macro_set("_w", "while");
    run_line("`w' 1 {");
    EXPECT_EQ(line_expanded, 1);
    macro_drop("_w");
}

TEST(RunNextCommand, CommandWordIsCutTo128Characters)
{
    output_capture::Capture out;
    std::string word(200, 'a');
    run_line(word.c_str());
    EXPECT_EQ(std::strlen(cmd_word), 128u);
    EXPECT_EQ(last_rc, 199);
}

TEST(RunNextCommand, RmsgTiming)
{
    output_capture::Capture out;
    rmsg = 1;
    run_line("display \"a\"");
    run_line("frobnicate");
    rmsg = 0;
    std::string text = out.text();
    std::regex ok("a\nr; t=[0-9]+\\.[0-9]{2} [0-9]+:[0-9]{2}:[0-9]{2}\n");
    std::regex fail("r\\(199\\); t=[0-9]+\\.[0-9]{2} [0-9]+:[0-9]{2}:[0-9]{2}");
    EXPECT_TRUE(std::regex_search(text, ok)) << text;
    EXPECT_TRUE(std::regex_search(text, fail)) << text;
    EXPECT_GE(rmsg_time_value, 0.0);
}

TEST(Prefixes, CaptureKeepsTheCodeAndShowsNothing)
{
    output_capture::Capture out;
    rc_captured = -1;
    EXPECT_EQ(run_line("capture frobnicate"), 1);
    EXPECT_EQ(last_rc, 0);
    EXPECT_EQ(rc_captured, 199);
    EXPECT_EQ(run_line("capture: display \"hidden\""), 1);
    EXPECT_EQ(rc_captured, 0);
    EXPECT_EQ(out.text(), "");
    EXPECT_EQ(out_quiet_level, QUIET_NONE);
}

TEST(Prefixes, CaptureAbsorbsABreak)
{
    output_capture::Capture out;
    run_line("capture exit 1");
    EXPECT_EQ(rc_captured, 1);
    EXPECT_EQ(out_break, 0);
    EXPECT_EQ(break_stash, 0);
    EXPECT_EQ(last_rc, 0);
}

TEST(Prefixes, QuietlyAndNoisily)
{
    output_capture::Capture out;
    run_line("quietly display \"a\"");
    EXPECT_EQ(out.text(), "");
    run_line("quietly frobnicate");  // errors pass quietly
    EXPECT_EQ(last_rc, 199);
    EXPECT_NE(out.text().find("command frobnicate is unrecognized"), std::string::npos);
    out.clear();
    run_line("capture quietly display \"b\"");  // stays fully quiet
    run_line("capture noisily display \"c\"");
    run_line("qui: noisily display \"d\"");
    EXPECT_EQ(out.text(), "c\nd");
    EXPECT_EQ(out_quiet_level, QUIET_NONE);
}

TEST(Prefixes, BreakAndVarabbrevAreRestored)
{
    output_capture::Capture out;
    run_line("nobreak display \"a\"");
    EXPECT_EQ(break_enabled, 1);
    run_line("novarabbrev display \"b\"");
    EXPECT_EQ(varabbrev, 1);
    varabbrev = 0;
    run_line("varabbrev display \"c\"");
    EXPECT_EQ(varabbrev, 0);
    varabbrev = 1;
    EXPECT_EQ(out.text(), "a\nb\nc");
}

TEST(ExecCommandText, RunsAtOnceAndRestoresTheTokenizer)
{
    output_capture::Capture out;
    char outer[] = "outer1 outer2";
    tok_init(&cmd_tok, outer);
    tok_get(&cmd_tok, tok_delims);
    macro_set("_x", "expanded");
    EXPECT_EQ(exec_command_text("display \"`x'\""), 0);
    EXPECT_EQ(exec_command_text("frobnicate"), 199);
    EXPECT_STREQ(tok_get(&cmd_tok, tok_delims), "outer2");
    // No substitution and no return-code line.
    EXPECT_EQ(out.text(), "`x'\ncommand frobnicate is unrecognized");
    macro_drop("_x");
}

TEST(ExecCommandText, TooLongIsRefused)
{
    output_capture::Capture out;
    std::string text(static_cast<size_t>(line_max), 'a');
    EXPECT_NE(exec_command_text(text.c_str()), 0);
}

TEST(RunCommandLine, RefusedWhileTheEngineRuns)
{
    output_capture::Capture out;
    int rc = -1;
    engine_executing = 1;
    EXPECT_EQ(run_command_line("display \"x\"", &rc, false), 0);
    EXPECT_EQ(rc, -1);
    engine_executing = 0;
    int rate = pollrate;
    EXPECT_EQ(run_command_line("display \"y\"", &rc, false), 1);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(pollrate, rate);
    EXPECT_EQ(gui_run_active, 0);
    EXPECT_EQ(out.text(), "y");
}

}  // namespace
