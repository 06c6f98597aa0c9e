#include "engine/system/shell_escape_cmd.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/interp/macro_store.h"
#include "tests/unit/interp/output_capture.h"

namespace {

std::string words_text(int n)
{
    std::string text;
    for (int i = 0; i < n; i++)
        text += " w" + std::to_string(i);
    return text;
}

TEST(ShellWords, SplitsAtBlanksUpToTheLimit) {
    std::vector<std::string> words;
    EXPECT_TRUE(shell_words_split("  a  bb c ", &words));
    EXPECT_EQ(words, (std::vector<std::string>{"a", "bb", "c"}));
    words.clear();
    EXPECT_TRUE(shell_words_split(words_text(SHELL_ARGV_MAX).c_str(), &words));
    EXPECT_EQ(static_cast<int>(words.size()), SHELL_ARGV_MAX);
    EXPECT_FALSE(shell_words_split("one more", &words));
}

TEST(Winexec, RefusesTooManyWordsAndEmptyText) {
    output_capture::Capture cap;
    EXPECT_EQ(winexec_run(words_text(SHELL_ARGV_MAX + 1).c_str()), 1004);
    EXPECT_EQ(winexec_run("   "), 198);
    EXPECT_EQ(winexec_run("true"), 0);
}

TEST(Xshell, RunsTheTerminalProgramWithTheCommandWords) {
    output_capture::Capture cap;
    macro_set("S_XSHELL2", "echo from");
    EXPECT_EQ(xshell_run("the  terminal"), 0);
    EXPECT_NE(cap.text().find("from the terminal"), std::string::npos) << cap.text();
    // The terminal program's words count toward the limit too.
    EXPECT_EQ(xshell_run(words_text(SHELL_ARGV_MAX - 1).c_str()), 1004);
    macro_set("S_XSHELL2", "");
}

TEST(Xshell, CopiesLongOutputCompletely) {
    output_capture::Capture cap;
    EXPECT_EQ(os_run_copy_output({"seq", "1", "20000"}), 0);
    const std::vector<std::string> &lines = cap.lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "20000");
}

TEST(PathInSysdir, JoinsWithOneSlashAndCuts) {
    char out[8];
    path_in_sysdir("abcdefghij", out, sizeof out);
    EXPECT_EQ(std::string(out).size(), 7u);
}

}  // namespace
