#include "engine/interp/shell_escape.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/interp/execute.h"
#include "engine/interp/tokenizer.h"
#include "tests/unit/interp/output_capture.h"

using output_capture::Capture;

namespace {

// Runs a handler with cmd_tok over the rest of a command line.
int run(int (*handler)(int), const char *rest)
{
    Tokenizer saved;
    tok_save(&cmd_tok, &saved);
    tok_init(&cmd_tok, rest);
    const int rc = handler(0);
    tok_restore(&cmd_tok, &saved);
    return rc;
}

TEST(ShellEscape, RefusedUnderByBeforeAnythingRuns)
{
    const int saved = by_state;
    by_state = 1;
    for (auto handler : {shell_cmd, xshell_cmd, winexec_cmd}) {
        for (const char *rest : {"", "echo x", "!echo x"}) {
            Capture cap;
            EXPECT_EQ(run(handler, rest), 190) << rest;
            EXPECT_EQ(cap.text(), "request may not be combined with by") << rest;
        }
    }
    by_state = saved;
}

TEST(ShellEscape, WinexecNeedsAProgram)
{
    Capture cap;
    EXPECT_EQ(run(winexec_cmd, "   "), 198);
    EXPECT_EQ(cap.text(), "invalid syntax");
}

TEST(ShellEscape, ShellRunsTheRestOfTheLine)
{
    Capture cap;
    EXPECT_EQ(run(shell_cmd, "  echo kelvo-shell-test"), 0);
    EXPECT_NE(cap.text().find("kelvo-shell-test"), std::string::npos);
}

}  // namespace
