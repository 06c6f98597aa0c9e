// Number formatting: every form, the missing codes, the comma forms, dates as
// the formatter hands them on, and the small text helpers.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/output/number_format.h"
#include "engine/system/numeric_limits.h"

namespace {

double missing(int code) { return MissingValue::of_double(code); }
double from_bits(uint64_t b) { return std::bit_cast<double>(b); }

// The dp setting for the life of a scope.
struct DpComma {
    uint8_t saved;
    explicit DpComma(uint8_t on) : saved(dp_comma) { dp_comma = on; }
    ~DpComma() { dp_comma = saved; }
};

struct Case {
    const char *fmt;
    double x;
    const char *out;
};

const Case kCases[] = {
    // General form.
    {"%9.0g", 0, "        0"},
    {"%9.0g", -0.0, "        0"},
    {"%9.0g", 0.5, "       .5"},
    {"%9.0g", -0.5, "      -.5"},
    {"%9.0g", 1234567.8, "  1234568"},
    {"%9.0g", 123456789, " 1.23e+08"},
    {"%9.0g", 0.00001234, " .0000123"},
    {"%9.0g", 0.000001234, " 1.23e-06"},
    {"%9.0g", -1234.5, "  -1234.5"},
    {"%9.0g", 0.0099999999999, "      .01"},
    {"%9.0g", 99999999.6, " 1.00e+08"},
    {"%9.0g", 1e-300, " 1.0e-300"},
    {"%9.0g", 1e15, " 1.00e+15"},
    {"%18.0g", 999999999999999, "   999999999999999"},
    {"%18.0g", -123456789012345, "  -123456789012345"},
    {"%9.0g", 99999999, " 1.00e+08"},
    {"%12.3e", 12345, "   1.235e+04"},
    {"%12.3e", -1000, "  -1.000e+03"},
    {"%-9.0g", 5, "5        "},
    {"%-9.0g", -2.5, "-2.5     "},
    {"%18.0g", 1.0 / 3, " .3333333333333333"},
    {"%9.0gc", 1234567, "  1234567"},
    {"%9.0gc", 1234.5, "  1,234.5"},
    {"%12.0gc", 1234567, "   1,234,567"},
    // Significant digits.
    {"%9.2g", 123.456, "      123"},
    {"%9.2g", 1.23456, "      1.2"},
    {"%9.1g", 1.23456, "      1.2"},
    {"%-9.2g", 1.23456, "1.2      "},
    {"%9.3g", 0.001234, "   .00123"},
    {"%9.2g", 123456789, "  1.2e+08"},
    {"%12.2gc", 1234.5, "       1,235"},
    // Fixed form.
    {"%9.2f", 1234.5, "  1234.50"},
    {"%9.2fc", 1234.5, " 1,234.50"},
    {"%9,2f", 1234.5, "  1234,50"},
    {"%9,2fc", 1234.5, " 1.234,50"},
    {"%-9.2fc", 1234.5, "1,234.50 "},
    {"%-9,2f", 1.5, "1,50     "},
    {"%10.2fc", 1234567.5, "1234567.50"},
    {"%9.2f", 1234567.891, " 1.23e+06"},
    {"%4.1f", 123.4, "123.4"},
    {"%-9.2f", 1.5, "1.50     "},
    {"%09.2f", -1.5, "-00001.50"},
    {"%-09.2f", 1.5, "000001.50"},
    {"%9.2f", -0.0, "     0.00"},
    {"%30.2f", 1.5, "                          1.50"},
    {"%40.30f", 1.5, "                                       2"},
    {"%-30.2f", 1.5, "1.50                          "},
    // Exponential form.
    {"%10.2e", 12345, "  1.23e+04"},
    {"%8.0e", 1e100, " 1.e+100"},
    {"%9.2e", -12345, "-1.23e+04"},
    {"%-10.2e", 12345, "1.23e+04  "},
    {"%9.3e", 0, " 0.00e+00"},
    {"%10.0e", 9.9999e99, " 1.00e+100"},
    // Hexadecimal and binary forms, missing values included.
    {"%21x", 1, "+1.0000000000000X+000"},
    {"%21x", 0, "+0.0000000000000X-3ff"},
    {"%21x", -2.5, "-1.4000000000000X+001"},
    {"%21x", MissingValue::DOUBLE_DOT, "+1.0000000000000X+3ff"},
    {"%16H", 1, "3ff0000000000000"},
    {"%16L", 1, "000000000000f03f"},
    {"%8H", 1, "3f800000"},
    {"%8L", 1, "0000803f"},
    // Missing values take the string form of the format.
    {"%9.0g", MissingValue::DOUBLE_DOT, "        ."},
    {"%9.0g", missing(1), "       .a"},
    {"%-9.0g", missing(1), ".a       "},
    {"%9.0g", missing(26), "       .z"},
    {"%9.2fc", missing(2), "       .b"},
    {"%9.0g", from_bits(0x7FE0010000000001ULL), "      .a_"},
    {"%9.0g", from_bits(0x7FE0FF0000000000ULL), "      .z_"},
    {"%td", MissingValue::DOUBLE_DOT, "        ."},
    {"%9.2z", missing(3), "       .c"},
    {"%12,2f", missing(0), "           ."},
    {"%9s", missing(0), "        ."},
    {"%-4s", missing(5), ".e  "},
    // A centred number is no valid format; it shows right-justified.
    {"%~9.2f", 1.5, "     1.50"},
};

TEST(FormatNumber, Table) {
    for (const Case &c : kCases) {
        EXPECT_STREQ(format_number(c.fmt, c.x), c.out) << c.fmt << " of " << c.x;
    }
}

TEST(FormatNumber, DecimalCommaSetting) {
    DpComma on(1);
    EXPECT_STREQ(format_number("%9.2fc", 1234.5), " 1.234,50");
    EXPECT_STREQ(format_number("%9.2f", 1234.5), "  1234,50");
    EXPECT_STREQ(format_number("%9.0g", 0.5), "       ,5");
    EXPECT_STREQ(format_number("%10.2e", 12345), "  1,23e+04");
    // Missing values ignore the setting.
    EXPECT_STREQ(format_number("%9.0g", missing(1)), "       .a");
}

const Case kDates[] = {
    {"%td", 19, "20jan1960"},
    {"%tdDD/NN/CCYY", 19, "20/01/1960"},
    {"%tdMonth_dd,_CCYY", 19, "  January 20, 1960"},
    {"%tdDayname", 19, "Wednesday"},
    {"%tdDAYNAME", 0, "   Friday"},
    {"%-tdDAYNAME", 0, "Friday   "},
    {"%~tdDAYNAME", 0, "  Friday "},
    {"%tdJJJ_Mon_mon_day_Da", 40, " 041 Feb feb wed We"},
    {"%tcHH:MM:SS.ss", 29730250, "08:15:30.25"},
    {"%tchh:MM_am", 29730250, " 8:15 am"},
    {"%tcHh:MM_A.M.", 0, "12:00 A.M."},
    {"%tc", 0, "01jan1960 00:00:00"},
    {"%tc", -1, "31dec1959 23:59:59"},
    {"%tc012", 0, "01jan1960 .."},
    {"%-tc020", 0, "01jan1960 00:00:00  "},
    {"%tq", 3, "1960q4"},
    {"%tm", -1, "1959m12"},
    {"%tw", 52, " 1961w1"},
    {"%th", 2, "1961h1"},
    {"%ty", 1960, "1960"},
    {"%d", 19, "20jan1960"},
    {"%tdCCYY-NN-DD", 14669, "2000-02-29"},
    {"%td", 1e10, " 1.00e+10"},
    {"%tg", 5, "        5"},
};

TEST(FormatNumber, DateFormats) {
    for (const Case &c : kDates) {
        EXPECT_STREQ(format_number(c.fmt, c.x), c.out) << c.fmt << " of " << c.x;
    }
}

TEST(FormatNumber, WidthsAboveTheCapFillTheWidth) {
    EXPECT_EQ(std::strlen(format_number("%2045.0g", 1)), 2045u);
    EXPECT_EQ(std::strlen(format_number("%2045s", missing(0))), 2045u);
    // Widths beyond any valid format are held at the widest one.
    EXPECT_EQ(std::strlen(format_number("%99999.0g", 1)), static_cast<size_t>(FMT_RESULT_MAX));
    EXPECT_EQ(std::strlen(format_number("%-99999.2f", -1)), static_cast<size_t>(FMT_RESULT_MAX));
}

TEST(FormatNumber, MalformedFormatsStillGiveText) {
    const char *junk[] = {"", "%", "junk", "%.f", "%-", "%9", "%9.", "%0.0g", "%3.99f",
                          "%21", "%1", "%8", "%9.2ec"};
    for (const char *f : junk) {
        const char *s = format_number(f, 3.25);
        EXPECT_LE(std::strlen(s), static_cast<size_t>(FMT_RESULT_MAX)) << f;
    }
    EXPECT_STREQ(format_number(nullptr, 1), "        1");
}

TEST(FormatNumberTo, LeavesMsgbufAlone) {
    std::strcpy(msgbuf, "message in progress");
    char dst[FMT_RESULT_MAX + 1];
    EXPECT_STREQ(format_number_to(dst, "%9.2f", 1234.5), "  1234.50");
    EXPECT_STREQ(msgbuf, "message in progress");
    char small[5];
    EXPECT_STREQ(format_number_n(small, 5, "%9.2f", 1234.5), "  12");
    EXPECT_STREQ(msgbuf, "message in progress");
    char one[1];
    EXPECT_STREQ(format_number_n(one, 1, "%9.2f", 1.0), "");
    char date[4];
    EXPECT_STREQ(format_number_n(date, 4, "%td", 19), "20j");
}

struct WidenCase {
    const char *fmt;
    int len;
    const char *out;
};

const WidenCase kWiden[] = {
    {"%9.0g", 12, "%12.0g"},  {"%-9.2fc", 12, "%12.2fc"}, {"%15.0g", 12, "%15.0g"},
    {"%9s", 12, "%9s"},       {"%9,2f", 12, "%12,2f"},    {"%9.0g", 3000, "%2045.0g"},
    {"%21x", 30, "%21x"},     {"%td", 30, "%td"},         {"%10.3e", 11, "%11.3e"},
    {"%9.0g", 9, "%9.0g"},
};

TEST(FmtWiden, Table) {
    for (const WidenCase &c : kWiden) {
        char slot[57];
        std::strcpy(slot, c.fmt);
        fmt_widen(slot, c.len);
        EXPECT_STREQ(slot, c.out) << c.fmt << " to " << c.len;
    }
}

TEST(LevelText, TrailingZerosGo) {
    char out[LEVEL_TEXT_SIZE];
    EXPECT_STREQ(level_text(out, 95), "95");
    EXPECT_STREQ(level_text(out, 99.5), "99.5");
    EXPECT_STREQ(level_text(out, 90.05), "90.05");
    EXPECT_STREQ(level_text(out, 10), "10");
    DpComma on(1);
    EXPECT_STREQ(level_text(out, 99.5), "99.5");
    EXPECT_EQ(dp_comma, 1);
}

TEST(FormatCountCommas, Groups) {
    char buf[COUNT_TEXT_SIZE];
    EXPECT_STREQ(format_count_commas(buf, 0, 1234567), "1,234,567");
    EXPECT_STREQ(format_count_commas(buf, 0, 0), "0");
    EXPECT_STREQ(format_count_commas(buf, 0, 999), "999");
    EXPECT_STREQ(format_count_commas(buf, 12, 1234), "       1,234");
    EXPECT_STREQ(format_count_commas(buf, 3, 4294967295u), "4,294,967,295");
    EXPECT_EQ(std::strlen(format_count_commas(buf, 500, 1)), static_cast<size_t>(COUNT_TEXT_SIZE - 1));
    DpComma on(1);
    EXPECT_STREQ(format_count_commas(buf, 0, 1234), "1.234");
}

}  // namespace

// The integer shortcut gives what the general format gives, at the edges of
// its digit counts, of 32-bit arithmetic and of the widths, or declines.
TEST(FormatGeneralInteger, MatchesTheGeneralFormat) {
    const double xs[] = {0.0, -0.0, 7.0, -7.0, 9.0, 10.0, 99.0, 100.0, 12345678.0, 99999999.0,
                         100000000.0, -100000000.0, 4294967295.0, 4294967296.0, 4294967395.0,
                         9999999999999.0, 99999999999999.0, 999999999999999.0,
                         -999999999999999.0, 1e15, 0.5, -2.5, missing(0)};
    for (int width : {4, 10, 18}) {
        for (double x : xs) {
            char got[FMT_INTEGER_TEXT_SIZE];
            const int len = format_general_integer(got, width, x);
            const std::string fmt = "%" + std::to_string(width) + ".0g";
            std::string want = format_number(fmt.c_str(), x);
            want.erase(0, want.find_first_not_of(' '));
            const bool digits = want.find_first_not_of("-0123456789") == std::string::npos;
            SCOPED_TRACE(fmt + " " + want);
            if (len == 0) {
                EXPECT_TRUE(!digits || std::fabs(x) >= 1e15 || want.size() > static_cast<size_t>(width) - 2);
            } else {
                EXPECT_TRUE(digits);
                EXPECT_EQ(std::string(got, static_cast<size_t>(len)), want);
                EXPECT_EQ(got[len], '\0');
            }
        }
    }
}

// Every digit count, at both sides of each power of ten and of each power of
// two, where an estimate of the count from the bit length can be off by one.
TEST(FormatGeneralInteger, EveryDigitCount) {
    std::vector<uint64_t> ms;
    for (uint64_t p = 1; p <= 100000000000000ULL; p *= 10) ms.insert(ms.end(), {p - 1, p, p + 1});
    for (int b = 1; b < 50; ++b) ms.insert(ms.end(), {(1ULL << b) - 1, 1ULL << b});
    for (uint64_t m : ms) {
        for (double x : {static_cast<double>(m), -static_cast<double>(m)}) {
            char got[FMT_INTEGER_TEXT_SIZE];
            const int len = format_general_integer(got, 18, x);
            const std::string want = (x < 0 ? "-" : "") + std::to_string(m);
            ASSERT_EQ(std::string(got, static_cast<size_t>(len)), want);
        }
    }
}
