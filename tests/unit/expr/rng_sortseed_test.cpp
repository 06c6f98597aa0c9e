// The sort tie-break generator and set sortseed's parser.
#include "engine/system/sort_tiebreak.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

class SortSeed : public testing::Test {
protected:
    int saved = 0;
    void SetUp() override { saved = sortseed_get(); }
    void TearDown() override { sortseed_set(saved); }
};

TEST_F(SortSeed, FirstDrawFromTheStartSeed) {
    sortseed_set(0);
    EXPECT_EQ(sortseed_get(), 1001);
    sortseed_range(0, 99);
    // 1001 * 68969 = 69037969 < 2^31; 99 * 69037969 / 2147483646 = 3.18...
    EXPECT_EQ(sortseed_next(), 3);
    EXPECT_EQ(sortseed_get(), 69037969);
    // The next step wraps: 69037969 * 68969 mod 2^31.
    const uint64_t next = (69037969ULL * 68969ULL) % 2147483648ULL;
    sortseed_range(5, 5);
    EXPECT_EQ(sortseed_next(), 5);
    EXPECT_EQ(static_cast<uint64_t>(sortseed_get()), next);
}

TEST_F(SortSeed, ParserCases) {
    const struct { const char *text; int rc; int seed; } rows[] = {
        {"12.6", 0, 13}, {"123X456", 0, 123}, {"0", 0, 1001}, {"-5", 0, 5},
        {"X1", 198, -1}, {"abc", 198, -1}, {"", 198, -1}, {"2147483648", 198, -1},
    };
    for (const auto &row : rows) {
        sortseed_set(77);
        EXPECT_EQ(sortseed_parse(row.text), row.rc) << row.text;
        EXPECT_EQ(sortseed_get(), row.rc == 0 ? row.seed : 77) << row.text;
    }
    sortseed_set(-42);
    char *t = sortseed_text();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(std::string(t), "42");
    std::free(t);
}

}  // namespace
