// Limits of the store: segment sizes of temporary stores, max_memory against
// strL values, the strL store registry and the shrink wait by niceness.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/data/dsa_cells.h"
#include "engine/data/dsa_growth.h"
#include "engine/data/dsa_memory.h"
#include "engine/data/dsa_shrink.h"
#include "engine/data/dsa_store.h"
#include "engine/data/strl.h"
#include "tests/unit/interp/output_capture.h"

namespace {

TEST(StoreLimits, TemporaryStoresTakeAShareOfTheSegmentSize) {
    DsaStore *cur = dsa_create(true, false);
    ASSERT_EQ(dsa_restart(cur), 0);
    struct Case {
        uint32_t seg_size, divisor, expected;
    } cases[] = {
        {0, 4, 4u << 20}, {0, 32, 1u << 20}, {0, 0, 16u << 20}, {2u << 20, 4, 2u << 20}, {64u << 20, 0, 16u << 20},
    };
    for (const Case &c : cases) {
        int rc = -1;
        DsaStore *t = dsa_alloc_default(&rc, 0, c.seg_size, c.divisor, "test");
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(rc, 0);
        EXPECT_EQ(t->segment_size, c.expected) << c.seg_size << "/" << c.divisor;
        EXPECT_FALSE(t->is_current);
        EXPECT_EQ(dsa_current, cur);
        dsa_destroy(t);
    }
    dsa_destroy(cur);
}

TEST(StoreLimits, MaxMemoryRefusesAStrlValue) {
    DsaStore *s = dsa_create(true, false);
    ASSERT_EQ(dsa_restart(s), 0);
    ASSERT_EQ(dsa_add_var(s, ST_STRL, "l"), 0);
    ASSERT_EQ(dsa_add_obs(s, 1, true), 0);
    ASSERT_EQ(dsa_set_string_bytes(s, 1, 1, GSO_TEXT, 4, "old"), 0);
    uint32_t saved = dsa_max_memory;
    dsa_max_memory = dsa_memory_used() + 100;
    std::string big(1000, 'x');
    {
        output_capture::Capture cap;
        EXPECT_EQ(dsa_set_string_bytes(s, 1, 1, GSO_TEXT, 1001, big.c_str()), 950);
        EXPECT_NE(cap.text().find("insufficient memory"), std::string::npos);
    }
    char buf[8];
    EXPECT_STREQ(dsa_get_str(s, 1, 1, buf), "old");
    // A value that fits is taken.
    EXPECT_EQ(dsa_set_string_bytes(s, 1, 1, GSO_TEXT, 11, "0123456789"), 0);
    dsa_max_memory = saved;
    dsa_destroy(s);
}

TEST(StoreLimits, StrlRegistryHoldsAtMost150Stores) {
    // Stores of other tests may be registered: fill what is left.
    std::vector<DsaStore *> stores;
    for (;;) {
        DsaStore *s = dsa_create(false, false);
        ASSERT_NE(s, nullptr);
        dsa_tune_set_uint(s, &DsaStore::segsize_suggested, 1u << 20);
        dsa_tune_set_byte(s, &DsaStore::preallocate, 0);
        if (dsa_restart(s) != 0) {
            dsa_destroy(s);
            break;
        }
        stores.push_back(s);
        ASSERT_LE(stores.size(), static_cast<size_t>(STRL_MAX_STORES));
    }
    ASSERT_FALSE(stores.empty());
    // One detaches; the next start takes its slot.
    DsaStore *freed = stores[stores.size() / 2];
    dsa_shutdown(freed);
    EXPECT_EQ(dsa_restart(freed), 0);
    for (DsaStore *s : stores) dsa_destroy(s);
}

TEST(StoreLimits, NicenessDecidesTheShrinkWait) {
    DsaStore *s = dsa_create(true, false);
    dsa_tune_set_uint(s, &DsaStore::segsize_suggested, 1u << 20);
    ASSERT_EQ(dsa_restart(s), 0);
    ASSERT_EQ(dsa_add_var(s, ST_DOUBLE, "x"), 0);
    ASSERT_EQ(dsa_add_obs(s, 500000, true), 0);
    uint32_t S_full = s->S;
    ASSERT_GT(S_full, 2u);
    // Niceness 5 waits a minute: the segments stay.
    dsa_drop_all_obs(s);
    EXPECT_EQ(s->No, 1u);
    EXPECT_EQ(s->S, S_full);
    EXPECT_EQ(s->downsize_pending, 1);
    // Niceness 10 gives them back at the next check.
    ASSERT_EQ(dsa_set_niceness(s, 10), 0);
    EXPECT_EQ(dsa_shrink_check(s), 0);
    EXPECT_EQ(s->S, 1u);
    EXPECT_EQ(s->downsize_pending, 0);
    dsa_keep_obs(s, 0);
    EXPECT_EQ(s->No, 0u);
    dsa_destroy(s);
}

}  // namespace
