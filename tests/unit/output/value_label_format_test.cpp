// Value-labelled numbers: the label text in place of the number, justified by
// the format, and the number when there is no label text.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/data/dsa_growth.h"
#include "engine/data/dsa_store.h"
#include "engine/data/labels.h"
#include "engine/data/pool.h"
#include "engine/output/number_format.h"
#include "engine/output/value_label_format.h"

namespace {

// A value-label image: n, textsize, offsets, values, texts.
struct LabelImage {
    std::vector<int32_t> words;
    const ValueLabel *get() const { return reinterpret_cast<const ValueLabel *>(words.data()); }
};

LabelImage make_label(const std::vector<std::pair<int32_t, std::string>> &entries) {
    std::string texts;
    std::vector<int32_t> offs, vals;
    for (const auto &e : entries) {
        offs.push_back(static_cast<int32_t>(texts.size()));
        vals.push_back(e.first);
        texts += e.second;
        texts += '\0';
    }
    LabelImage img;
    img.words.push_back(static_cast<int32_t>(entries.size()));
    img.words.push_back(static_cast<int32_t>(texts.size()));
    img.words.insert(img.words.end(), offs.begin(), offs.end());
    img.words.insert(img.words.end(), vals.begin(), vals.end());
    size_t base = img.words.size();
    img.words.resize(base + (texts.size() + 3) / 4 + 1, 0);
    std::memcpy(img.words.data() + base, texts.data(), texts.size());
    return img;
}

TEST(FormatValueLabeled, LabelOrNumber) {
    LabelImage vl = make_label({{1, "one"}, {2, "seventeen"}});
    EXPECT_STREQ(format_value_labeled("%9.0g", 1, vl.get()), "      one");
    EXPECT_STREQ(format_value_labeled("%-9.0g", 1, vl.get()), "one      ");
    EXPECT_STREQ(format_value_labeled("%3.0g", 2, vl.get()), "sev");
    EXPECT_STREQ(format_value_labeled("%9.0g", 3, vl.get()), "        3");
    EXPECT_STREQ(format_value_labeled("%9.2f", 1.5, vl.get()), "     1.50");
    EXPECT_STREQ(format_value_labeled("%9.0g", 1, nullptr), "        1");
}

TEST(FormatValueLabeled, ToKeepsMsgbuf) {
    LabelImage vl = make_label({{1, "one"}});
    std::strcpy(msgbuf, "kept");
    char dst[FMT_RESULT_MAX + 1];
    EXPECT_STREQ(format_value_labeled_to(dst, "%5.0g", 1, vl.get()), "  one");
    EXPECT_STREQ(format_value_labeled_to(dst, "%5.0g", 2, vl.get()), "    2");
    EXPECT_STREQ(msgbuf, "kept");
}

TEST(FormatValueLabeled, LongLabelIsCutInsideTheBuffer) {
    std::string text;
    for (int i = 0; i < 2045; ++i) text += "\xF0\x9F\x98\x80";  // four bytes each
    LabelImage vl = make_label({{1, text}});
    const char *s = format_value_labeled("%2045.0g", 1, vl.get());
    size_t len = std::strlen(s);
    EXPECT_LE(len, static_cast<size_t>(MSGBUF_SIZE - 1));
    EXPECT_EQ(len % 4, 0u);  // never inside a character
    char dst[FMT_RESULT_MAX + 1];
    len = std::strlen(format_value_labeled_to(dst, "%2045.0g", 1, vl.get()));
    EXPECT_LE(len, static_cast<size_t>(FMT_RESULT_MAX));
    EXPECT_EQ(len % 4, 0u);
}

TEST(FmtWidenVarsForLabels, WidensNumericVariablesWithLabels) {
    pool_free_all();
    LabelImage img = make_label({{1, "short"}, {2, "twelve chars"}});
    int size = static_cast<int>(img.words.size() * 4);
    ASSERT_NE(pool_create_from("lab", POOL_VALUE_LABEL, size, img.words.data(), size), nullptr);
    DsaStore *s = dsa_create(true, true);
    ASSERT_EQ(dsa_restart(s), 0);
    ASSERT_EQ(dsa_add_var(s, ST_BYTE, "x", "%8.0g"), 0);
    ASSERT_EQ(dsa_add_var(s, 5, "s", "%9s"), 0);
    ASSERT_EQ(dsa_add_var(s, ST_DOUBLE, "y", "%-9.2fc"), 0);
    ASSERT_EQ(dsa_add_var(s, ST_DOUBLE, "z", "%8.0g"), 0);
    ASSERT_EQ(dsa_add_var(s, ST_DOUBLE, "w", "%20.0g"), 0);
    std::strcpy(dsa_var_vlabel(s, 1), "lab");
    std::strcpy(dsa_var_vlabel(s, 2), "lab");
    std::strcpy(dsa_var_vlabel(s, 3), "lab");
    std::strcpy(dsa_var_vlabel(s, 4), "nosuch");
    std::strcpy(dsa_var_vlabel(s, 5), "lab");
    fmt_widen_vars_for_labels(1, 5);
    EXPECT_STREQ(dsa_var_format(s, 1), "%12.0g");
    EXPECT_STREQ(dsa_var_format(s, 2), "%9s");
    EXPECT_STREQ(dsa_var_format(s, 3), "%12.2fc");
    EXPECT_STREQ(dsa_var_format(s, 4), "%8.0g");
    EXPECT_STREQ(dsa_var_format(s, 5), "%20.0g");
    // Out-of-range bounds are held to the dataset.
    fmt_widen_vars_for_labels(0, 99);
    dsa_destroy(s);
    pool_free_all();
}

}  // namespace
