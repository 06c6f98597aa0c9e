// Labels of stripe elements in tables of estimates.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/matrix/coef_labels.h"

namespace {

using Lines = std::vector<std::string>;

Lines labels(const char *text, int w, bool single_line, bool narrow = false, bool eq_colon = false) {
    MatStripeSpec s;
    EXPECT_EQ(matstripe_parse_spec(text, &s, SPEC_VERSION_CURRENT, true, SPEC_MODE_ELEMENT, true), 0) << text;
    Lines out;
    matstripe_element_labels(s, w, single_line, narrow, eq_colon, &out);
    return out;
}

TEST(CoefLabels, WrapCutsAtTheWidthAndEndsTheLastPiece) {
    Lines out;
    label_wrap(&out, "abcdefghij", 4, '.');
    EXPECT_EQ(out, (Lines{"abcd", "efgh", "ij."}));
    out.clear();
    label_wrap(&out, "", 4, '.');
    EXPECT_TRUE(out.empty());
    out.clear();
    // Display columns, not bytes: each of these takes one column.
    label_wrap(&out, "\xc3\xa9\xc3\xa9\xc3\xa9", 2, 0);
    EXPECT_EQ(out, (Lines{"\xc3\xa9\xc3\xa9", "\xc3\xa9"}));
}

TEST(CoefLabels, ElementLabels) {
    const std::string longname = "abcdefghijabcdefghijabcdefghijab";
    struct Row {
        std::string text;
        int w;
        bool single_line;
        bool narrow;
        bool eq_colon;
        Lines want;
    } rows[] = {
        {"x", 12, false, false, false, {"", "x"}},
        {"eq1:x", 12, false, false, true, {"eq1:", "x"}},
        {"1b.a", 12, false, false, false, {"", "1b.", "a"}},
        {"2o.a", 12, false, false, false, {"", "2o.", "a"}},
        {"L2D.gdp", 12, false, false, false, {"", "L2D.", "gdp"}},
        {"e.u", 12, false, false, false, {"", "e.u"}},
        {"1.a#c.x", 12, false, false, false, {"", "1.a#", "c.x"}},
        {"x*y", 12, false, false, false, {"", "c.x*", "c.y"}},
        {longname, 12, false, false, false, {"", "abcdefghij~b"}},
        // One line: up to w + 19 columns unless narrow.
        {"1.a#c.x", 12, true, false, false, {"", "1.a#c.x"}},
        {longname, 12, true, false, false, {"", longname}},
        {longname, 12, true, true, false, {"", "abcdefghij~b"}},
        {"3L.region", 10, true, true, false, {"", "3L.region"}},
        {"3L.region", 8, true, true, false, {"", "3L.reg~n"}},
        {"3L.region", 6, true, true, false, {"", "3L.", "region"}},
    };
    for (const Row &r : rows)
        EXPECT_EQ(labels(r.text.c_str(), r.w, r.single_line, r.narrow, r.eq_colon), r.want) << r.text;
}

}  // namespace
