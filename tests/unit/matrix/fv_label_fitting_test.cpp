// Fitting, wrapping and splitting of row-label texts, and contrast texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/matrix/fv_interaction_labels.h"
#include "engine/matrix/fv_term_labels.h"

namespace {

using Lines = std::vector<std::string>;

TEST(FvLabelFitting, FitText) {
    const std::string word40(40, 'w');
    struct Row {
        std::string text;
        int w;
        std::string want;
    } rows[] = {
        {"short", 12, "short"},
        {"A very long region name", 12, "A very lon.."},
        // A single word over 32 characters is text, not a name.
        {word40, 12, "wwwwwwwwww.."},
        {"(A very long region)", 12, "(A very l..)"},
        {"A very long region#", 12, "A very lo..#"},
        {"(ok)", 12, "(ok)"},
    };
    for (const Row &r : rows) EXPECT_EQ(fvlab_fit_text(r.text, r.w), r.want) << r.text;
    // A name is abbreviated, not cut with dots.
    const std::string name = fvlab_fit_text("averyveryverylongname", 12);
    EXPECT_EQ(name.size(), 12u);
    EXPECT_EQ(name.find(".."), std::string::npos);
}

TEST(FvLabelFitting, WrapWord) {
    struct Row {
        std::string text;
        int w, n;
        Lines want;
    } rows[] = {
        // No extra lines: cut, never wrapped.
        {"Alphabetical Beethoven Chromosome", 12, 0, {"Alphabetic.."}},
        // One extra line: the first ends in "..", the last keeps the end.
        {"Alphabetical Beethoven Chromosome", 12, 1, {"Alphabetic..", "Chromosome"}},
        {"Alphabetical Beethoven Chromosome", 12, 2, {"Alphabetical", "Beethoven", "Chromosome"}},
        {"North South)", 8, 2, {"North", "South)"}},
        {"fits", 12, 3, {"fits"}},
        {"", 12, 3, {}},
    };
    for (const Row &r : rows) {
        Lines out;
        fvlab_wrap_word(r.text, r.w, r.n, &out);
        EXPECT_EQ(out, r.want) << r.text << " n=" << r.n;
    }
    Lines out;
    fvlab_wrap_width("abcdefghijklmnop", 6, 2, &out);
    EXPECT_EQ(out, (Lines{"abcdef", "ghijkl", "mnop"}));
}

TEST(FvLabelFitting, SplitAtSeparators) {
    Lines out;
    fvlab_split_at_separators("agegroup#region#sex", '#', 12, &out);
    EXPECT_EQ(out, (Lines{"agegroup#", "region#sex"}));
    out.clear();
    // The first separator that a name carries stays at its place.
    fvlab_split_at_separators("agegroup|region", '#', 12, &out);
    EXPECT_EQ(out, (Lines{"agegroup|", "region"}));
}

TEST(FvLabelFitting, ContrastTexts) {
    FvFactorInfo f;
    f.levels = {1, 2, 3};
    f.refs = {-1, 1, 1};
    struct Row {
        int coding, level, ref;
        bool joint;
        std::string want;
    } rows[] = {
        {13, 2, 1, false, "(2 vs 1)"},
        {1, 1, -1, false, "(1 vs next)"},
        {2, 2, -1, false, "(2 vs prev)"},
        {3, 2, -1, false, "(2 vs mean)"},
        {5, 3, -1, false, "(3 vs >3)"},
        {7, 3, -1, false, "(3 vs <3)"},
        {0, 2, -1, true, "(joint)"},
        {0, 2, -1, false, "(2 vs base)"},
    };
    for (const Row &r : rows) {
        f.coding = r.coding;
        EXPECT_EQ(fvlab_contrast_text(f, r.level, r.ref, nullptr, r.joint), r.want) << r.coding;
    }
    f.coding = 9;
    f.levels = {1, 2};
    EXPECT_EQ(fvlab_contrast_text(f, 1, -1, nullptr, false), "   (linear)");
    EXPECT_EQ(fvlab_degree_name(12), "degree 12");
}

}  // namespace
