// Value labels (lookup by value, text cuts) and variable labels.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/data/ds_changes.h"
#include "engine/data/dsa_growth.h"
#include "engine/data/dsa_store.h"
#include "engine/data/labels.h"
#include "engine/data/pool.h"
#include "engine/system/numeric_limits.h"

namespace {

// A value label image from (long code, text) pairs in ascending code order,
// its texts stored in reverse order to show that offsets are followed.
ValueLabel *make_label(const char *name, const std::vector<std::pair<int32_t, std::string>> &entries) {
    int32_t n = static_cast<int32_t>(entries.size()), textsize = 0;
    for (const auto &e : entries) textsize += static_cast<int32_t>(e.second.size()) + 1;
    int32_t size = 8 + 8 * n + textsize;
    auto *vl = static_cast<ValueLabel *>(pool_create(name, POOL_VALUE_LABEL, size, size));
    vl->n = n;
    vl->textsize = textsize;
    int32_t at = 0;
    for (int32_t i = n - 1; i >= 0; i--) {
        vlab_off(vl)[i] = at;
        std::memcpy(vlab_text_area(vl) + at, entries[i].second.c_str(), entries[i].second.size() + 1);
        at += static_cast<int32_t>(entries[i].second.size()) + 1;
    }
    for (int32_t i = 0; i < n; i++) vlab_val(vl)[i] = entries[i].first;
    return vl;
}

double mv(char letter) { return MissingValue::of_double(letter - 'a' + 1); }

class LabelTest : public ::testing::Test {
protected:
    void SetUp() override { pool_free_all(); }
    void TearDown() override { pool_free_all(); }
};

TEST_F(LabelTest, ValueTextLooksUpWholeNumbersAndExtendedMissing) {
    ValueLabel *vl = make_label("lab", {{-3, "minus"}, {1, "one"}, {3, "three"},
                                        {MissingValue::LONG_DOT + 1, "dot a"}});
    EXPECT_EQ(vlab_find("lab"), vl);
    EXPECT_EQ(vlab_find(""), nullptr);
    EXPECT_EQ(vlab_find(nullptr), nullptr);
    EXPECT_EQ(vlab_find("none"), nullptr);
    EXPECT_EQ(vlab_size(vl), 4);
    EXPECT_EQ(vlab_max_text_len(vl), 5);
    EXPECT_EQ(vlab_max_text_len(nullptr), 0);

    struct Case {
        double x;
        int found;
        const char *text;
    };
    const Case cases[] = {
        {1, 1, "one"},     {3, 1, "three"},  {-3, 1, "minus"}, {mv('a'), 1, "dot a"},
        {2, 0, ""},        {2.5, 0, ""},     {0.999, 0, ""},   {MissingValue::DOUBLE_DOT, 0, ""},
        {mv('b'), 0, ""},  {NAN, 0, ""},     {1e12, 0, ""},    {-1e12, 0, ""},
    };
    for (const Case &c : cases) {
        char dst[32] = "";
        EXPECT_EQ(vlab_value_text(vl, c.x, dst, -1, sizeof dst), c.found) << c.x;
        if (c.found) {
            EXPECT_STREQ(dst, c.text);
        }
    }
    EXPECT_EQ(vlab_value_text(vl, 1, nullptr, -1, 0), 1);
    EXPECT_EQ(vlab_value_text(nullptr, 1, nullptr, -1, 0), 0);
}

TEST_F(LabelTest, ValueTextCutsAtCharacterStarts) {
    // Bytes 3 and 4 form one two-byte character.
    ValueLabel *vl = make_label("u", {{1, "abc\xC3\xA9xyzw!"}, {2, "short"}});
    char dst[16];
    ASSERT_EQ(vlab_value_text(vl, 1, dst, 4, sizeof dst), 1);
    EXPECT_STREQ(dst, "abc");
    ASSERT_EQ(vlab_value_text(vl, 1, dst, 5, sizeof dst), 1);
    EXPECT_STREQ(dst, "abc\xC3\xA9");
    char small[4];
    ASSERT_EQ(vlab_value_text(vl, 2, small, -1, sizeof small), 1);
    EXPECT_STREQ(small, "sho");
    ASSERT_EQ(vlab_value_text(vl, 2, small, 100, sizeof small), 1);
    EXPECT_STREQ(small, "sho");
}

TEST_F(LabelTest, FindValueGivesIndexOrInsertionPosition) {
    ValueLabel *vl = make_label("odd", {{1, "a"}, {3, "b"}, {5, "c"}});
    struct Case {
        double x;
        int result;
    };
    const Case cases[] = {{3, 1}, {0, -1}, {4, -3}, {9, -4}, {2.7, -2}, {3.9, 1}, {-0.5, -1},
                          {MissingValue::DOUBLE_DOT, -4}};
    for (const Case &c : cases) EXPECT_EQ(vlab_find_value(vl, c.x, nullptr, -1, 0), c.result) << c.x;
    ValueLabel *empty = make_label("empty", {});
    EXPECT_EQ(vlab_find_value(empty, 1, nullptr, -1, 0), -1);
    EXPECT_EQ(vlab_find_value(nullptr, 1, nullptr, -1, 0), -1);
    EXPECT_EQ(vlab_count("odd"), 3);
    EXPECT_EQ(vlab_count("empty"), 0);
    EXPECT_EQ(vlab_count("none"), -1);
    EXPECT_EQ(vlab_count(""), -1);
    EXPECT_EQ(vlab_max_text_len(empty), 0);

    // Character and column cuts.
    ValueLabel *wide = make_label("wide", {{1, "\xE4\xB8\x80\xE4\xB8\x80" "ab"}, {2, "abcdef"}});
    char dst[32];
    EXPECT_EQ(vlab_value_text_chars(wide, 1, dst, 1, sizeof dst), 1);
    EXPECT_STREQ(dst, "\xE4\xB8\x80");
    EXPECT_EQ(vlab_value_text_chars(wide, 2, dst, 0, sizeof dst), 1);
    EXPECT_STREQ(dst, "");
    EXPECT_EQ(vlab_value_text_chars(wide, 2, dst, -1, sizeof dst), 1);
    EXPECT_STREQ(dst, "abcdef");
    EXPECT_EQ(vlab_value_text_cols(wide, 1, dst, 3, sizeof dst), 1);
    EXPECT_STREQ(dst, "\xE4\xB8\x80");      // a second wide character would pass column 3
    EXPECT_EQ(vlab_value_text_cols(wide, 2, dst, 0, sizeof dst), 1);
    EXPECT_STREQ(dst, "abcdef");
    EXPECT_EQ(vlab_find_value_cols(wide, 2, dst, 4, sizeof dst), 1);
    EXPECT_STREQ(dst, "abcd");
    EXPECT_EQ(vlab_find_value_chars(wide, 1.5, dst, 3, 4), 0);
    EXPECT_STREQ(dst, "\xE4\xB8\x80");      // 3 bytes fit the buffer first
}

TEST_F(LabelTest, VariableLabelsAreCutAt80Characters) {
    DsaStore *s = dsa_create(true, true);
    ASSERT_EQ(dsa_restart(s), 0);
    ASSERT_EQ(dsa_add_var(s, ST_BYTE, "x"), 0);
    int truncated = -1;
    int count0 = ds_varlabel_count;
    std::string text;
    for (int i = 0; i < 81; i++) text += "\xC3\xA9";   // 81 two-byte characters
    var_label_set(1, text.c_str(), &truncated);
    EXPECT_EQ(truncated, 1);
    char out[VARLABEL_SIZE];
    EXPECT_EQ(std::string(var_label_get(1, out)), text.substr(0, 160));
    EXPECT_EQ(std::string(var_label_find("x")), text.substr(0, 160));

    var_label_set(1, "plain", &truncated);
    EXPECT_EQ(truncated, 0);
    EXPECT_STREQ(var_label_get(1, out), "plain");
    var_label_set(1, "", &truncated);
    EXPECT_STREQ(var_label_get(1, out), "");
    EXPECT_EQ(var_label_find("x"), nullptr);
    EXPECT_EQ(ds_varlabel_count, count0 + 3);
    dsa_destroy(s);
}

}  // namespace
