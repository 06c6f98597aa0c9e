#include "engine/output/sleep_cmd.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "engine/interp/execute.h"
#include "engine/interp/tokenizer.h"
#include "tests/unit/interp/output_capture.h"

namespace {

int run_sleep(const char *args)
{
    static char line[256];
    std::snprintf(line, sizeof line, "%s", args);
    tok_init(&cmd_tok, line);
    return sleep_cmd(0);
}

struct SleepCase {
    const char *args;
    int rc;
    const char *message;
};

constexpr SleepCase kRefused[] = {
    {"-1", 198, "invalid syntax"},
    {"abc", 111, "abc not found"},
    {"10 20", 101, "20 not allowed"},
    {".", 111, ". not found"},
    {"", 198, "invalid syntax"},
};

TEST(Sleep, RefusesBadArguments) {
    for (const SleepCase &c : kRefused) {
        output_capture::Capture cap;
        EXPECT_EQ(run_sleep(c.args), c.rc) << c.args;
        EXPECT_NE(cap.text().find(c.message), std::string::npos) << c.args << ": " << cap.text();
    }
}

TEST(Sleep, WaitsAtLeastTheTimeAsked) {
    output_capture::Capture cap;
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(run_sleep("30"), 0);
    auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(30));
    EXPECT_EQ(run_sleep("0"), 0);
    EXPECT_EQ(run_sleep("0.5"), 0);
}

TEST(Sleep, APendingBreakEndsTheWait) {
    output_capture::Capture cap;
    out_break = 1;
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(run_sleep("60000"), 1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    out_break = 0;
}

TEST(PluralS, WritesTheEndingAndABlank) {
    output_capture::Capture cap;
    out_plural_s(0);
    out_text("|");
    out_plural_s(1);
    out_text("|");
    out_plural_s(2);
    out_text("|");
    EXPECT_EQ(cap.text(), "s | |s |");
}

}  // namespace
