#include "engine/interp/break_poll.h"

#include <gtest/gtest.h>

#include "engine/system/settings.h"

namespace {

// Every pollrate-th step lets events through and starts the count again, so
// a long loop polls at a steady rate rather than on every step after the
// first interval.
TEST(BreakPoll, PollsEveryIntervalAndStartsAgain) {
    const int saved = pollrate;
    pollrate = 3;
    int counter = 0;
    int polls = 0;
    for (int step = 1; step <= 9; ++step) polls += break_poll(&counter);
    EXPECT_EQ(polls, 3);
    EXPECT_EQ(counter, 0);
    EXPECT_EQ(break_poll(&counter), 0);
    EXPECT_EQ(counter, 1);
    pollrate = saved;
}

}  // namespace
