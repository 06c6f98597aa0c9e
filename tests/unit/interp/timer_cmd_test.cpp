#include "engine/interp/timer_cmd.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "engine/interp/execute.h"
#include "engine/interp/tokenizer.h"
#include "engine/system/numeric_limits.h"
#include "tests/unit/interp/output_capture.h"

namespace {

TEST(Timers, CountAndClear)
{
    timer_clear(-1);
    timer_on(3);
    timer_on(3);  // already running: not counted again
    timer_off(3);
    double secs = -1;
    double count = -1;
    timer_value(3, &secs, &count);
    EXPECT_EQ(count, 1);
    EXPECT_GE(secs, 0);
    timer_value(101, &secs, &count);
    EXPECT_TRUE(MissingValue::is_missing(secs));
    EXPECT_TRUE(MissingValue::is_missing(count));
    timer_clear(-1);
    timer_value(3, &secs, &count);
    EXPECT_EQ(count, 0);
}

TEST(TimerCommand, Syntax)
{
    output_capture::Capture out;
    struct Case {
        const char *args;
        int rc;
    };
    const Case cases[] = {
        {"on", 198},   {"on 101", 198}, {"on 0", 198},    {"on 3 4", 198},
        {"ON 3", 198}, {"on 3.5", 198}, {"on -3", 198},   {"of 3", 198},
        {"", 198},     {"clear", 0},    {"clear 7", 0},   {"on 3", 0},
        {"off 3", 0},  {"list 3", 0},   {"list 3,", 198}, {"off", 198},
    };
    for (const Case &c : cases) {
        char text[64];
        std::snprintf(text, sizeof text, "%s", c.args);
        tok_init(&cmd_tok, text);
        EXPECT_EQ(timer_cmd(0), c.rc) << c.args;
    }
    EXPECT_NE(out.text().find("  3:      0.0"), std::string::npos) << out.text();
    EXPECT_NE(out.text().find("/        1 ="), std::string::npos) << out.text();
    timer_clear(-1);
}

}  // namespace
