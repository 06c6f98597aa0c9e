// Calendar arithmetic against an independent proleptic Gregorian calendar,
// the period and date-time conversions at their edges, and the %td text.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>

#include "engine/expr/date_calendar.h"
#include "engine/expr/date_format.h"
#include "engine/system/numeric_limits.h"

namespace {

// ---- an independent calendar: day counts from 01jan0001 by the leap rule ----
bool leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
int month_days(int y, int m) {
    static const int kLen[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && leap(y) ? 29 : kLen[m - 1];
}
long days_before_year(int y) { return 365L * (y - 1) + (y - 1) / 4 - (y - 1) / 100 + (y - 1) / 400; }
int day_in_year(int y, int m, int d) {
    int n = d;
    for (int k = 1; k < m; ++k) n += month_days(y, k);
    return n;
}
long ordinal(int y, int m, int d) { return days_before_year(y) + day_in_year(y, m, d); }
// Zeller's congruence, turned to 0 Sunday .. 6 Saturday.
int zeller(int y, int m, int d) {
    if (m < 3) {
        m += 12;
        y -= 1;
    }
    int k = y % 100, j = y / 100;
    int h = (d + 13 * (m + 1) / 5 + k + k / 4 + j / 4 + 5 * j) % 7;  // 0 Saturday
    return (h + 6) % 7;
}

TEST(DateCalendar, RandomDaysAgreeWithTheGregorianRules) {
    static const char *const kMon[12] = {"jan", "feb", "mar", "apr", "may", "jun",
                                         "jul", "aug", "sep", "oct", "nov", "dec"};
    const long epoch = ordinal(1960, 1, 1);
    std::mt19937 gen(20261217);
    std::uniform_int_distribution<int> year(1600, 2400), month(1, 12);
    for (int i = 0; i < 10000; ++i) {
        int y = year(gen), m = month(gen);
        int d = std::uniform_int_distribution<int>(1, month_days(y, m))(gen);
        const long want = ordinal(y, m, d) - epoch;
        const int got = days_from_mdy(m, d, y);
        ASSERT_EQ(got, want) << y << "-" << m << "-" << d;
        int mm, dd, yy;
        ASSERT_EQ(days_to_mdy(got, &mm, &dd, &yy), 0);
        EXPECT_EQ(mm * 100 + dd, m * 100 + d) << got;
        EXPECT_EQ(yy, y) << got;
        EXPECT_EQ(day_of_week(got), zeller(y, m, d)) << got;
        EXPECT_EQ(day_of_year(got), day_in_year(y, m, d)) << got;
        EXPECT_EQ(week_of_year(got), std::min(52, (day_in_year(y, m, d) - 1) / 7 + 1)) << got;
        char want_text[16], text[DATE_TEXT_MAX + 1];
        std::snprintf(want_text, sizeof want_text, "%02d%s%04d", d, kMon[m - 1], y);
        EXPECT_STREQ(format_date_value(text, "%td", got), want_text);
    }
}

TEST(DateCalendar, InvalidDatesAndBounds) {
    EXPECT_EQ(days_from_mdy(2, 29, 1900), DATE_INT_MISSING);
    EXPECT_EQ(days_from_mdy(2, 29, 2100), DATE_INT_MISSING);
    EXPECT_EQ(days_from_mdy(2, 29, 2000), 14669);
    EXPECT_EQ(days_from_mdy(2, 29, 1600), ordinal(1600, 2, 29) - ordinal(1960, 1, 1));
    EXPECT_EQ(days_from_mdy(4, 31, 2000), DATE_INT_MISSING);
    EXPECT_EQ(days_from_mdy(1, 1, 99), DATE_INT_MISSING);
    EXPECT_EQ(days_from_mdy(1, 1, 100), DATE_DAY_MIN);
    EXPECT_EQ(days_from_mdy(12, 31, 9999), DATE_DAY_MAX);
    int m, d, y;
    EXPECT_EQ(days_to_mdy(DATE_DAY_MIN - 1, &m, &d, &y), 1);
    EXPECT_EQ(m, DATE_INT_MISSING);
    EXPECT_EQ(days_to_mdy(DATE_DAY_MAX + 1, &m, &d, &y), 1);
    EXPECT_EQ(days_to_mdy(1e300, &m, &d, &y), 1);
    EXPECT_EQ(days_to_mdy(system_missing, &m, &d, &y), 1);
    EXPECT_EQ(date_mdy(1.9, 1.9, 1960.9), 0);
    EXPECT_EQ(day_of_week(DATE_DAY_MAX + 1), 6);
    EXPECT_EQ(day_of_week(DATE_DAY_MAX + 2), DATE_INT_MISSING);
}

double D(int m, int d, int y) { return days_from_mdy(m, d, y); }

// Periods before 1960 count down with floor division, never toward zero.
TEST(DateCalendar, PeriodsBeforeAndAfter1960) {
    struct Case {
        double (*fn)(double);
        double arg, want;
    } const cases[] = {
        {date_of_month, -1, D(12, 1, 1959)},
        {date_of_quarter, -5, D(10, 1, 1958)},
        {date_of_quarter, -1, D(10, 1, 1959)},
        {date_of_halfyear, -1, D(7, 1, 1959)},
        {date_of_halfyear, -3, D(7, 1, 1958)},
        {date_of_halfyear, 1, D(7, 1, 1960)},
        {date_of_week, 52, 366},
        {date_of_week, -1, D(12, 24, 1959)},
        {quarter_of_date, D(9, 30, 1958), -6},
        {halfyear_of_date, D(6, 30, 1959), -2},
        {month_of_date, D(12, 31, 1959), -1},
        {week_of_date, D(12, 31, 1960), 51},
        {week_of_date, D(12, 23, 1960), 51},
        {week_of_date, D(12, 22, 1960), 50},
        {week_of_date, D(1, 1, 1961), 52},
        {week_of_date, DATE_DAY_MIN - 1, system_missing},
        {week_of_date, DATE_DAY_MAX + 1, system_missing},
        {week_of_year, D(12, 31, 2000), 52},
        {week_of_year, D(12, 24, 2001), 52},
        {week_of_year, D(12, 23, 2001), 51},
        {quarter_of_year, D(4, 1, 1700), 2},
        {halfyear_of_year, D(7, 1, 1700), 2},
    };
    for (const Case &c : cases) EXPECT_EQ(c.fn(c.arg), c.want) << c.arg;
    EXPECT_EQ(period_of_year('w', 1960, 52), 51);
    EXPECT_EQ(period_of_year('w', 1960, 53), system_missing);
    EXPECT_EQ(period_of_year('w', 999, 1), system_missing);
    EXPECT_EQ(period_of_year('m', 1960.5, 1), 6);
    EXPECT_EQ(period_of_year('q', 1959, 4), -1);
}

TEST(DateCalendar, DateTimes) {
    EXPECT_EQ(datetime_dhms(0, 23, 59, 59.9999), 86399999);
    EXPECT_EQ(datetime_dhms(0, 24, 0, 0), system_missing);
    EXPECT_EQ(datetime_dhms(0, 0, 0, 60), system_missing);
    EXPECT_EQ(datetime_dhms(0, 1, 2, 3), 3723000);
    EXPECT_EQ(seconds_of_datetime(1500, 'c'), 1.5);
    EXPECT_EQ(hours_of_datetime(-1, 'c'), 23);
    EXPECT_EQ(date_of_datetime(-1, 'c'), -1);
    EXPECT_EQ(datetime_of_date(DATE_DAY_MAX + 0.5, 'c'), system_missing);
    EXPECT_EQ(datetime_of_date(1.5, 'c'), 1.5 * DATE_MS_PER_DAY);
    EXPECT_EQ(hours_of_ms(MissingValue::of_double(1)), system_missing);
    EXPECT_EQ(ms_of_seconds(system_missing), system_missing);
}

TEST(DateFormat, Layouts) {
    struct Case {
        const char *fmt;
        double x;
        const char *want;
    } const cases[] = {
        {"%td", 19, "20jan1960"},
        {"%tdDD/NN/CCYY", 19, "20/01/1960"},
        {"%tdMonth_dd,_CCYY", 19, "  January 20, 1960"},
        {"%tdDayname", 19, "Wednesday"},
        {"%tdDAYNAME", 0, "   Friday"},
        {"%-tdDAYNAME", 0, "Friday   "},
        {"%tcHH:MM:SS.ss", 29730250, "08:15:30.25"},
        {"%tchh:MM_am", 29730250, " 8:15 am"},
        {"%tcHh:MM_A.M.", 0, "12:00 A.M."},
        {"%tc", 0, "01jan1960 00:00:00"},
        {"%tc012", 0, "01jan1960 .."},
        {"%-tc020", 0, "01jan1960 00:00:00  "},
        {"%tq", 3, "1960q4"},
        {"%tm", -1, "1959m12"},
        {"%tw", 52, " 1961w1"},
        {"%th", 2, "1961h1"},
        {"%th", -1, "1959h2"},
        {"%tq", -5, "1958q4"},
        {"%ty", 1960, "1960"},
        {"%td", system_missing, "        ."},
        {"%td", 1e10, " 1.00e+10"},
        {"%td_d", 19, " 20"},
        {"%tdJJJ", 59, "060"},
        {"%tdWW", D(12, 31, 2000), "52"},
    };
    for (const Case &c : cases) {
        char out[DATE_TEXT_MAX + 1];
        EXPECT_STREQ(format_date_value(out, c.fmt, c.x), c.want) << c.fmt;
    }
}

TEST(DateFormat, ParseWidthsAndRejections) {
    struct Case {
        const char *fmt;
        int rc, width;
    } const cases[] = {
        {"%tdMonth_dd,_CCYY", 0, 18}, {"%td_d", 0, 3}, {"%tdDa", 0, 3}, {"%tc05", 0, 9},
        {"%tc099", 0, 79},            {"%tgCCYY", 1, 0}, {"%tdX", 1, 0}, {"%t", 1, 0},
        {"%tc0123", 1, 0},            {"%tbnull", 1, 0}, {"%-tbsimple", 1, 0},
    };
    for (const Case &c : cases) {
        FmtDateInfo info;
        EXPECT_EQ(fmt_date_parse(&info, c.fmt), c.rc) << c.fmt;
        if (c.rc == 0) {
            EXPECT_EQ(info.width, c.width) << c.fmt;
        }
    }
    FmtDateInfo info;
    EXPECT_EQ(fmt_date_parse(&info, ("%tq" + std::string(79, 'q')).c_str()), 0);
    EXPECT_NE(fmt_date_parse(&info, ("%tq" + std::string(80, 'q')).c_str()), 0);
}

}  // namespace
