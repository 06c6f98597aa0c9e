// Building and changing value labels: insert, delete, next value, the
// old-format table, ranges, byte order, and writing labels out.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/data/ds_changes.h"
#include "engine/data/dsa_growth.h"
#include "engine/data/dsa_store.h"
#include "engine/data/labels.h"
#include "engine/data/pool.h"
#include "engine/data/vlab_edit.h"
#include "engine/system/numeric_limits.h"
#include "engine/system/settings.h"
#include "tests/unit/interp/output_capture.h"

namespace {

double mv(char letter) { return MissingValue::of_double(letter - 'a' + 1); }

// (value, text) pairs of a label in entry order.
std::vector<std::pair<double, std::string>> entries(const ValueLabel *vl) {
    std::vector<std::pair<double, std::string>> out;
    char text[400];
    double x;
    for (int i = 0; vl && i < vl->n; i++) {
        vlab_entry_fetch(vl, i, &x, text, sizeof text);
        out.emplace_back(x, text);
    }
    return out;
}

// A label built by appending texts at the given positions in value order.
ValueLabel *build(const char *name, const std::vector<std::pair<double, std::string>> &pairs) {
    ValueLabel *vl = vlab_alloc(name, 0, 0);
    for (const auto &p : pairs) {
        int at = vlab_find_value(vl, p.first, nullptr, 0, 1);
        vl = vlab_insert(vl, at < 0 ? -at - 1 : at, p.first, p.second.c_str());
    }
    return vl;
}

class VlabEditTest : public ::testing::Test {
protected:
    void SetUp() override { pool_free_all(); }
    void TearDown() override { pool_free_all(); }
};

TEST_F(VlabEditTest, InsertKeepsOrderAndAppendsTexts) {
    int before = ds_vallabel_count;
    ValueLabel *vl = build("lab", {{3, "three"}, {1, "one"}, {mv('a'), "dot a"}, {2, "two"}});
    ASSERT_NE(vl, nullptr);
    EXPECT_EQ(vlab_status(), 0);
    EXPECT_EQ(ds_vallabel_count - before, 4);
    EXPECT_EQ(vlab_find("lab"), vl);
    auto e = entries(vl);
    ASSERT_EQ(e.size(), 4u);
    EXPECT_EQ(e[0], std::make_pair(1.0, std::string("one")));
    EXPECT_EQ(e[1], std::make_pair(2.0, std::string("two")));
    EXPECT_EQ(e[2], std::make_pair(3.0, std::string("three")));
    EXPECT_EQ(e[3].first, mv('a'));
    // Texts lie in insertion order: "three" first in the text area.
    EXPECT_EQ(vlab_off(vl)[2], 0);
    EXPECT_EQ(vl->textsize, 6 + 4 + 6 + 4);

    double lo, hi;
    int miss, n;
    vlab_value_range(vl, &lo, &hi, &miss, &n);
    EXPECT_EQ(lo, 1);
    EXPECT_EQ(hi, 3);
    EXPECT_EQ(miss, 1);
    EXPECT_EQ(n, 4);

    double x = 0;
    EXPECT_EQ(vlab_value_of_text(vl, "two", &x), 0);
    EXPECT_EQ(x, 2);
    EXPECT_EQ(vlab_text_to_value(vl, "dot a"), mv('a'));
    EXPECT_EQ(vlab_text_to_value(vl, "Two"), MissingValue::DOUBLE_DOT);
    EXPECT_EQ(vlab_value_of_text(nullptr, "two", &x), 1);
}

TEST_F(VlabEditTest, DeleteClosesTheTextGap) {
    ValueLabel *vl = build("lab", {{1, "one"}, {2, "two"}, {3, "three"}});
    // Entry 0's text lies first in the text area: every other offset drops.
    vl = vlab_delete_entry(vl, 0);
    ASSERT_NE(vl, nullptr);
    auto e = entries(vl);
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0].second, "two");
    EXPECT_EQ(e[1].second, "three");
    EXPECT_EQ(vl->textsize, 10);
    // Deleting the last-stored text leaves the other offsets alone.
    vl = vlab_delete_entry(vl, 1);
    EXPECT_EQ(vlab_off(vl)[0], 0);
    EXPECT_EQ(entries(vl)[0].second, "two");
    EXPECT_EQ(vlab_delete_entry(nullptr, 0), nullptr);
    EXPECT_EQ(vlab_status(), VLAB_NO_LABEL);
}

TEST_F(VlabEditTest, AppendNextValue) {
    EXPECT_EQ(vlab_append_next("", "x"), 0);
    EXPECT_EQ(vlab_append_next("new", "first"), 1);
    EXPECT_EQ(vlab_append_next("new", "second"), 2);
    build("neg", {{-5, "minus five"}});
    EXPECT_EQ(vlab_append_next("neg", "next"), 1);
    build("seven", {{7, "seven"}, {mv('b'), "dot b"}});
    // After a labelled missing value the next ordinary value is still 8 and
    // the values stay ascending.
    EXPECT_EQ(vlab_append_next("seven", "eight"), 8);
    auto e = entries(vlab_find("seven"));
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[1], std::make_pair(8.0, std::string("eight")));
    EXPECT_EQ(e[2].first, mv('b'));
}

TEST_F(VlabEditTest, OldFormatTableSkipsRepeatedValues) {
    const int16_t values[] = {5, -2, 5, 0};
    const char texts[] = "five....minus2..again...zero\0\0\0\0";
    ASSERT_EQ(vlab_from_old_table("old", 4, values, texts), 0);
    auto e = entries(vlab_find("old"));
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[0], std::make_pair(-2.0, std::string("minus2..")));
    EXPECT_EQ(e[1], std::make_pair(0.0, std::string("zero")));
    EXPECT_EQ(e[2], std::make_pair(5.0, std::string("five....")));
}

TEST_F(VlabEditTest, EntryCountLimit) {
    EXPECT_EQ(vlab_alloc("big", VLAB_MAX_ENTRIES + 1, 0), nullptr);
    EXPECT_EQ(vlab_status(), VLAB_TOO_MANY);
    // A full label refuses one more entry and stays as it was.
    ValueLabel *vl = vlab_alloc("full", VLAB_MAX_ENTRIES, VLAB_MAX_ENTRIES);
    ASSERT_NE(vl, nullptr);
    for (int i = 0; i < VLAB_MAX_ENTRIES; i++) {
        vlab_off(vl)[i] = i;
        vlab_val(vl)[i] = i;
        vlab_text_area(vl)[i] = '\0';
    }
    EXPECT_EQ(vlab_insert(vl, VLAB_MAX_ENTRIES, 1e6, "x"), nullptr);
    EXPECT_EQ(vlab_status(), VLAB_TOO_MANY);
    EXPECT_EQ(vlab_find("full"), vl);
    EXPECT_EQ(vl->n, VLAB_MAX_ENTRIES);
    EXPECT_EQ(vlab_append_next("full", "y"), 0);
    output_capture::Capture cap;
    EXPECT_EQ(vlab_last_error(), VLAB_TOO_MANY);
    EXPECT_NE(cap.text().find("too many values"), std::string::npos);
}

TEST_F(VlabEditTest, SwapBytesTwiceRestores) {
    ValueLabel *vl = build("lab", {{1, "one"}, {300, "three hundred"}});
    std::vector<unsigned char> before(reinterpret_cast<unsigned char *>(vl),
                                      reinterpret_cast<unsigned char *>(vl) + 8 + 16 + vl->textsize);
    vlab_swap_bytes(vl);
    EXPECT_EQ(vl->n, 0x02000000);
    vlab_swap_bytes(vl);
    EXPECT_EQ(0, std::memcmp(before.data(), vl, before.size()));
}

TEST_F(VlabEditTest, SaveLinesByVersion) {
    build("q", {{1, "say \"hi\" to `me'"}, {mv('c'), "c"}});
    struct Case {
        int16_t version;
        const char *expected;
    } cases[] = {
        {1400, "label define q 1 `\"say \"hi\" to \\`me'\"', modify\n"
               "label define q .c `\"c\"', modify\n"},
        {500, "label define q 1 \"say |hi|\", modify\n"
              "label define q .c \"c\", modify\n"},
    };
    int16_t saved = version_in_force;
    for (const Case &c : cases) {
        version_in_force = c.version;
        FILE *f = std::tmpfile();
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(vlab_save_lines(fileno(f), vlab_find("q")), 0);
        std::rewind(f);
        char buf[512] = {};
        size_t n = std::fread(buf, 1, sizeof buf - 1, f);
        std::fclose(f);
        EXPECT_EQ(std::string(buf, n), c.expected) << c.version;
    }
    version_in_force = saved;
    // The label keeps its whole text.
    EXPECT_EQ(entries(vlab_find("q"))[0].second, "say \"hi\" to `me'");
}

TEST_F(VlabEditTest, ListShowsValuesAndTexts) {
    output_capture::Capture cap;
    EXPECT_EQ(vlab_list(build("l", {{1, "one"}, {mv('a'), "dot a"}})), 0);
    EXPECT_EQ(cap.text(), "           1 one\n          .a dot a");
}

TEST_F(VlabEditTest, VariableLabelCopyIsCut) {
    DsaStore *s = dsa_create(true, false);
    ASSERT_EQ(dsa_restart(s), 0);
    ASSERT_EQ(dsa_add_var(s, ST_DOUBLE, "x"), 0);
    var_label_set(1, "a variable label", nullptr);
    char out[6];
    EXPECT_STREQ(var_label_copy(1, out, sizeof out), "a var");
    char one[1];
    EXPECT_STREQ(var_label_copy(1, one, 1), "");
    dsa_destroy(s);
}

}  // namespace
