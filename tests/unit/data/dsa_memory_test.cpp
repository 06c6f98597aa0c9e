// Memory settings of the dataset store.
#include <gtest/gtest.h>

#include "engine/data/dsa_growth.h"
#include "engine/data/dsa_memory.h"
#include "engine/data/dsa_store.h"

namespace {

class MemoryTest : public ::testing::Test {
protected:
    DsaStore *s = nullptr;
    void SetUp() override {
        s = dsa_create(false, true);
        ASSERT_EQ(dsa_restart(s), 0);
    }
    void TearDown() override {
        dsa_max_memory = 0;
        dsa_destroy(s);
    }
};

TEST_F(MemoryTest, SettingsAndTheirBounds) {
    EXPECT_EQ(dsa_validate_tuning(s), 0);
    EXPECT_EQ(dsa_set_max_memory(s, 16u << 20), 198);   // 2 x segmentsize needed
    EXPECT_EQ(dsa_max_memory, 0u);
    EXPECT_EQ(dsa_set_max_memory(s, 32u << 20), 0);
    EXPECT_EQ(dsa_max_memory, 32u << 20);
    EXPECT_EQ(s->memory_max_S, 1u);
    EXPECT_EQ(dsa_set_max_memory(s, 0), 0);
    EXPECT_EQ(s->memory_max_S, 0u);

    EXPECT_EQ(dsa_set_segmentsize(s, 512u << 10), 198);
    EXPECT_EQ(dsa_set_segmentsize(s, 4294967295u), 198);
    EXPECT_EQ(dsa_set_segmentsize(s, 2u << 20), 0);
    EXPECT_EQ(s->segment_size, 2u << 20);
    EXPECT_EQ(s->state, DSA_RUNNING);

    EXPECT_EQ(dsa_set_niceness(s, 10), 0);
    EXPECT_EQ(s->waitsecs, 0);
    EXPECT_EQ(dsa_set_niceness(s, 0), 0);
    EXPECT_EQ(s->waitsecs, 1800);
    EXPECT_EQ(dsa_set_niceness(s, 11), 198);
    EXPECT_EQ(s->niceness, 0);
}

TEST_F(MemoryTest, MinMemoryKeepsSegments) {
    ASSERT_EQ(dsa_set_segmentsize(s, 1u << 20), 0);
    EXPECT_EQ(dsa_set_min_memory(s, 6u << 20), 0);
    EXPECT_EQ(s->memory_min_S, 6u);
    EXPECT_EQ(s->S, 6u);
    EXPECT_EQ(dsa_set_min_memory(s, 0), 0);
    EXPECT_EQ(s->S, 1u);
}

TEST_F(MemoryTest, DataInMemoryRefusesChanges) {
    ASSERT_EQ(dsa_add_var(s, ST_BYTE, "x"), 0);
    dsa_set_noisy(s, false);
    EXPECT_EQ(dsa_set_min_memory(s, 32u << 20), 4);
    EXPECT_EQ(dsa_set_max_memory(s, 64u << 20), 4);
    EXPECT_EQ(dsa_set_segmentsize(s, 2u << 20), 4);
    EXPECT_EQ(s->K, 1u);
    EXPECT_EQ(s->memory_min, 0u);
}

}  // namespace
