#include "engine/system/time_stamp.h"

#include <gtest/gtest.h>

namespace {

TEST(TimeStamps, HundredthsTruncate)
{
    TimeStamp a{};
    TimeStamp b{};
    a.time = 10;
    a.millitm = 990;
    b.time = 12;
    b.millitm = 5;
    int s = 0;
    int h = 0;
    timestamp_hundredths(a, b, &s, &h);
    EXPECT_EQ(s, 1);
    EXPECT_EQ(h, 2);
    EXPECT_DOUBLE_EQ(timestamp_elapsed(a, b), 1.015);
}

}  // namespace
