// The data-changed number and the temporary-variable rule.
#include <gtest/gtest.h>

#include "engine/data/ds_changes.h"
#include "engine/data/dsa_growth.h"
#include "engine/data/dsa_store.h"
#include "engine/system/settings.h"

namespace {

class ChangesTest : public ::testing::Test {
protected:
    DsaStore *s = nullptr;
    int16_t saved_version = 0;
    void SetUp() override {
        saved_version = version_in_force;
        s = dsa_create(true, true);
        ASSERT_EQ(dsa_restart(s), 0);
        for (const char *name : {"x", "_x", "__x", "(e)"}) ASSERT_EQ(dsa_add_var(s, ST_BYTE, name), 0);
        ds_changed = 0;
    }
    void TearDown() override {
        version_in_force = saved_version;
        dsa_destroy(s);
    }
};

TEST_F(ChangesTest, TemporaryVariablesDependOnVersion) {
    struct Case {
        int16_t version;
        int var;
        bool counts;
    };
    const Case cases[] = {
        {1420, 1, true}, {1420, 2, true}, {1420, 3, false}, {1420, 4, false},
        {1110, 2, true}, {1000, 2, false}, {1000, 3, false}, {1000, 1, true},
    };
    for (const Case &c : cases) {
        version_in_force = c.version;
        ds_changed = 0;
        int count0 = ds_change_count;
        ds_var_changed(c.var);
        EXPECT_EQ(ds_changed, c.counts ? 1 : 0) << c.version << " " << c.var;
        EXPECT_EQ(ds_change_count, count0 + 1);
    }
}

TEST_F(ChangesTest, ChangedNumberWrapsToOne) {
    ds_changed = 32765;
    ds_var_changed(1);
    EXPECT_EQ(ds_changed, 32766);
    ds_var_changed(1);
    EXPECT_EQ(ds_changed, 1);
}

TEST_F(ChangesTest, VarsNoted) {
    ds_vars_seen = 0;
    int count0 = ds_change_count;
    EXPECT_EQ(ds_vars_noted(4), 4);
    EXPECT_EQ(ds_changed, 2);            // x and _x count at 14.2
    EXPECT_EQ(ds_change_count, count0 + 4);
    ds_changed = 0;
    ds_vars_noted(4);                    // nothing new
    EXPECT_EQ(ds_changed, 0);
    EXPECT_EQ(ds_change_count, count0 + 4);
    ds_changed = 3;
    ds_vars_seen = 0;
    ds_vars_noted(4);                    // already changed: nothing counted
    EXPECT_EQ(ds_change_count, count0 + 4);
    EXPECT_EQ(ds_vars_seen, 4);
}

}  // namespace
