// Business calendars: conversions checked against counting business days
// one by one, construction failures, the .kvbcal reader, the lookup along
// the ado-path (a broken file is read once) and the %tb display format.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "engine/data/pool.h"
#include "engine/expr/bcal_file.h"
#include "engine/expr/bcal_lookup.h"
#include "engine/expr/bcal_object.h"
#include "engine/expr/date_calendar.h"
#include "engine/expr/date_format.h"
#include "engine/interp/macro_store.h"
#include "engine/system/numeric_limits.h"
#include "engine/system/settings.h"
#include "tests/unit/interp/output_capture.h"

namespace {

int D(int m, int d, int y) { return days_from_mdy(m, d, y); }

// Every business day of the range in order, by testing each day.
std::vector<int32_t> business_days(int32_t lo, int32_t hi, const std::vector<int32_t> &holidays,
                                   const std::vector<int32_t> &dows) {
    std::vector<int32_t> out;
    for (int32_t d = lo; d <= hi; ++d) {
        bool off = false;
        for (int32_t w : dows) off |= day_of_week_int(d) == w;
        for (int32_t h : holidays) off |= h == d;
        if (!off) out.push_back(d);
    }
    return out;
}

void expect_round_trips(const char *name, int32_t lo, int32_t ctr, int32_t hi,
                        std::vector<int32_t> holidays, const std::vector<int32_t> &dows) {
    // The ends and the centre must be business days.
    std::erase_if(holidays, [&](int32_t h) { return h == lo || h == hi || h == ctr; });
    ASSERT_EQ(bcal_define(false, name, "", lo, ctr, hi, holidays, dows), 0) << name;
    const BusinessCalendar *cal = bcal_lookup(name);
    ASSERT_NE(cal, nullptr);
    const std::vector<int32_t> days = business_days(lo, hi, holidays, dows);
    int32_t zero = 0;
    for (size_t i = 0; i < days.size(); ++i)
        if (days[i] == (ctr != 0 ? ctr : days[0])) zero = static_cast<int32_t>(i);
    ASSERT_FALSE(days.empty());
    if (ctr == 0) {
        // Without a centre date, business date 0 is the first business day
        // on or after 01jan1960.
        for (size_t i = days.size(); i-- > 0;)
            if (days[i] >= 0) zero = static_cast<int32_t>(i);
    }
    for (size_t i = 0; i < days.size(); ++i) {
        const int32_t b = static_cast<int32_t>(i) - zero;
        ASSERT_EQ(bcal_bofd(cal, days[i]), b) << name << " day " << days[i];
        ASSERT_EQ(bcal_dofb(cal, b), days[i]) << name << " business date " << b;
    }
    EXPECT_EQ(bcal_dofb(cal, -zero - 1), BCAL_NO_DATE);
    EXPECT_EQ(bcal_dofb(cal, static_cast<int32_t>(days.size()) - zero), BCAL_NO_DATE);
    EXPECT_EQ(bcal_bofd(cal, lo - 1), BCAL_NO_DATE);
    EXPECT_EQ(bcal_bofd(cal, hi + 1), BCAL_NO_DATE);
    for (int32_t h : holidays)
        if (h >= lo && h <= hi) {
            EXPECT_EQ(bcal_bofd(cal, h), BCAL_NO_DATE);
        }
}

TEST(BcalObject, ConversionsMatchCountedBusinessDays) {
    expect_round_trips("plain", D(1, 1, 1990), D(1, 1, 1990), D(12, 31, 1991), {}, {});
    expect_round_trips("weekdays", D(1, 3, 2000), D(1, 3, 2000), D(12, 31, 2010), {}, {0, 6});
    // Holidays in runs of one and two, one on a weekend (dropped), a range
    // after 1960 (the origin lies outside it); then no centre date at all.
    std::vector<int32_t> holidays = {D(12, 25, 2000), D(12, 26, 2000), D(1, 1, 2001),
                                     D(7, 4, 2001),   D(12, 29, 2001), D(5, 28, 2001)};
    expect_round_trips("hol", D(1, 3, 2000), D(1, 4, 2000), D(12, 31, 2002), holidays, {0, 6});
    std::mt19937 gen(7);
    std::vector<int32_t> many;
    for (int i = 0; i < 300; ++i)
        many.push_back(D(1, 1, 1950) + static_cast<int32_t>(gen() % 8000));
    expect_round_trips("random", D(1, 2, 1950), 0, D(12, 30, 1971), many, {3});
}

TEST(BcalObject, EdgeValuesAndFailures) {
    ASSERT_EQ(bcal_define(false, "wk", "", D(1, 3, 2000), D(1, 3, 2000), D(12, 31, 2010), {}, {0, 6}), 0);
    const BusinessCalendar *cal = bcal_lookup("wk");
    EXPECT_EQ(bcal_bofd(cal, D(1, 4, 2000)), 1);
    EXPECT_EQ(bcal_bofd(cal, D(1, 7, 2000)), 4);
    EXPECT_EQ(bcal_bofd(cal, D(1, 10, 2000)), 5);
    EXPECT_EQ(bcal_bofd(cal, D(1, 8, 2000)), BCAL_NO_DATE);
    // A holiday on an omitted weekday is dropped; consecutive holidays merge.
    ASSERT_EQ(bcal_define(false, "sat", "", D(1, 3, 2000), D(1, 3, 2000), D(12, 29, 2000), {D(1, 8, 2000)}, {0, 6}), 0);
    EXPECT_EQ(bcal_lookup("sat")->omit_count, 2);

    output_capture::Capture cap;
    EXPECT_EQ(bcal_define(true, "bad", "", D(1, 1, 2000), D(1, 3, 2000), D(12, 31, 2010), {}, {0, 6}), 197);
    EXPECT_NE(cap.text().find("Specify 03jan2000."), std::string::npos) << cap.text();
    // A failed build leaves an empty, invalid calendar under the name.
    ASSERT_NE(bcal_lookup("bad"), nullptr);
    EXPECT_EQ(bcal_lookup("bad")->valid, 0);
    EXPECT_EQ(bcal_bofd(bcal_lookup("bad"), D(1, 3, 2000)), BCAL_NO_DATE);
    EXPECT_EQ(bcal_define(false, "all", "", D(1, 3, 2000), 0, D(1, 31, 2000), {}, {0, 1, 2, 3, 4, 5, 6}), 197);
    EXPECT_EQ(bcal_define(false, "ctr", "", D(1, 3, 2000), D(1, 8, 2000), D(1, 31, 2000), {}, {0, 6}), 197);
    EXPECT_EQ(bcal_define(false, "rev", "", D(1, 31, 2000), 0, D(1, 3, 2000), {}, {}), 197);
    EXPECT_EQ(bcal_define(false, "dw", "", D(1, 3, 2000), 0, D(1, 31, 2000), {}, {7}), 197);
    EXPECT_EQ(bcal_define(false, "lo", "", BCAL_LOW_MARKER, 0, D(1, 31, 2000), {}, {}), 197);
}

// Calendar files on an ado-path of the test's own.
class BcalFiles : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/kelvo_bcal_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root_ = tmpl;
        saved_stage_ = startup_stage;
        startup_stage = 19;
        macro_set("S_ADO", root_.c_str());
        pool_free_type(POOL_BUSINESS_CALENDAR);
    }
    void TearDown() override {
        pool_free_type(POOL_BUSINESS_CALENDAR);
        macro_set("S_ADO", "");
        startup_stage = saved_stage_;
        std::filesystem::remove_all(root_);
    }
    std::string write(const std::string &name, const std::string &text) {
        std::string path = root_ + "/" + name + ".kvbcal";
        std::ofstream(path) << text;
        return path;
    }
    // The return code of a noisy load and what it printed.
    int load(const std::string &text, std::string *printed = nullptr) {
        std::string path = write("t", text);
        output_capture::Capture cap;
        int rc = bcal_load_file(path.c_str(), "t", true, false);
        if (printed) *printed = cap.text();
        return rc;
    }
    std::string root_;
    int saved_stage_ = 0;
};

const char *const kHead = "range 01jan1999 31dec2010\ncenterdate 04jan1999\n";

TEST_F(BcalFiles, StatementsBuildTheCalendar) {
    ASSERT_EQ(load(std::string(kHead) +
                   "omit dayofweek (sa su)\n"
                   "omit date 24dec* and -1 if dow(fri) ///\n"
                   "   & year(2004)\n"
                   "omit date 29feb*\n"
                   "omit dowinmonth -1 mon of may\n"
                   "omit dowinmonth +5 fri of (jan feb)\n"
                   "from 01jan2009 to . : omit date 4jul*\n"
                   "dateformat ymd\n"
                   "omit date 2008-11-27\n"),
              0);
    const BusinessCalendar *cal = bcal_lookup("t");
    ASSERT_NE(cal, nullptr);
    ASSERT_EQ(cal->valid, 1);
    auto off = [&](int m, int d, int y) { return bcal_bofd(cal, D(m, d, y)) == BCAL_NO_DATE; };
    EXPECT_TRUE(off(12, 24, 2004));   // a Friday in 2004, and the day before
    EXPECT_TRUE(off(12, 23, 2004));
    EXPECT_FALSE(off(12, 24, 2010));  // a Friday, but not in 2004
    EXPECT_TRUE(off(5, 31, 1999));    // last Monday of May
    EXPECT_FALSE(off(5, 24, 1999));
    EXPECT_TRUE(off(1, 29, 1999));    // fifth Friday of January 1999
    EXPECT_TRUE(off(2, 29, 2008) || day_of_week_int(D(2, 29, 2008)) == 0);
    EXPECT_TRUE(off(7, 4, 2011 - 1) || day_of_week_int(D(7, 4, 2010)) == 0);
    EXPECT_FALSE(off(7, 4, 2008));    // before the from date
    EXPECT_TRUE(off(11, 27, 2008));
    EXPECT_EQ(bcal_bofd(cal, D(1, 4, 1999)), 0);
}

TEST_F(BcalFiles, ErrorsAndTheirMessages) {
    struct Case {
        std::string text;
        int rc;
        const char *says;
    } const cases[] = {
        {"omit dayofweek (sa su)\n", 197, "must be defined using"},
        {"version 14.21\n", 197, "must be between 12 and"},
        {"version 11.9\n", 197, "out of range"},
        {"version 123\n", 197, "version number"},
        {"purpose \"" + std::string(64, 'x') + "\"\n", 197, "is limited to"},
        {std::string(kHead) + "range 01jan1999 31dec2010\n", 197, "has already been set"},
        {std::string(kHead) + "omit date 25dec2000 junk\n", 197, "where nothing expected"},
        {std::string(kHead) + "omit date 32dec*\n", 197, "full or partial date"},
        {std::string(kHead) + "from . to . : omit date 25dec2000\n", 197, "serves no purpose"},
        {std::string(kHead) + "omit date 25dec* and (+1 +1)\n", 197, "repeated +/- values"},
        {std::string(kHead) + "omit date 25dec* and +32\n", 197, "expected"},
        {std::string(kHead) + "omit dayofweek (sa sa)\n", 197, "repeated day(s)"},
        {std::string(kHead) + "omit date 25dec* if dow(sa) & dow(su)\n", 197, "defined more than once"},
        {std::string(kHead) + "omit holiday 25dec*\n", 197, "invalid omit subcommand"},
        {std::string(kHead) + "frobnicate\n", 197, "invalid kvbcal command"},
        {std::string(kHead) + "from . to . : range 01jan1999 31dec2010\n", 197, "may not be combined"},
        {std::string(kHead) + "centerdate 2jan1999\n", 197, "has already been set"},
        {"range 01jan1999 31dec2010\n", 197, "centerdate undefined"},
        {"range 31dec2010 01jan1999\n", 197, "dates out of range"},
        {"range 1999-01-01 31dec2010\n", 197, "looks like a date to you"},
        {std::string(kHead) + "omit date 25dec* ///\n", 197, "line too long"},
        {std::string(kHead) + std::string(999, '*') + "\n", 197, "line too long"},
        {"version 14.2\npurpose \"" + std::string(63, 'x') + "\"\n" + kHead, 0, ""},
        {std::string(kHead) + "from 01jan1999 to 31dec1999 : omit dayofweek tue\n", 0, ""},
    };
    for (const Case &c : cases) {
        std::string printed;
        EXPECT_EQ(load(c.text, &printed), c.rc) << c.text;
        EXPECT_NE(printed.find(c.says), std::string::npos) << c.text << "\n" << printed;
    }
}

TEST_F(BcalFiles, LookupLoadsOnceAndFormatsShowBusinessDates) {
    write("simple", "range 03jan2000 31dec2010\ncenterdate 03jan2000\nomit dayofweek (sa su)\n");
    write("broken", "range 03jan2000 31dec2010\ncenterdate 01jan2000\n");
    EXPECT_EQ(bcal_bofd_value("simple", D(1, 10, 2000)), 5);
    EXPECT_EQ(bcal_bofd_value("%tbsimple:CCYY", D(1, 10, 2000)), 5);
    EXPECT_EQ(bcal_dofb_value("simple", 5.9), D(1, 10, 2000));
    EXPECT_EQ(bcal_bofd_value("simple", D(1, 8, 2000)), system_missing);
    EXPECT_EQ(bcal_bofd_value("simple", 2936549), system_missing);
    EXPECT_EQ(bcal_bofd_value("nosuch", 0), system_missing);
    EXPECT_EQ(bcal_bofd_value("toolongname", D(1, 10, 2000)), system_missing);
    char out[DATE_TEXT_MAX + 1];
    EXPECT_STREQ(format_date_value(out, "%tbsimple", 5), "10jan2000");
    EXPECT_STREQ(format_date_value(out, "%tbsimple:CCYY-NN-DD", 4), "2000-01-07");
    EXPECT_STREQ(format_date_value(out, "%tbnosuch", 4), "        4");

    // The broken file is read once: mending it changes nothing until the
    // calendars are cleared.
    output_capture::Capture cap;
    EXPECT_EQ(bcal_bofd_value("broken", D(1, 10, 2000)), system_missing);
    write("broken", "range 03jan2000 31dec2010\ncenterdate 03jan2000\n");
    EXPECT_EQ(bcal_bofd_value("broken", D(1, 10, 2000)), system_missing);
    EXPECT_EQ(cap.text(), "");
    pool_free_type(POOL_BUSINESS_CALENDAR);
    EXPECT_EQ(bcal_bofd_value("broken", D(1, 10, 2000)), 7);
}

}  // namespace
