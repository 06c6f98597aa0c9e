// Upgrade of legacy storage types to the modern ones.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>

#include "engine/data/dsa_cells.h"
#include "engine/data/dsa_growth.h"
#include "engine/data/dsa_legacy.h"
#include "engine/data/dsa_store.h"
#include "engine/system/numeric_limits.h"

namespace {

const double DOT = MissingValue::DOUBLE_DOT;

class LegacyTest : public ::testing::Test {
protected:
    DsaStore *s = nullptr;
    void SetUp() override {
        s = dsa_create(true, false);
        ASSERT_EQ(dsa_restart(s), 0);
    }
    void TearDown() override { dsa_destroy(s); }
};

TEST_F(LegacyTest, MissingValuesBecomeModernDots) {
    ASSERT_EQ(dsa_add_var(s, ST_LEGACY_INT, "i"), 0);
    ASSERT_EQ(dsa_add_var(s, ST_LEGACY_DOUBLE, "d"), 0);
    ASSERT_EQ(dsa_add_var(s, ST_LEGACY_FLOAT, "f"), 0);
    ASSERT_EQ(dsa_add_var(s, ST_LEGACY_BYTE, "b"), 0);
    ASSERT_EQ(dsa_add_obs(s, 3, false), 0);
    const double d_big = std::bit_cast<double>(MissingValue::DOUBLE_DOT_BITS + 5);
    for (int i = 1; i <= 3; i++) {
        dsa_set_num(s, 1, i, i == 2 ? DOT : 500);     // legacy "." is 32767
        dsa_set_num(s, 4, i, i);
        dsa_set_num(s, 3, i, 1.5);
    }
    double d_vals[] = {1.0, d_big, -2.0};
    for (int i = 1; i <= 3; i++) std::memcpy(dsa_cell_ptr(s, 2, i), &d_vals[i - 1], 8);
    float f_big = 0x1.fffffep127f;
    std::memcpy(dsa_cell_ptr(s, 3, 3), &f_big, 4);
    ASSERT_EQ(dsa_get_i32(s, 1, 2) & 0xFFFF, 32767);

    EXPECT_EQ(dsa_upgrade_legacy_types(), 0);
    EXPECT_EQ(s->typ[0], ST_INT);
    EXPECT_EQ(s->typ[1], ST_DOUBLE);
    EXPECT_EQ(s->typ[2], ST_FLOAT);
    EXPECT_EQ(s->typ[3], ST_BYTE);
    EXPECT_EQ(dsa_get_num(s, 1, 1), 500);
    EXPECT_EQ(std::bit_cast<uint64_t>(dsa_get_num(s, 1, 2)), std::bit_cast<uint64_t>(DOT));
    EXPECT_EQ(std::bit_cast<uint64_t>(dsa_get_num(s, 2, 2)), std::bit_cast<uint64_t>(DOT));
    EXPECT_EQ(dsa_get_num(s, 2, 3), -2.0);
    EXPECT_EQ(dsa_get_num(s, 3, 1), 1.5);
    EXPECT_EQ(std::bit_cast<uint64_t>(dsa_get_num(s, 3, 3)), std::bit_cast<uint64_t>(DOT));
    EXPECT_EQ(dsa_get_num(s, 4, 3), 3);
}

TEST_F(LegacyTest, IntegerValuesBeyondTheModernRangeAreRecast) {
    ASSERT_EQ(dsa_add_var(s, ST_LEGACY_BYTE, "b"), 0);
    ASSERT_EQ(dsa_add_obs(s, 2, false), 0);
    dsa_set_num(s, 1, 1, 120);
    dsa_set_num(s, 1, 2, DOT);
    EXPECT_EQ(dsa_upgrade_legacy_var(1), 0);
    EXPECT_EQ(s->typ[0], ST_INT);
    EXPECT_EQ(dsa_get_num(s, 1, 1), 120);
    EXPECT_EQ(std::bit_cast<uint64_t>(dsa_get_num(s, 1, 2)), std::bit_cast<uint64_t>(DOT));
    // A legacy int value above the modern range makes the variable a long.
    ASSERT_EQ(dsa_add_var(s, ST_LEGACY_INT, "i"), 0);
    dsa_set_num(s, 2, 1, 32766);
    dsa_set_num(s, 2, 2, 1);
    EXPECT_EQ(dsa_upgrade_legacy_var(2), 0);
    EXPECT_EQ(s->typ[1], ST_LONG);
    EXPECT_EQ(dsa_get_num(s, 2, 1), 32766);
}

}  // namespace
