// Dataset store: start, growth and re-layout, and adding, keeping, moving and
// truncating variables with their data.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/data/drop_keep.h"
#include "engine/data/ds_changes.h"
#include "engine/data/dsa_cells.h"
#include "engine/data/dsa_growth.h"
#include "engine/data/dsa_shrink.h"
#include "engine/data/dsa_store.h"
#include "engine/data/labels.h"
#include "engine/data/pool.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/numeric_limits.h"

namespace {

class StoreTest : public ::testing::Test {
protected:
    DsaStore *s = nullptr;
    void SetUp() override {
        s = dsa_create(true, true);
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(dsa_restart(s), 0);
    }
    void TearDown() override { dsa_destroy(s); }

    // Variables a, b, c, ... of the given types with n observations; cell
    // (v, i) holds 10 v + i, also as text in string variables.
    void build(const std::vector<StorageType> &types, int n) {
        for (size_t k = 0; k < types.size(); k++) {
            std::string name(1, static_cast<char>('a' + k));
            ASSERT_EQ(dsa_add_var(s, types[k], name.c_str(), "%9.0g"), 0);
        }
        ASSERT_EQ(dsa_add_obs(s, n, true), 0);
        for (int v = 1; v <= static_cast<int>(types.size()); v++)
            for (int i = 1; i <= n; i++) put(v, i, value_of(v, i));
    }
    static double value_of(int v, int i) { return 10.0 * v + i; }
    void put(int v, int i, double x) {
        if (vartype_is_str(s->typ[v - 1])) dsa_set_str(s, v, i, std::to_string(static_cast<int>(x)).c_str());
        else dsa_set_num(s, v, i, x);
    }
    double get(int v, int i) {
        if (!vartype_is_str(s->typ[v - 1])) return dsa_get_num(s, v, i);
        char buf[ST_STR_MAX + 1];
        return std::stod(dsa_get_str(s, v, i, buf));
    }
    std::string names() {
        std::string out;
        for (int v = 1; v <= static_cast<int>(s->K); v++) out += dsa_var_name(s, v);
        return out;
    }
    std::vector<int> sortlist() {
        std::vector<int> out;
        for (int16_t *p = s->srt; *p; p++) out.push_back(*p);
        return out;
    }
    void set_sortlist(std::vector<int16_t> keys) {
        keys.push_back(0);
        std::memcpy(s->srt, keys.data(), keys.size() * sizeof(int16_t));
    }
    void expect_invariants() {
        uint32_t off = 0;
        for (uint32_t v = 0; v < s->K; v++) {
            EXPECT_EQ(s->off[v], off);
            off += static_cast<uint32_t>(vartype_width(s->typ[v]));
        }
        EXPECT_EQ(s->lrec, off);
        EXPECT_GE(s->width, s->lrec);
        EXPECT_GE(s->row_cap, s->No);
        EXPECT_GE(s->lwidth, s->lrec);
        EXPECT_GE(static_cast<uint64_t>(s->ln_per_S) * s->S, s->No);
        EXPECT_EQ(cur_K, static_cast<int>(s->K));
        EXPECT_EQ(cur_N, dsa_N(s));
    }
};

TEST(StoreLifecycle, DefaultsStartAndCurrentStore) {
    DsaStore *s = dsa_create(false, true);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->state, DSA_STOPPED);
    EXPECT_EQ(s->K_max, 120);
    EXPECT_EQ(s->N_max, 2147483621);
    EXPECT_EQ(s->niceness, 5);
    EXPECT_EQ(s->waitsecs, 60);
    EXPECT_EQ(s->segment_size, 16777216u);
    EXPECT_EQ(s->memory_min, 0u);
    EXPECT_EQ(dsa_memory_max(), 0u);
    EXPECT_EQ(s->hist_seq, 2);
    dsa_tune_set_int(s, &DsaStore::K_max, 5000);
    EXPECT_EQ(s->K_max, 5000);
    ASSERT_EQ(dsa_restart(s), 0);
    EXPECT_EQ(s->state, DSA_RUNNING);
    EXPECT_EQ(dsa_restart(s), 9621);
    dsa_tune_set_int(s, &DsaStore::K_max, 200);   // running: no change
    EXPECT_EQ(s->K_max, 5000);
    EXPECT_EQ(s->lwidth, 4000u);
    EXPECT_EQ(s->ln_per_S, 4194u);
    EXPECT_EQ(s->No, 0u);
    EXPECT_EQ(dsa_N(s), 0);

    EXPECT_EQ(dsa_make_current(s), nullptr);
    EXPECT_EQ(dsa_current, s);
    EXPECT_EQ(cur_K_max, 5000);
    ASSERT_EQ(dsa_add_obs(s, 1, true), 0);
    EXPECT_EQ(s->No, 2u);
    EXPECT_EQ(cur_N, 1);
    EXPECT_EQ(dsa_make_current(nullptr), s);
    EXPECT_EQ(dsa_current, nullptr);
    EXPECT_EQ(cur_N, 0);
    dsa_make_current(s);
    dsa_destroy(s);
    EXPECT_EQ(dsa_current, nullptr);
    EXPECT_EQ(dsa_restart(nullptr), 9620);
}

TEST_F(StoreTest, AddVarAndObsFollowTheLayoutRule) {
    ASSERT_EQ(dsa_add_var(s, 0, "z"), 0);
    EXPECT_EQ(s->typ[0], 1);
    dsa_truncate_vars(s, 0);
    ASSERT_EQ(dsa_add_var(s, ST_DOUBLE, "x"), 0);
    ASSERT_EQ(dsa_add_obs(s, 5000, true), 0);
    EXPECT_EQ(s->No, 5001u);
    EXPECT_EQ(s->S, 1u);
    EXPECT_EQ(s->lwidth, 808u);
    EXPECT_EQ(s->ln_per_S, 20763u);
    EXPECT_EQ(dsa_get_num(s, 1, 5000), MissingValue::DOUBLE_DOT);
    expect_invariants();
}

TEST_F(StoreTest, ReLayoutKeepsEveryValue) {
    build({ST_DOUBLE, ST_INT, 6}, 30000);
    expect_invariants();
    // Wider rows: the data move to a new width.
    uint32_t width0 = s->width;
    ASSERT_EQ(dsa_add_var(s, 1500, "big"), 0);
    EXPECT_GT(s->width, width0);
    // More rows than the segment holds: segments are added.
    ASSERT_EQ(dsa_add_obs(s, 20000, true), 0);
    EXPECT_GT(s->S, 1u);
    expect_invariants();
    for (int i = 1; i <= 30000; i += 997)
        for (int v = 1; v <= 3; v++) ASSERT_EQ(get(v, i), value_of(v, i)) << v << " " << i;
    EXPECT_EQ(get(1, 30000), value_of(1, 30000));
    EXPECT_EQ(dsa_get_num(s, 1, 50000), MissingValue::DOUBLE_DOT);
    // Narrower again, explicitly.
    dsa_keep_vars(s, 3, false);
    ASSERT_EQ(dsa_set_width(s, s->lrec + 1), 0);
    ASSERT_EQ(fsa_update(s), 0);
    for (int i = 1; i <= 30000; i += 1009)
        for (int v = 1; v <= 3; v++) ASSERT_EQ(get(v, i), value_of(v, i)) << v << " " << i;
    EXPECT_EQ(dsa_set_width(s, s->lrec - 1), 9625);
    expect_invariants();
}

// Variables added one at a time over rows in several blocks move the rows a
// few times, not once per variable, while the accounted width follows its
// own rule; dropping most of them narrows the rows again.
TEST_F(StoreTest, AddedVariablesMoveRowsRarely) {
    build({ST_DOUBLE}, 150000);
    int moves = 0;
    for (int v = 2; v <= 40; v++) {
        const uint32_t before = s->width;
        ASSERT_EQ(dsa_add_var(s, ST_DOUBLE, ("c" + std::to_string(v)).c_str()), 0);
        moves += s->width != before;
        dsa_set_num(s, v, 150000, v);
        dsa_set_num(s, v, 1, -v);
    }
    // Doubling from 8 bytes to the 320 of 40 doubles.
    EXPECT_LE(moves, 6);
    EXPECT_GE(s->lwidth, s->lrec);
    expect_invariants();
    for (int i = 1; i <= 150000; i += 4999) ASSERT_EQ(get(1, i), value_of(1, i)) << i;
    for (int v = 2; v <= 40; v++) {
        ASSERT_EQ(dsa_get_num(s, v, 150000), v);
        ASSERT_EQ(dsa_get_num(s, v, 1), -v);
    }
    dsa_keep_vars(s, 2, false);
    EXPECT_LE(s->width, 4 * s->lrec);
    expect_invariants();
    for (int i = 1; i <= 150000; i += 4999) ASSERT_EQ(get(1, i), value_of(1, i)) << i;
    EXPECT_EQ(dsa_get_num(s, 2, 150000), 2);
}

TEST_F(StoreTest, LimitsOnVariablesAndWidth) {
    for (int v = 1; v <= 120; v++) ASSERT_EQ(dsa_add_var(s, ST_BYTE, ("v" + std::to_string(v)).c_str()), 0);
    EXPECT_EQ(dsa_add_var(s, ST_BYTE, "over"), 900);
    EXPECT_EQ(s->K, 120u);

    dsa_shutdown(s);
    dsa_tune_set_int(s, &DsaStore::K_max, 1000);
    ASSERT_EQ(dsa_restart(s), 0);
    ASSERT_EQ(dsa_add_obs(s, 2, true), 0);
    // A row wider than width_max is refused, even by a quiet store.
    dsa_set_noisy(s, false);
    int rc = 0, added = 0;
    while (rc == 0 && added < 1000) {
        rc = dsa_add_var(s, ST_STR_MAX, ("s" + std::to_string(added)).c_str());
        if (rc == 0) added++;
    }
    EXPECT_EQ(rc, 902);
    EXPECT_EQ(added, 512);
    EXPECT_EQ(s->K, 512u);
    expect_invariants();
}

TEST_F(StoreTest, MoveVarCarriesDataNamesAndSortList) {
    build({ST_DOUBLE, 5, ST_BYTE}, 4);
    set_sortlist({1, 2});
    ds_refresh_vars = 0;
    dsa_move_var(s, 1, 3, nullptr, false);
    EXPECT_EQ(names(), "bca");
    EXPECT_EQ(sortlist(), (std::vector<int>{3, 1}));
    EXPECT_EQ(ds_refresh_vars, 1);
    for (int i = 1; i <= 4; i++) {
        EXPECT_EQ(get(1, i), value_of(2, i));
        EXPECT_EQ(get(2, i), value_of(3, i));
        EXPECT_EQ(get(3, i), value_of(1, i));
    }
    EXPECT_EQ(s->typ[0], 5);
    dsa_move_var(s, 3, 1, nullptr, false);
    EXPECT_EQ(names(), "abc");
    EXPECT_EQ(sortlist(), (std::vector<int>{1, 2}));
    for (int i = 1; i <= 4; i++)
        for (int v = 1; v <= 3; v++) EXPECT_EQ(get(v, i), value_of(v, i));
    expect_invariants();
}

TEST_F(StoreTest, DropVarRenumbersSortList) {
    struct Case {
        int drop;
        std::vector<int> sort_after;
        std::string names_after;
    };
    const Case cases[] = {
        {2, {}, "acde"},
        {4, {2, 3}, "abce"},
        {1, {1, 2}, "bcde"},
        {5, {2, 3}, "abcd"},
    };
    for (const Case &c : cases) {
        dsa_keep_vars(s, 0, false);
        dsa_keep_obs(s, 0);
        build({ST_DOUBLE, ST_LONG, 7, ST_FLOAT, ST_INT}, 3);
        set_sortlist({2, 3});
        ASSERT_EQ(dsa_drop_var(s, c.drop, false), 0);
        EXPECT_EQ(names(), c.names_after) << c.drop;
        EXPECT_EQ(sortlist(), c.sort_after) << c.drop;
        for (int v = 1; v <= 4; v++) {
            int orig = c.names_after[v - 1] - 'a' + 1;
            for (int i = 1; i <= 3; i++) EXPECT_EQ(get(v, i), value_of(orig, i));
        }
        expect_invariants();
    }
    // A variable number past the last one is nothing to drop.
    EXPECT_EQ(dsa_drop_var(s, 9, false), 0);
    EXPECT_EQ(names(), "abcd");
}

TEST_F(StoreTest, DropMaskedKeepAndTruncate) {
    build({ST_DOUBLE, 3, ST_BYTE, ST_INT, ST_LONG, ST_FLOAT}, 5);
    set_sortlist({1, 4, 6});
    unsigned char *mask = dsa_drop_mask_open(s, 0);
    ASSERT_NE(mask, nullptr);
    mask[1] = mask[3] = mask[5] = 1;   // b, d and the trailing f
    ASSERT_EQ(dsa_drop_vars_masked(s, mask, true), 0);
    dsa_drop_mask_close(s, mask);
    EXPECT_EQ(names(), "ace");
    EXPECT_EQ(sortlist(), (std::vector<int>{1}));
    for (int i = 1; i <= 5; i++) {
        EXPECT_EQ(get(1, i), value_of(1, i));
        EXPECT_EQ(get(2, i), value_of(3, i));
        EXPECT_EQ(get(3, i), value_of(5, i));
    }
    expect_invariants();

    dsa_truncate_vars(s, 7);   // more than there are: nothing happens
    EXPECT_EQ(s->K, 3u);
    set_sortlist({3, 1});
    dsa_keep_vars(s, 2, true);
    EXPECT_EQ(names(), "ac");
    EXPECT_TRUE(sortlist().empty());
    EXPECT_EQ(s->lrec, 8u + 1u);
    dsa_truncate_vars(s, 1);
    EXPECT_EQ(names(), "a");
    EXPECT_EQ(s->lrec, 8u);
    EXPECT_EQ(get(1, 5), value_of(1, 5));
    expect_invariants();
}

TEST_F(StoreTest, ObservationsKeepTruncateAndDropMarked) {
    build({ST_INT, ST_BYTE}, 6);
    for (int i = 1; i <= 6; i++) dsa_set_byte(s, 2, i, i % 2);   // odd rows marked
    dsa_drop_obs_marked(s, 2);
    EXPECT_EQ(dsa_N(s), 3);
    for (int i = 1; i <= 3; i++) EXPECT_EQ(get(1, i), value_of(1, 2 * i));
    dsa_keep_obs(s, 2);
    EXPECT_EQ(cur_N, 2);
    dsa_drop_all_obs(s);
    EXPECT_EQ(s->No, 1u);
    EXPECT_EQ(dsa_N(s), 0);
    dsa_keep_obs(s, 0);
    EXPECT_EQ(s->No, 0u);
    ASSERT_EQ(dsa_add_obs(s, 1, true), 0);
    EXPECT_EQ(s->No, 2u);
    expect_invariants();
}

TEST_F(StoreTest, DatasetClearKeepsValueLabelsUnlessAsked) {
    build({ST_DOUBLE}, 2);
    int truncated = -1;
    var_label_set(1, "a label", &truncated);
    EXPECT_EQ(truncated, 0);
    char label[VARLABEL_SIZE];
    EXPECT_STREQ(var_label_get(1, label), "a label");
    ASSERT_NE(pool_create("yesno", POOL_VALUE_LABEL, 8, 8), nullptr);
    std::strcpy(dataset_label, "data");
    ds_changed = 5;
    dataset_clear(false);
    EXPECT_EQ(s->K, 0u);
    EXPECT_EQ(dsa_N(s), 0);
    EXPECT_EQ(cur_K, 0);
    EXPECT_EQ(ds_changed, 0);
    EXPECT_EQ(ds_vars_seen, 0);
    EXPECT_STREQ(dataset_label, "");
    EXPECT_EQ(var_label_find("a"), nullptr);
    EXPECT_NE(vlab_find("yesno"), nullptr);
    dataset_clear(true);
    EXPECT_EQ(vlab_find("yesno"), nullptr);
}

TEST_F(StoreTest, DropVarlistKeepsTheSampleMarkerUntilTheEnd) {
    build({ST_DOUBLE, ST_INT, ST_BYTE, ST_LONG}, 3);
    std::strcpy(dsa_var_name(s, 3), "(e)");
    set_sortlist({1, 2, 4});
    std::vector<int32_t> vr(130);
    std::vector<VarTsPair> rcp(130);
    ParseRecord *pr = new ParseRecord{};
    pr->vl_vr = vr.data();
    pr->vl_rcp = rcp.data();
    pr->vl_capacity = 130;

    // keep a: b and d go, "(e)" stays.
    pr->nvars = 1;
    vr[0] = 1;
    ds_changed = 0;
    ASSERT_EQ(drop_varlist(pr, true), 0);
    EXPECT_EQ(pr->nvars, 2);
    EXPECT_EQ(names(), "a(e)");
    EXPECT_EQ(sortlist(), (std::vector<int>{1}));
    EXPECT_EQ(ds_changed, 2);
    EXPECT_EQ(ds_vars_seen, 2);
    EXPECT_EQ(get(1, 3), value_of(1, 3));

    // Keeping everything drops nothing.
    pr->nvars = 1;
    vr[0] = 1;
    ASSERT_EQ(drop_varlist(pr, true), 0);
    EXPECT_EQ(names(), "a(e)");

    // drop a: "(e)" goes with it and the dataset is cleared.
    pr->nvars = 2;
    vr[0] = 1;
    vr[1] = 1;
    ASSERT_EQ(drop_varlist(pr, false), 0);
    EXPECT_EQ(s->K, 0u);
    EXPECT_EQ(dsa_N(s), 0);
    EXPECT_EQ(ds_changed, 0);
    delete pr;
}

}  // namespace
