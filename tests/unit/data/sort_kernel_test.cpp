// The sort engine: order detection, the tie-break shuffle's reproducibility,
// stable ties, missing values and strings, and int_sort.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <vector>

#include "engine/data/dsa_cells.h"
#include "engine/data/dsa_growth.h"
#include "engine/data/dsa_shrink.h"
#include "engine/data/dsa_store.h"
#include "engine/system/sort_tiebreak.h"
#include "engine/data/sort_cmd.h"
#include "engine/interp/output_prims.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/numeric_limits.h"

namespace {

TEST(IntSort, OrdersAndUniques) {
    std::vector<int> up{1, 2, 2, 5};
    int_sort(up.data(), 4);
    EXPECT_EQ(up, (std::vector<int>{1, 2, 2, 5}));
    std::vector<int> down{3, 2, 2, 1};
    int_sort(down.data(), 4);
    EXPECT_EQ(down, (std::vector<int>{1, 2, 2, 3}));
    std::vector<int> v(1000);
    for (int k = 0; k < 1000; ++k) v[k] = (k * 7919) % 97;
    std::vector<int> want = v;
    std::sort(want.begin(), want.end());
    int_sort(v.data(), 1000);
    EXPECT_EQ(v, want);
    std::vector<int> u{5, 1, 5, 3, 1, 1};
    EXPECT_EQ(int_sort_unique(u.data(), 6), 3);
    EXPECT_EQ(std::vector<int>(u.begin(), u.begin() + 3), (std::vector<int>{1, 3, 5}));
    int one = 4;
    int_sort(&one, 1);
    EXPECT_EQ(int_sort_unique(nullptr, 0), 0);
}

class SortTest : public ::testing::Test {
protected:
    DsaStore *s = nullptr;
    DsaStore *prev = nullptr;
    void SetUp() override {
        if (cmd_parse.vl_vr == nullptr) {
            ASSERT_EQ(cmd_parse_size_varlists(100), 0);
        }
        s = dsa_create(false, true);
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(dsa_restart(s), 0);
        prev = dsa_make_current(s);
    }
    void TearDown() override {
        dsa_make_current(prev);
        dsa_destroy(s);
    }
    // key, then an id holding the original observation number
    void fill(const std::vector<double> &key) {
        ASSERT_EQ(dsa_add_var(s, ST_DOUBLE, "k"), 0);
        ASSERT_EQ(dsa_add_var(s, ST_LONG, "id"), 0);
        ASSERT_EQ(dsa_add_obs(s, static_cast<int>(key.size()), true), 0);
        for (size_t i = 0; i < key.size(); ++i) {
            dsa_set_num(s, 1, static_cast<int>(i) + 1, key[i]);
            dsa_set_num(s, 2, static_cast<int>(i) + 1, static_cast<double>(i) + 1);
        }
    }
    int sort_by(std::vector<int> vars, int stable, int first = 1, int last = -1) {
        cmd_parse.nvars = static_cast<int32_t>(vars.size());
        for (size_t k = 0; k < vars.size(); ++k) cmd_parse.vl_vr[k] = vars[k];
        cmd_parse.in_first = first;
        cmd_parse.in_last = last < 0 ? dsa_N(s) : last;
        return sort_keys_entry(stable, SORT_KERNEL_AUTO);
    }
    std::vector<double> column(int v) {
        std::vector<double> out;
        for (int i = 1; i <= dsa_N(s); ++i) out.push_back(dsa_get_num(s, v, i));
        return out;
    }
};

TEST_F(SortTest, StableKeepsTiesAndMissingSortLast) {
    const double a = MissingValue::of_double(1), z = MissingValue::of_double(26);
    const double dot = MissingValue::DOUBLE_DOT;
    std::vector<double> key;
    for (int i = 0; i < 3000; ++i) key.push_back(i % 7 == 0 ? (i % 3 == 0 ? z : i % 3 == 1 ? a : dot)
                                                            : static_cast<double>((i * 31) % 11));
    fill(key);
    ASSERT_EQ(sort_by({1}, 1), 0);
    std::vector<int> order(key.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int x, int y) { return key[x] < key[y]; });
    const std::vector<double> ids = column(2);
    for (size_t p = 0; p < order.size(); ++p) ASSERT_EQ(ids[p], order[p] + 1) << p;
    EXPECT_EQ(s->srt[0], 1);
    EXPECT_EQ(s->srt[1], 0);
    const std::vector<double> k = column(1);
    EXPECT_EQ(k.back(), z);
}

// Unstable sorts order the keys and put ties in an order that depends only
// on the sortseed.
TEST_F(SortTest, TiesFollowTheSortseed) {
    std::vector<double> key;
    for (int i = 0; i < 500; ++i) key.push_back((i * 17) % 5);
    fill(key);
    const int seed = sortseed_get();
    sortseed_set(12345);
    ASSERT_EQ(sort_by({1}, 0), 0);
    const std::vector<double> first_ids = column(2);
    const std::vector<double> keys_now = column(1);
    EXPECT_TRUE(std::is_sorted(keys_now.begin(), keys_now.end()));
    // Back to the original order, then the same seed gives the same ties.
    ASSERT_EQ(sort_by({2}, 0), 0);
    EXPECT_EQ(column(1), key);
    sortseed_set(12345);
    ASSERT_EQ(sort_by({1}, 0), 0);
    EXPECT_EQ(column(2), first_ids);
    sortseed_set(seed);
}

TEST_F(SortTest, SortedAndReversedNeedNoQuicksort) {
    std::vector<double> key;
    for (int i = 0; i < 100; ++i) key.push_back(100 - i);
    fill(key);
    const int seed = sortseed_get();
    ASSERT_EQ(sort_by({1}, 0), 0);
    EXPECT_EQ(sortseed_get(), seed);  // no shuffle drew from the generator
    EXPECT_EQ(column(2).front(), 100);
    ASSERT_EQ(sort_by({1}, 0), 0);
    EXPECT_EQ(sortseed_get(), seed);
}

TEST_F(SortTest, RangeEmptiesTheSortList) {
    fill({5, 4, 3, 2, 1});
    ASSERT_EQ(sort_by({1}, 0, 2, 4), 0);
    EXPECT_EQ(column(1), (std::vector<double>{5, 2, 3, 4, 1}));
    EXPECT_EQ(s->srt[0], 0);
}

TEST_F(SortTest, StringKeysCompareBytes) {
    ASSERT_EQ(dsa_add_var(s, static_cast<StorageType>(4), "s"), 0);
    ASSERT_EQ(dsa_add_var(s, ST_BYTE, "n"), 0);
    ASSERT_EQ(dsa_add_obs(s, 5, true), 0);
    const char *texts[] = {"b", "abcd", "B", "abc", "b"};
    const double nums[] = {2, 0, 0, 0, 1};
    for (int i = 0; i < 5; ++i) {
        dsa_set_str(s, 1, i + 1, texts[i]);
        dsa_set_num(s, 2, i + 1, nums[i]);
    }
    ASSERT_EQ(sort_by({1, 2}, 0), 0);
    char buf[8];
    const char *want[] = {"B", "abc", "abcd", "b", "b"};
    for (int i = 0; i < 5; ++i) EXPECT_STREQ(dsa_get_str(s, 1, i + 1, buf), want[i]);
    EXPECT_EQ(dsa_get_num(s, 2, 4), 1);
    EXPECT_EQ(dsa_get_num(s, 2, 5), 2);
}

// The one-key path (keys travel with their observations) and the general
// index path take the same steps, so ties end in the same order.
TEST_F(SortTest, OneKeyPathMatchesGeneralPath) {
    std::vector<double> key;
    for (int i = 0; i < 2000; ++i) key.push_back((i * 37) % 9);
    fill(key);
    ASSERT_EQ(dsa_add_var(s, ST_BYTE, "c"), 0);
    for (int i = 1; i <= 2000; ++i) dsa_set_num(s, 3, i, 1);
    const int seed = sortseed_get();
    sortseed_set(777);
    ASSERT_EQ(sort_by({1}, 0), 0);
    const std::vector<double> one = column(2);
    ASSERT_EQ(sort_by({2}, 0), 0);
    sortseed_set(777);
    ASSERT_EQ(sort_by({1, 3}, 0), 0);
    EXPECT_EQ(column(2), one);
    sortseed_set(seed);
}

// Distinct keys (negative, -0 and 0 among them, missing codes) and stable
// sorts give the one order there is, and leave the tie-break generator where
// the general path leaves it.
TEST_F(SortTest, DistinctAndStableKeysMatchGeneralPath) {
    const double dot = MissingValue::DOUBLE_DOT, a = MissingValue::of_double(1);
    for (int stable : {0, 1}) {
        SCOPED_TRACE(stable);
        std::vector<double> key;
        for (int i = 0; i < 3000; ++i) key.push_back(((i * 7919) % 3001) - 1500.5);
        key[10] = dot;
        key[20] = a;
        key[30] = -1e300;
        if (stable) {
            key[40] = -0.0;
            key[41] = 0.0;
            key[42] = -0.0;
            key[43] = 7;
            key[44] = 7;
        }
        dsa_keep_vars(s, 0, false);
        dsa_keep_obs(s, 0);
        fill(key);
        ASSERT_EQ(dsa_add_var(s, ST_BYTE, "c"), 0);
        for (int i = 1; i <= 3000; ++i) dsa_set_num(s, 3, i, 1);
        const int seed = sortseed_get();
        sortseed_set(4242);
        ASSERT_EQ(sort_by({1}, stable), 0);
        const std::vector<double> one = column(2);
        const int after_one = sortseed_get();
        ASSERT_EQ(sort_by({2}, 0), 0);
        sortseed_set(4242);
        ASSERT_EQ(sort_by({1, 3}, stable), 0);
        EXPECT_EQ(column(2), one);
        EXPECT_EQ(sortseed_get(), after_one);
        sortseed_set(seed);
    }
}

// A break pending while the data are scanned leaves rows and sort list alone.
TEST_F(SortTest, BreakDuringScanChangesNothing) {
    fill({3, 1, 2});
    s->srt[0] = 2;
    s->srt[1] = 0;
    out_break = 1;
    EXPECT_EQ(sort_by({1}, 0), 1);
    out_break = 0;
    EXPECT_EQ(column(1), (std::vector<double>{3, 1, 2}));
    EXPECT_EQ(s->srt[0], 2);
}

}  // namespace
