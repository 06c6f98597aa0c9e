#include "console/console_fonts.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

TEST(BuiltinFonts, FamilyAndStyleGiveTheBaseFont) {
    struct Case {
        const char *family;
        int bold, italic;
        const char *want;
    } cases[] = {
        {"Times", 1, 0, "Times-Bold"},
        {"times new roman", 0, 0, "Times-Roman"},
        {"Times New", 1, 1, "Times-BoldItalic"},
        {"Courier New", 0, 1, "Courier-Oblique"},
        {"HELVETICA", 1, 1, "Helvetica-BoldOblique"},
        {"Symbol", 1, 1, "Symbol"},
        {"ZapfDingbats", 0, 1, "ZapfDingbats"},
        {"Arial", 0, 0, nullptr},
        {"Times Bold", 0, 0, nullptr},
    };
    for (const Case &c : cases) {
        const char *got = gr_font_builtin(c.family, c.bold, c.italic);
        if (!c.want) EXPECT_EQ(got, nullptr) << c.family;
        else EXPECT_STREQ(got, c.want) << c.family;
    }
}

TEST(FontFamilyMap, GraphFamiliesAreReplacedOthersKept) {
    char family[32] = "kvSerif", dest[32] = "";
    gr_font_family_map(family, sizeof family, dest, sizeof dest, 0, "Helvetica", "Times", "Courier", "Symbol");
    EXPECT_STREQ(family, "Times");
    EXPECT_STREQ(dest, "kvSerif");
    char other[32] = "Palatino", untouched[32] = "x";
    gr_font_family_map(other, sizeof other, untouched, sizeof untouched, 1, "H", "T", "C", "S");
    EXPECT_STREQ(other, "Palatino");
    EXPECT_STREQ(untouched, "x");
    // A long replacement is cut to the family's buffer, never past it.
    char small[7] = "kvMono";
    gr_font_family_map(small, sizeof small, nullptr, 0, 0, "H", "T", "CourierNew", "S");
    EXPECT_STREQ(small, "Courie");
}

class AfmFile : public ::testing::Test {
protected:
    void TearDown() override { std::remove(path_.c_str()); }
    std::optional<std::string> read(const std::string &body) {
        std::ofstream(path_, std::ios::binary) << body;
        bold_ = italic_ = -1;
        return afm_read_fullname(path_.c_str(), &bold_, &italic_);
    }
    std::string path_ = "/tmp/kelvo-afm-" + std::to_string(getpid()) + ".afm";
    int bold_ = -1, italic_ = -1;
};

TEST_F(AfmFile, FullNameAndStyleFromAnyLineEnd) {
    for (const char *eol : {"\n", "\r\n", "\r"}) {
        const std::string e = eol;
        auto name = read("startfontmetrics 4.1" + e + "FontName X" + e + "FullName  Utopia Demibold Italic" + e +
                         "StartCharMetrics 2" + e);
        ASSERT_TRUE(name.has_value()) << "line end " << int(eol[0]);
        EXPECT_EQ(*name, "Utopia Demibold Italic");
        EXPECT_EQ(bold_, 1);
        EXPECT_EQ(italic_, 1);
    }
    auto plain = read("StartFontMetrics 2.0\nFullName Courier\n");
    ASSERT_TRUE(plain.has_value());
    EXPECT_EQ(*plain, "Courier");
    EXPECT_EQ(bold_, 0);
    EXPECT_EQ(italic_, 0);
}

TEST_F(AfmFile, NoNameWhenNotMetricsOrNameComesTooLate) {
    EXPECT_FALSE(read("Comment x\nStartFontMetrics 4.1\nFullName Times Bold\n").has_value());
    EXPECT_FALSE(read("StartFontMetrics 4.1\nStartCharMetrics 1\nFullName Times Bold\n").has_value());
    EXPECT_FALSE(read("").has_value());
    EXPECT_FALSE(afm_read_fullname("/nonexistent/kelvo.afm", &bold_, &italic_).has_value());
    // Only the first bytes of a long line count.
    const std::string long_name(600, 'N');
    auto cut = read("StartFontMetrics 4.1\nFullName " + long_name + " Bold\n");
    ASSERT_TRUE(cut.has_value());
    EXPECT_EQ(cut->size(), static_cast<size_t>(AFM_LINE_MAX) - 9);
    EXPECT_EQ(bold_, 0);
}

}  // namespace
