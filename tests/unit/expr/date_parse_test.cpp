// Reading dates, periods and date-times from texts under masks, and the
// leap-second conversions read from a leap-second file of the test's own.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/expr/date_calendar.h"
#include "engine/expr/date_format.h"
#include "engine/expr/date_leapsec.h"
#include "engine/expr/date_parse.h"
#include "engine/expr/datetime_parse.h"
#include "engine/interp/macro_store.h"
#include "engine/system/numeric_limits.h"
#include "engine/system/settings.h"
#include "tests/unit/interp/output_capture.h"

namespace {

const double M = system_missing;
double D(int m, int d, int y) { return days_from_mdy(m, d, y); }

TEST(DateParse, DailyDatesUnderMasks) {
    struct Case {
        const char *text, *mask;
        double top, want;
    } const cases[] = {
        {"20jan1960", "DMY", M, 19},       {"20 January 1960", "dmy", M, 19},
        {"Jan 20, 1960", "MDY", M, 19},    {"1960-01-20", "YMD", M, 19},
        {"1/20/60", "MDY", 2000, 19},      {"1/20/20", "MDY", 2020, D(1, 20, 2020)},
        {"1/20/60", "MDY", M, M},          {"1/20/60", "MD19Y", M, 19},
        {"1/20/60", "MD19Y", 2000, M},     {"-20jan1960", "DMY", M, M},
        {"20jan1960.", "DMY", M, M},       {"20 ja 1960", "DMY", M, M},
        {"31apr1960", "DMY", M, M},        {"20jan1960", "DMYD", M, M},
        {"20jan1960", "DY", M, M},         {"20jan1960", "Y M D", M, M},
        {"20junx1960", "DMY", M, M},       {"29feb1900", "DMY", M, M},
        {"29feb2000", "DMY", M, D(2, 29, 2000)},
        {"1/20/60", "MDY", 999, M},
    };
    for (const Case &c : cases)
        EXPECT_EQ(date_from_string(c.text, c.mask, c.top), c.want) << c.text << " " << c.mask;
    const int16_t saved = version_in_force;
    version_in_force = 500;
    EXPECT_EQ(date_from_string("1/20/60", "MDY", M), 19);
    version_in_force = saved;
}

TEST(DateParse, PeriodsUnderMasks) {
    struct Case {
        char unit;
        const char *text, *mask;
        double top, want;
    } const cases[] = {
        {'m', "1960m3", "YM", M, 2},   {'m', "1960 mar", "ym", M, 2}, {'m', "3/1960", "MY", M, 2},
        {'m', "1960-03", "ym", M, 2},  {'m', "1960 m3", "ym", M, 2},  {'m', "1960m3", "mm", M, M},
        {'q', "1960q5", "YQ", M, M},   {'q', "1960q1", "yq", M, 0},   {'q', "58q4", "19yq", M, -5},
        {'w', "1961w1", "YW", M, 52},  {'y', "60", "Y", 1999, 1960},  {'y', "1960", "19Y", M, 1960},
        {'h', "1960h2", "YH", M, 1},   {'h', "1959h1", "yh", M, -2},  {'y', "60", "Y", M, M},
    };
    for (const Case &c : cases)
        EXPECT_EQ(period_from_string(c.unit, c.text, c.mask, c.top), c.want) << c.text << " " << c.mask;
}

TEST(DateParse, DateTimesUnderMasks) {
    struct Case {
        const char *text, *mask;
        double top;
        char unit;
        double want;
    } const cases[] = {
        {"20jan1960 08:15:30.25", "DMYhms", M, 'c', 19 * 86400000.0 + 29730250},
        {"8:15pm", "hm", M, 'c', 72900000},
        {"12:05 am", "hm", M, 'c', 300000},
        {"12:05 pm", "hm", M, 'c', 43500000},
        {"10 p.m.", "h", M, 'c', 79200000},
        {"20jan1960", "DMY", M, 'c', 19 * 86400000.0},
        {"", "DMY", M, 'c', M},
        {"20jan1960", "", M, 'c', M},
        {"200160 0815", "DM19Yhm", M, 'c', 19 * 86400000.0 + 29700000},
        {"200160 0815", "DMYhm", M, 'c', M},
        {"1960-01-20T08:15", "YMD?hm", M, 'c', 19 * 86400000.0 + 29700000},
        {"Monday 20jan1960", "#DMY", M, 'c', 19 * 86400000.0},
        {"20jan1960 extra", "DMY#", M, 'c', 19 * 86400000.0},
        {"20jan1960 extra", "DMY", M, 'c', M},
        {"20jan1960", "DMYY", M, 'c', M},
        {"20jan1960", "DMY/", M, 'c', M},
        {"20jan1960", "DM22Y", M, 'c', M},
        {"20jan1960", "DM19Y", 2000, 'c', M},
        {"31jun1960", "DMY", M, 'c', M},
        {"20jan1960 24:00", "DMYhm", M, 'c', M},
        {"20jan1960 10:60", "DMYhm", M, 'c', M},
        {"20jan1960 10:00:60", "DMYhms", M, 'c', M},
        {"20jan1960 10:00:60", "DMYhms", M, 'd', M},
        {"20 Jan 1960", "DMY", M, 'd', 19},
        {"20jan1960", "dmy", M, 'd', M},
        {"1/20/60", "MDY", 2000, 'd', 19},
        {"1/20/99", "MDY", 2050, 'd', D(1, 20, 1999)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(datetime_from_string(c.text, c.mask, c.top, c.unit), c.want) << c.text << " " << c.mask;
    EXPECT_EQ(datetime_from_string((std::string(250, ' ') + "20jan1960").c_str(), "DMY", M, 'd'), 19);
    EXPECT_EQ(datetime_from_string((std::string(250, 'x') + " 20jan1960").c_str(), "#DMY", M, 'd'), M);
    // Texts are read from their first 2047 bytes by the period reader too.
    EXPECT_EQ(period_from_string('m', (std::string("1960m3") + std::string(3000, ' ') + "x").c_str(), "ym", M), 2);
}

// A folder on the ado-path holding leapseconds.maint with the given text.
class LeapFile : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/kelvo_leap_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root_ = tmpl;
        saved_stage_ = startup_stage;
        startup_stage = 19;
        macro_set("S_ADO", root_.c_str());
        leap_tables_reset();
    }
    void TearDown() override {
        macro_set("S_ADO", "");
        startup_stage = saved_stage_;
        leap_tables_reset();
        std::filesystem::remove_all(root_);
    }
    void write(const std::string &text) { std::ofstream(root_ + "/leapseconds.maint") << text; }
    std::string root_;
    int saved_stage_ = 0;
};

TEST_F(LeapFile, ConversionsAroundALeapSecond) {
    write("* leap days\n\n   30jun1972 31dec1972\n31jun1972\n");
    output_capture::Capture cap;
    const double jul1 = D(7, 1, 1972) * 86400000.0;
    EXPECT_EQ(tc_to_tC(0), 0);
    EXPECT_EQ(tc_to_tC(jul1), jul1 + 1000);
    EXPECT_EQ(tc_to_tC(jul1 - 1), jul1 - 1);
    const double leap = datetime_dhms_leap(D(6, 30, 1972), 23, 59, 60);
    EXPECT_EQ(leap, tc_to_tC(jul1) - 1000);
    EXPECT_EQ(datetime_dhms_leap(D(6, 29, 1972), 23, 59, 60), M);
    EXPECT_EQ(tC_to_tc(leap), jul1);
    EXPECT_EQ(tC_to_tc(leap + 1000), jul1);
    EXPECT_EQ(seconds_of_datetime(leap + 250, 'C'), 60.25);
    EXPECT_EQ(hours_of_datetime(leap, 'C'), 23);
    EXPECT_EQ(date_of_datetime(leap, 'C'), D(6, 30, 1972));
    EXPECT_EQ(date_of_datetime(leap + 1000, 'C'), D(7, 1, 1972));
    // The second leap day of the line counts as well.
    const double jan1 = D(1, 1, 1973) * 86400000.0;
    EXPECT_EQ(tc_to_tC(jan1), jan1 + 2000);
    EXPECT_EQ(datetime_from_string("30jun1972 23:59:60", "DMYhms", M, 'C'), leap);
    EXPECT_EQ(datetime_from_string("30jun1972 23:59:60", "DMYhms", M, 'c'), M);
    EXPECT_EQ(datetime_from_string("20jan1960 23:59:60", "DMYhms", M, 'C'), M);
    char out[DATE_TEXT_MAX + 1];
    EXPECT_STREQ(format_date_value(out, "%tC", leap - 1000), "30jun1972 23:59:59");
    EXPECT_STREQ(format_date_value(out, "%tC", leap), "30jun1972 23:59:60");
    EXPECT_STREQ(format_date_value(out, "%tC", leap + 1000), "01jul1972 00:00:00");
    EXPECT_STREQ(format_date_value(out, "%tc", jul1), "01jul1972 00:00:00");
    bool bad_token_reported = false;
    for (const std::string &l : cap.lines())
        bad_token_reported |= l.find("invalid token in system file leapseconds.maint") != std::string::npos;
    EXPECT_TRUE(bad_token_reported);
}

TEST_F(LeapFile, MissingFileGivesMissingAndIsTriedAgain) {
    output_capture::Capture cap;
    EXPECT_EQ(tc_to_tC(0), M);
    EXPECT_EQ(tc_to_tC(0), M);
    int reports = 0;
    for (const std::string &l : cap.lines())
        reports += l.find("system file leapseconds.maint not found") != std::string::npos;
    EXPECT_EQ(reports, 2);
    write("30jun1972\n");
    EXPECT_EQ(tc_to_tC(0), 0);
}

}  // namespace
