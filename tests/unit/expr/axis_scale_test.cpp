// Axis scales: ticks on 1, 2, 5 steps that cover the range with the least
// waste within the label limit, and two plain ticks where nothing fits.
#include "engine/expr/axis_scale.h"

#include <gtest/gtest.h>

namespace {

TEST(AxisScale, ChoosesTheLeastWastefulScaleWithinTheLimit) {
    const struct {
        double lo, hi;
        int maxcount;
        int count;
        double first, last, step;
    } rows[] = {
        {0, 100, 6, 6, 0, 100, 20},
        {0, 10, 10, 6, 0, 10, 2},  // eleven ticks by 1 would exceed the limit
        {3, 97, 5, 3, 0, 100, 50},
        {-1.3, 2.6, 8, 6, -2, 3, 1},
        {0, 1, 2, 2, 0, 1, 1},   // fewer than three labels: the plain two ticks
        {5, 5, 6, 2, 5, 5, 1},   // no range
    };
    for (const auto &r : rows) {
        double first = -1, last = -1, step = -1;
        const int n = axis_scale_choose(r.lo, r.hi, r.maxcount, &first, &last, &step);
        SCOPED_TRACE(testing::Message() << r.lo << " " << r.hi << " " << r.maxcount);
        EXPECT_EQ(n, r.count);
        EXPECT_DOUBLE_EQ(first, r.first);
        EXPECT_DOUBLE_EQ(last, r.last);
        EXPECT_DOUBLE_EQ(step, r.step);
    }
}

TEST(AxisScale, OneFitRecordsItsWaste) {
    AxisScale s{};
    s.count = 3;
    axis_scale_try({3, 97}, &s);
    EXPECT_EQ(s.count, 3);
    EXPECT_DOUBLE_EQ(s.first, 0);
    EXPECT_DOUBLE_EQ(s.last, 100);
    EXPECT_DOUBLE_EQ(s.waste, 6);
}

}  // namespace
