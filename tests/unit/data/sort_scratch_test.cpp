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

}  // namespace
