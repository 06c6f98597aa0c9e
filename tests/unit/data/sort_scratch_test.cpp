// The sorts' kept working memory: a block is reused while it is large
// enough, replaced by a larger one when asked, and every byte asked for can
// be written.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/data/sort_scratch.h"

namespace {

TEST(SortScratch, ReusesAndGrowsBlocks) {
    sort_scratch_release();
    auto *a = static_cast<unsigned char *>(sort_scratch_get(SORT_SCRATCH_PAIRS, 1000));
    ASSERT_NE(a, nullptr);
    std::memset(a, 1, 1000);
    EXPECT_EQ(sort_scratch_get(SORT_SCRATCH_PAIRS, 10), a);
    auto *other = static_cast<unsigned char *>(sort_scratch_get(SORT_SCRATCH_INDEX, 1000));
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, a);
    const size_t big = size_t{9} << 20;
    auto *b = static_cast<unsigned char *>(sort_scratch_get(SORT_SCRATCH_PAIRS, big));
    ASSERT_NE(b, nullptr);
    std::memset(b, 2, big);
    EXPECT_EQ(b[big - 1], 2);
    EXPECT_EQ(sort_scratch_get(SORT_SCRATCH_PAIRS, big - 5), b);
    sort_scratch_release();
}

// A block being faulted in ahead is its user's at once: the helper never
// writes it, a second block's fault-ahead waits its turn, and growing or
// releasing a block stops the helper first.
TEST(SortScratch, FaultAheadLeavesTheBlockToItsUser) {
    sort_scratch_release();
    const size_t size = size_t{64} << 20;
    auto *a = static_cast<unsigned char *>(sort_scratch_get(SORT_SCRATCH_TEMP, size));
    ASSERT_NE(a, nullptr);
    sort_scratch_fault_ahead(SORT_SCRATCH_TEMP);
    auto *other = static_cast<unsigned char *>(sort_scratch_get(SORT_SCRATCH_RANKED, size));
    ASSERT_NE(other, nullptr);
    sort_scratch_fault_ahead(SORT_SCRATCH_RANKED);
    for (size_t k = 0; k < size; k += 512) a[k] = static_cast<unsigned char>(k >> 9 | 1);
    sort_scratch_settle();
    size_t wrong = 0;
    for (size_t k = 0; k < size; k += 512) wrong += a[k] != static_cast<unsigned char>(k >> 9 | 1);
    EXPECT_EQ(wrong, 0u);
    ASSERT_NE(sort_scratch_get(SORT_SCRATCH_RANKED, 2 * size), nullptr);
    sort_scratch_fault_ahead(SORT_SCRATCH_RANKED);
    auto *c = static_cast<unsigned char *>(sort_scratch_get(SORT_SCRATCH_RANKED, 3 * size));
    ASSERT_NE(c, nullptr);
    sort_scratch_fault_ahead(SORT_SCRATCH_RANKED);
    c[3 * size - 1] = 7;
    sort_scratch_release();
}

}  // namespace
