// preserve and restore at the level of the data: the copy is independent of
// later changes (strL values included), restore with keep works twice, and
// restore with not keeps the changed data.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/data/dsa_cells.h"
#include "engine/data/dsa_growth.h"
#include "engine/data/dsa_store.h"
#include "engine/data/preserve_cmd.h"
#include "engine/data/strl.h"
#include "engine/interp/exec_levels.h"

namespace {

class PreserveTest : public ::testing::Test {
protected:
    DsaStore *prev = nullptr;
    void SetUp() override {
        DsaStore *s = dsa_create(false, true);
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(dsa_restart(s), 0);
        prev = dsa_make_current(s);
        ASSERT_EQ(dsa_add_var(s, ST_INT, "x"), 0);
        ASSERT_EQ(dsa_add_var(s, ST_STRL, "t"), 0);
        ASSERT_EQ(dsa_add_obs(s, 3, true), 0);
        for (int i = 1; i <= 3; ++i) {
            dsa_set_num(s, 1, i, i);
            const char *text = i == 2 ? "two" : "other";
            ASSERT_EQ(dsa_set_strl_bytes(s, 2, i, GSO_TEXT, static_cast<int>(std::strlen(text)) + 1,
                                         text), 0);
        }
        preserve_mark = -1;
    }
    void TearDown() override {
        preserve_discard_all();
        DsaStore *mine = dsa_make_current(prev);
        dsa_destroy(mine);
    }
    static void change() {
        dsa_set_num(dsa_current, 1, 2, 99);
        const char *text = "changed";
        dsa_set_strl_bytes(dsa_current, 2, 2, GSO_TEXT, 8, text);
    }
    static void expect_original() {
        ASSERT_NE(dsa_current, nullptr);
        EXPECT_EQ(dsa_N(dsa_current), 3);
        EXPECT_EQ(dsa_get_num(dsa_current, 1, 2), 2);
        char buf[STRL_GET_MAX + 1];
        EXPECT_STREQ(dsa_get_str(dsa_current, 2, 2, buf), "two");
    }
};

TEST_F(PreserveTest, RoundTripsAndErrors) {
    EXPECT_EQ(restore_data(0), 622);
    ASSERT_EQ(preserve_data(true), 0);
    EXPECT_EQ(preserve_data(true), 621);
    change();
    ASSERT_EQ(restore_data(0), 0);
    expect_original();
    EXPECT_EQ(preserve_mark, -1);
}

TEST_F(PreserveTest, KeepRestoresTheSameCopyTwice) {
    ASSERT_EQ(preserve_data(true), 0);
    change();
    ASSERT_EQ(restore_data(RESTORE_KEEP), 0);
    expect_original();
    change();
    ASSERT_EQ(restore_data(RESTORE_KEEP), 0);
    expect_original();
    ASSERT_EQ(restore_data(0), 0);
    EXPECT_EQ(restore_data(0), 622);
}

TEST_F(PreserveTest, NotKeepsTheChangedData) {
    ASSERT_EQ(preserve_data(true), 0);
    change();
    ASSERT_EQ(restore_data(RESTORE_NOT), 0);
    EXPECT_EQ(dsa_get_num(dsa_current, 1, 2), 99);
    EXPECT_EQ(preserve_mark, -1);
    EXPECT_EQ(preserve_data(false), 0);
    ASSERT_EQ(restore_data(0), 0);
    EXPECT_EQ(dsa_get_num(dsa_current, 1, 2), 99);
}

}  // namespace
