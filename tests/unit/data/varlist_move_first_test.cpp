// Listed variables first: the variables move to the front in list order, a
// repeat moves once (to its first mention), and the list follows the moves.
#include "engine/data/varlist_move_first.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/data/dsa_cells.h"
#include "engine/data/dsa_growth.h"
#include "engine/data/dsa_store.h"
#include "engine/syntax/parse_record.h"

namespace {

class VarlistMoveFirst : public ::testing::Test {
protected:
    DsaStore *s = nullptr;
    DsaStore *prev = nullptr;
    void build() {
        s = dsa_create(false, true);
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(dsa_restart(s), 0);
        prev = dsa_make_current(s);
        ASSERT_EQ(cmd_parse_startup(), 0);
        for (const char *name : {"a", "b", "c", "d"}) ASSERT_EQ(dsa_add_var(s, ST_DOUBLE, name, "%9.0g"), 0);
        ASSERT_EQ(dsa_add_obs(s, 2, true), 0);
        for (int v = 1; v <= 4; ++v)
            for (int i = 1; i <= 2; ++i) dsa_set_num(s, v, i, 10 * v + i);
        dsa_make_current(s);
    }
    void drop() {
        cmd_parse.nvars = 0;
        dsa_make_current(prev);
        dsa_destroy(s);
    }
    std::string order() const {
        std::string r;
        for (int v = 1; v <= 4; ++v) r += dsa_var_name(s, v);
        return r;
    }
    void set_list(const std::vector<int> &vars) {
        cmd_parse.nvars = static_cast<int>(vars.size());
        for (size_t i = 0; i < vars.size(); ++i) {
            cmd_parse.vl_vr[i] = vars[i];
            cmd_parse.vl_rcp[i] = VarTsPair{nullptr, vars[i]};
        }
    }
};

TEST_F(VarlistMoveFirst, MovesInListOrderOnceEach) {
    const struct {
        std::vector<int> list;
        std::string order;
    } rows[] = {
        {{3, 1, 3, 4}, "cadb"},  // c named twice moves once, to its first place
        {{}, "abcd"},
        {{1, 2}, "abcd"},
        {{4, 4, 4}, "dabc"},
    };
    for (const auto &r : rows) {
        build();
        set_list(r.list);
        EXPECT_EQ(varlist_move_first(&cmd_parse), 0);
        EXPECT_EQ(order(), r.order);
        // The list now names the front positions, and the values moved along.
        for (int i = 0; i < cmd_parse.nvars; ++i) {
            EXPECT_EQ(cmd_parse.vl_vr[i], i + 1);
            EXPECT_EQ(cmd_parse.vl_rcp[i].var, i + 1);
        }
        const int c = static_cast<int>(order().find('c')) + 1;
        EXPECT_EQ(dsa_get_num(s, c, 2), 32);
        drop();
    }
}

}  // namespace
