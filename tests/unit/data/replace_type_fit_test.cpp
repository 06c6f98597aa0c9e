// Storage-type fitting and the type change behind promotion.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/data/dsa_cells.h"
#include "engine/data/dsa_growth.h"
#include "engine/data/dsa_store.h"
#include "engine/data/labels.h"
#include "engine/data/type_fit.h"
#include "engine/system/numeric_limits.h"

namespace {

TEST(TypeFit, StorageTypeForValue) {
    const double DOT = MissingValue::DOUBLE_DOT;
    struct Case {
        StorageType t;
        double x;
        StorageType want;
    };
    const Case cases[] = {
        {ST_BYTE, 100, ST_BYTE},        {ST_BYTE, 101, ST_INT},
        {ST_BYTE, -127, ST_BYTE},       {ST_BYTE, -128, ST_INT},
        {ST_BYTE, 32740, ST_INT},       {ST_BYTE, 32741, ST_LONG},
        {ST_INT, -32768, ST_LONG},      {ST_INT, 2147483620.0, ST_LONG},
        {ST_LONG, 2147483621.0, ST_DOUBLE}, {ST_LONG, -2147483648.0, ST_DOUBLE},
        {ST_BYTE, 2.5, ST_FLOAT},       {ST_INT, -0.5, ST_FLOAT},
        {ST_LONG, 2.5, ST_DOUBLE},      {ST_BYTE, 1e10, ST_DOUBLE},
        {ST_BYTE, DOT, ST_BYTE},        {ST_FLOAT, 16777217, ST_FLOAT},
        {ST_FLOAT, 1e300, ST_FLOAT},    {ST_DOUBLE, 1, ST_DOUBLE},
    };
    for (const Case &c : cases)
        EXPECT_EQ(storage_type_for_value(c.t, c.x), c.want) << c.t << " " << c.x;
    EXPECT_EQ(is_integer_storage_type(ST_LONG), 1);
    EXPECT_EQ(is_integer_storage_type(ST_LEGACY_BYTE), 1);
    EXPECT_EQ(is_integer_storage_type(ST_FLOAT), 0);
    EXPECT_EQ(is_integer_storage_type(10), 0);
}

class RecastTest : public ::testing::Test {
protected:
    DsaStore *s = nullptr;
    DsaStore *prev = nullptr;
    void SetUp() override {
        s = dsa_create(false, true);
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(dsa_restart(s), 0);
        prev = dsa_make_current(s);
    }
    void TearDown() override {
        dsa_make_current(prev);
        dsa_destroy(s);
    }
};

// The recast column takes the old one's place: name, position, values,
// display format (a default one follows the type) and the sort list.
TEST_F(RecastTest, KeepsPlaceNameValuesAndSortList) {
    ASSERT_EQ(dsa_add_var(s, ST_INT, "a", "%8.0g"), 0);
    ASSERT_EQ(dsa_add_var(s, ST_BYTE, "b", "%5.2f"), 0);
    ASSERT_EQ(dsa_add_var(s, static_cast<StorageType>(3), "c", "%9s"), 0);
    ASSERT_EQ(dsa_add_obs(s, 4, true), 0);
    for (int i = 1; i <= 4; ++i) {
        dsa_set_num(s, 1, i, i * 1000);
        dsa_set_num(s, 2, i, i);
        dsa_set_str(s, 3, i, "xyz");
    }
    dsa_set_num(s, 2, 4, MissingValue::of_double(1));
    s->srt[0] = 2;
    s->srt[1] = 1;
    s->srt[2] = 0;

    ASSERT_EQ(var_recast(1, ST_LONG, 4), 0);
    EXPECT_EQ(s->typ[0], ST_LONG);
    EXPECT_STREQ(dsa_var_name(s, 1), "a");
    EXPECT_STREQ(dsa_var_format(s, 1), "%12.0g");
    EXPECT_EQ(dsa_get_num(s, 1, 3), 3000);

    ASSERT_EQ(var_recast(2, ST_DOUBLE, 4), 0);
    EXPECT_STREQ(dsa_var_name(s, 2), "b");
    EXPECT_STREQ(dsa_var_format(s, 2), "%5.2f");
    EXPECT_EQ(dsa_get_num(s, 2, 2), 2);
    EXPECT_EQ(dsa_get_num(s, 2, 4), MissingValue::of_double(1));  // .a stays .a
    EXPECT_EQ(s->srt[0], 2);
    EXPECT_EQ(s->srt[1], 1);
    EXPECT_EQ(s->srt[2], 0);

    ASSERT_EQ(var_widen_str(3, 10, 4), 0);
    EXPECT_EQ(s->typ[2], 10);
    char buf[16];
    EXPECT_STREQ(dsa_get_str(s, 3, 4, buf), "xyz");
    EXPECT_EQ(s->K, 3u);
    // Too wide is cut to 2045 and said so.
    EXPECT_EQ(var_widen_str(3, 3000, 4), -1);
    EXPECT_EQ(s->typ[2], ST_STR_MAX);
    ASSERT_EQ(var_widen_str(3, ST_STRL, 4), 0);
    EXPECT_EQ(s->typ[2], ST_STRL);
    EXPECT_STREQ(dsa_get_str(s, 3, 2, buf), "xyz");
}

TEST_F(RecastTest, PromoteForValue) {
    ASSERT_EQ(dsa_add_var(s, ST_BYTE, "b"), 0);
    ASSERT_EQ(dsa_add_obs(s, 2, true), 0);
    dsa_set_num(s, 1, 1, 7);
    uint16_t t = 0;
    ASSERT_EQ(var_promote_for_value(50, 1, &t), 0);
    EXPECT_EQ(t, ST_BYTE);
    ASSERT_EQ(var_promote_for_value(40000, 1, &t), 0);
    EXPECT_EQ(t, ST_LONG);
    EXPECT_EQ(s->typ[0], ST_LONG);
    EXPECT_EQ(dsa_get_num(s, 1, 1), 7);
}

}  // namespace
