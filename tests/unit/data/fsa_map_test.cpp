// The observation-to-segment map: pages as rows grow and shrink, refills
// when the rows per segment change.
#include <gtest/gtest.h>

#include "engine/data/dsa_store.h"
#include "engine/data/fsa_map.h"

namespace {

class FsaTest : public ::testing::Test {
protected:
    DsaStore *s = nullptr;
    void SetUp() override {
        s = dsa_create(false, false);
        ASSERT_EQ(dsa_restart(s), 0);
    }
    void TearDown() override { dsa_destroy(s); }
    // The map agrees with i / n_per_S on the given rows.
    void expect_rows(std::initializer_list<uint32_t> rows) {
        for (uint32_t i : rows) EXPECT_EQ(fsa_segment(s, i), i / s->n_per_S) << i;
    }
};

TEST_F(FsaTest, PagesFollowTheRows) {
    EXPECT_EQ(s->fsa.block, 1u);
    EXPECT_EQ(fsa_segment(s, 0), 0u);
    s->n_per_S = 1000;
    s->No = FSA_PAGE_ROWS;
    ASSERT_EQ(fsa_update(s), 0);
    EXPECT_EQ(s->fsa.block, 1u);
    expect_rows({0, 999, 1000, FSA_PAGE_ROWS - 1});
    // One row more: a second page, only the new row is filled.
    s->fsa.dir[0][5] = 77;
    s->No = FSA_PAGE_ROWS + 1;
    ASSERT_EQ(fsa_update(s), 0);
    EXPECT_EQ(s->fsa.block, 2u);
    EXPECT_EQ(fsa_segment(s, 5), 77u);
    expect_rows({FSA_PAGE_ROWS});
    // New rows per segment: every row again.
    s->n_per_S = 333;
    ASSERT_EQ(fsa_update(s), 0);
    expect_rows({5, 332, 333, FSA_PAGE_ROWS - 1, FSA_PAGE_ROWS});
    // Fewer rows: surplus pages go, nothing is refilled.
    s->No = 10;
    ASSERT_EQ(fsa_update(s), 0);
    EXPECT_EQ(s->fsa.block, 1u);
    expect_rows({0, 9});
    s->No = 0;
    s->n_per_S = 0;
    ASSERT_EQ(fsa_update(s), 0);
}

TEST_F(FsaTest, FillWritesRunsOfEveryLength) {
    s->n_per_S = 7;
    s->No = 200;
    ASSERT_EQ(fsa_update(s), 0);
    for (uint32_t first = 1; first < 12; first++)
        for (uint32_t last = first; last < first + 40; last++) {
            for (uint32_t i = 0; i < 100; i++) s->fsa.dir[0][i] = 0xEEEE;
            fsa_fill(s, 0, first, last);
            EXPECT_EQ(s->fsa.dir[0][first - 1], 0xEEEE);
            EXPECT_EQ(s->fsa.dir[0][last + 1], 0xEEEE);
            for (uint32_t i = first; i <= last; i++) ASSERT_EQ(fsa_segment(s, i), i / 7) << first << " " << last;
        }
    s->No = 0;
    s->n_per_S = 0;
    fsa_update(s);
}

}  // namespace
