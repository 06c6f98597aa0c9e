#include "engine/output/format_width.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/interp/output_prims.h"
#include "engine/output/display_format.h"
#include "engine/output/number_format.h"
#include "tests/unit/interp/output_capture.h"

using output_capture::Capture;

namespace {

TEST(FormatWidth, DisplayFormatTexts)
{
    EXPECT_EQ(fmt_display_width("%12.2f"), 12);
    EXPECT_EQ(fmt_display_width("%-20s"), 20);
    EXPECT_EQ(fmt_display_width("nonsense"), 9);
    EXPECT_EQ(fmt_display_width(nullptr), 9);
    EXPECT_STREQ(fmt_blank_width("%5.0g"), "     ");
    EXPECT_EQ(fmt_blank_width("%5.0g"), msgbuf);
    EXPECT_STREQ(fmt_blank_text("bad"), "         ");

    struct StrFmtCase {
        const char *fmt;
        int mode;
        const char *want;
    };
    const StrFmtCase str_cases[] = {
        {"%12.2f", 1, "%12s"},  {"%12.2f", -1, "%-12s"}, {"%-12.2f", 0, "%-12s"},
        {"%12.2f", 0, "%12s"},  {"%-9s", 1, "%9s"},      {"%zz", 1, "%9s"},
        {"%zz", -1, "%9s"},
    };
    for (const StrFmtCase &c : str_cases) {
        char dst[FMT_SLOT_SIZE];
        EXPECT_STREQ(fmt_as_string_format(c.fmt, dst, c.mode), c.want) << c.fmt << " " << c.mode;
    }

    struct WidthCase {
        const char *fmt;
        const char *vfmt;
        const char *want;
    };
    const WidthCase width_cases[] = {
        {"%12.0g", "%9.2f", "%12.2f"},
        {"%12.0g", "%9.2fc", "%12.2fc"},
        {"%8.0g", "%10.3g", "%8.3g"},
        {"%12.0g", "%9.9f", "%12.0g"},     // decimals not below the width
        {"%12.0g", "%10.0e", "%12.0g"},    // other kinds keep fmt
        {"%12.0g", "%9s", "%12.0g"},
        {"%12.0g", "%td", "%td"},          // a date format taken whole
        {"%12.0g", "bad", "%12.0g"},
    };
    for (const WidthCase &c : width_cases) {
        char dst[FMT_SLOT_SIZE];
        EXPECT_STREQ(fmt_with_width(c.fmt, c.vfmt, dst), c.want) << c.vfmt;
        char dst_t[FMT_SLOT_SIZE];
        EXPECT_EQ(fmt_with_width_t(c.fmt, c.vfmt, dst_t), 0);
        EXPECT_STREQ(dst_t, c.want) << c.vfmt;
    }
    char dst[FMT_SLOT_SIZE];
    EXPECT_EQ(fmt_with_width_t("%4.0g", "%tcDDmonCCYY_HH:MM:SS", dst), 0);
    EXPECT_LE(fmt_display_width(dst), 4);
    EXPECT_NE(fmt_with_width_t("junk", "%9.2f", dst), 0);
    EXPECT_STREQ(dst, "junk");
}

TEST(FormatWidth, ValueWidthOutput)
{
    Capture cap;
    out_value_width("%9.0g", 5, nullptr, 12);
    out_newline();
    out_value_width("%9.2f", 1.5, nullptr, 4);   // wider than asked: not cut
    out_newline();
    EXPECT_EQ(cap.lines().at(0), std::string(11, ' ') + "5");
    EXPECT_EQ(cap.lines().at(1), "     1.50");
}

}  // namespace
