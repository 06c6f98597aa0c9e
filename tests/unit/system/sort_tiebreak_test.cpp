// The sort tie-break generator: a jump of n steps lands where n single steps
// do, from seeds near both ends of the range and over long jumps.
#include <gtest/gtest.h>

#include <cstdint>

#include "engine/system/sort_tiebreak.h"

namespace {

struct JumpCase {
    int seed;
    uint64_t steps;
};

TEST(SortTiebreak, SkipMatchesSingleSteps) {
    const JumpCase cases[] = {
        {1001, 0}, {1001, 1}, {1001, 2}, {1, 3}, {2147483646, 7},
        {123456789, 1000}, {1001, 2 * 1000003}, {65536, 4096},
    };
    for (const JumpCase &c : cases) {
        sortseed_set(c.seed);
        for (uint64_t k = 0; k < c.steps; ++k) sortseed_next();
        const int stepped = sortseed_get();
        sortseed_set(c.seed);
        sortseed_skip(c.steps);
        EXPECT_EQ(sortseed_get(), stepped) << "seed " << c.seed << ", " << c.steps << " steps";
    }
    sortseed_set(SORTSEED_DEFAULT);
}

}  // namespace
