#include "engine/system/review.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/interp/execute.h"
#include "engine/system/settings.h"

namespace {

// A review buffer sized by a small cmdlen, so that a few lines wrap it.
class ReviewTest : public ::testing::Test {
protected:
    void init(int len) {
        saved_len_ = line_len_max;
        line_len_max = len;
        ASSERT_EQ(review_init(nullptr), 0);
    }
    void TearDown() override {
        review_free();
        line_len_max = saved_len_;
    }
    // Entry k as review_get gives it.
    std::string get(int k, int *rc = nullptr) {
        int r = review_get(k);
        if (rc) *rc = r;
        return line_buf;
    }

    int32_t saved_len_ = 0;
};

TEST_F(ReviewTest, StartsWithOneBlankEntry) {
    init(LINE_LEN_MAX_DEFAULT);
    int bytes = 0;
    ASSERT_EQ(review_init(&bytes), 0);
    EXPECT_EQ(bytes, 2 * LINE_LEN_MAX_DEFAULT + 1);
    EXPECT_EQ(line_buf_size, LINE_LEN_MAX_DEFAULT);
    int rc = -1;
    EXPECT_EQ(get(0, &rc), " ");
    EXPECT_EQ(rc, 0);
    // One entry stepped over, none found.
    EXPECT_EQ(get(1, &rc), "");
    EXPECT_EQ(rc, 1);
    EXPECT_EQ(get(-1, &rc), "");
    EXPECT_EQ(rc, 0);
}

TEST_F(ReviewTest, NewestFirst) {
    init(LINE_LEN_MAX_DEFAULT);
    review_add("display 1", 1);
    review_add("list", 1);
    EXPECT_EQ(get(0), "list");
    EXPECT_EQ(get(1), "display 1");
    EXPECT_EQ(get(2), " ");
    int rc = 0;
    EXPECT_EQ(get(3, &rc), "");
    EXPECT_EQ(rc, 3);
    char small[5];
    EXPECT_EQ(review_get_into(1, small, sizeof small), 1);
    EXPECT_STREQ(small, "disp");
    EXPECT_EQ(review_get_into(3, small, sizeof small), 0);
    EXPECT_STREQ(small, "");
}

TEST_F(ReviewTest, RingWrapKeepsTheNewestWhole) {
    // 41 bytes of ring; each entry takes 6 with its terminator.
    init(40);
    std::vector<std::string> added;
    for (int i = 0; i < 30; i++) {
        std::string line = "cmd" + std::to_string(10 + i);
        added.push_back(line);
        review_add(line.c_str(), 0);
    }
    int found = 0;
    for (int k = 0; k < 30; k++) {
        int rc = 0;
        std::string got = get(k, &rc);
        if (got.empty()) {
            EXPECT_EQ(rc, k);
            break;
        }
        EXPECT_EQ(got, added[added.size() - 1 - static_cast<size_t>(k)]) << k;
        found++;
    }
    // Everything but the marker and a partly overwritten entry survives.
    EXPECT_GE(found, 5);
    EXPECT_LE(found, 6);
}

TEST_F(ReviewTest, OverlongEntryIsCutAndTheRingStaysWhole) {
    init(40);
    review_add("first", 0);
    const std::string longer(60, 'x');
    review_add(longer.c_str(), 0);
    std::string got = get(0);
    EXPECT_GE(got.size(), 30u);
    EXPECT_LT(got.size(), 40u);
    EXPECT_EQ(got, std::string(got.size(), 'x'));
    // The long entry filled the ring: nothing older is left, and the next
    // entry overwrites its head, so it goes as a whole.
    int rc = 0;
    EXPECT_EQ(get(1, &rc), "");
    EXPECT_EQ(rc, 1);
    review_add("after", 0);
    EXPECT_EQ(get(0), "after");
    EXPECT_EQ(get(1, &rc), "");
    EXPECT_EQ(rc, 1);
}

}  // namespace
