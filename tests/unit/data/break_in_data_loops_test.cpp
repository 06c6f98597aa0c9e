// Break while generate or replace evaluates a function that polls for it:
// the command stops with the Break code and stores no "." in its place.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "engine/data/dsa_cells.h"
#include "engine/data/dsa_growth.h"
#include "engine/data/dsa_store.h"
#include "engine/data/generate_cmd.h"
#include "engine/data/replace_cmd.h"
#include "engine/interp/execute.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/tokenizer.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/settings.h"

namespace {

class BreakInDataLoops : public ::testing::Test {
protected:
    DsaStore *s = nullptr;
    DsaStore *prev = nullptr;
    std::string line;
    int16_t version = 0;
    void SetUp() override {
        version = version_in_force;
        version_in_force = 1800;  // string functions compile from their first version on
        s = dsa_create(false, true);
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(dsa_restart(s), 0);
        prev = dsa_make_current(s);
        ASSERT_EQ(cmd_parse_startup(), 0);
        ASSERT_EQ(dsa_add_var(s, ST_DOUBLE, "x", "%10.0g"), 0);
        ASSERT_EQ(dsa_add_var(s, static_cast<StorageType>(5), "s", "%9s"), 0);
        ASSERT_EQ(dsa_add_obs(s, 3, true), 0);
        for (int i = 1; i <= 3; ++i) {
            dsa_set_num(s, 1, i, i);
            dsa_set_str(s, 2, i, "abc");
        }
        dsa_make_current(s);  // publishes the new variables and observations
    }
    void TearDown() override {
        out_break = 0;
        version_in_force = version;
        dsa_make_current(prev);
        dsa_destroy(s);
    }
    // The command word is read; cmd runs on the rest of the line.
    int run(int (*cmd)(int), const char *rest, bool pending_break) {
        line = rest;
        tok_init(&cmd_tok, line.data());
        out_break = pending_break ? 1 : 0;
        const int rc = cmd(0);
        out_break = 0;
        return rc;
    }
};

// invibeta searches by bisection and polls for Break at every step.
TEST_F(BreakInDataLoops, StopsWithTheBreakCodeAndKeepsTheData) {
    EXPECT_EQ(run(replace_cmd, "x = invibeta(2, 3, 0.5)", true), 1);
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(dsa_get_num(s, 1, i), i);
    EXPECT_EQ(run(replace_cmd, "s = \"xy\" * invibeta(2, 3, 0.5)", true), 1);
    char buf[16];
    dsa_get_str_n(s, 2, 1, buf, sizeof buf - 1);
    EXPECT_STREQ(buf, "abc");
    EXPECT_EQ(run(generate_cmd, "double y = invibeta(2, 3, 0.5)", true), 1);
    EXPECT_EQ(run(generate_cmd, "t = \"xy\" * invibeta(2, 3, 0.5)", true), 1);

    // Without Break the same expression gives a result.
    EXPECT_EQ(run(replace_cmd, "x = invibeta(2, 3, 0.5)", false), 0);
    EXPECT_GT(dsa_get_num(s, 1, 1), 0);
    EXPECT_LT(dsa_get_num(s, 1, 1), 1);
}

}  // namespace
