// Transport-file numbers: the IBM encoding with its missing-value markers,
// short values and the smallest magnitudes, both ways.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engine/data/xport_format.h"
#include "engine/system/numeric_limits.h"

namespace {

TEST(XptNumber, DecodesMarkersShortValuesAndZeros) {
    struct Case {
        unsigned char bytes[8];
        int len;
        double want;
    };
    const double dot = MissingValue::of_double(0);
    const Case cases[] = {
        {{0x41, 0x10, 0x00}, 3, 1.0},                       // zero-completed
        {{0xC1, 0x20}, 2, -2.0},
        {{'_'}, 8, MissingValue::of_double('u' - 'a' + 1)},
        {{'.'}, 8, dot},
        {{'A'}, 8, MissingValue::of_double(1)},
        {{'Z'}, 8, MissingValue::of_double(26)},
        {{0x80}, 8, 0.0},                                   // a signed IBM zero
        {{0x42, 0x64}, 8, 100.0},
    };
    for (const Case &c : cases) EXPECT_EQ(xpt_decode_number(c.bytes, c.len), c.want) << int(c.bytes[0]);
    // A marker followed by a non-zero byte is a number, not a missing value.
    const unsigned char period_then_one[8] = {'.', 0x01};
    const double x = xpt_decode_number(period_then_one, 8);
    EXPECT_FALSE(num_is_missing(x));
    EXPECT_GT(x, 0.0);
}

TEST(XptNumber, EncodesMissingTinyAndRoundTrips) {
    struct Case {
        double x;
        unsigned char first;
        bool zero_rest;
    };
    const Case cases[] = {
        {MissingValue::of_double(0), '.', true},
        {MissingValue::of_double(26), 'Z', true},
        {1e-80, 0x00, true},
        {-1e-80, 0x00, true},
        {1.0, 0x41, false},
    };
    for (const Case &c : cases) {
        XptWriter w;
        xpt_write_number(&w, c.x);
        ASSERT_EQ(w.fill, 8);
        EXPECT_EQ(w.buffer[0], c.first) << c.x;
        if (c.zero_rest) {
            for (int i = 1; i < 8; ++i) EXPECT_EQ(w.buffer[i], 0) << c.x;
        }
    }
    for (double x : {0.1, -123456.789, 1e-70, 3.0e70, std::ldexp(1.0, 248)}) {
        XptWriter w;
        xpt_write_number(&w, x);
        EXPECT_NEAR(xpt_decode_number(w.buffer, 8), x, std::fabs(x) * 1e-15) << x;
    }
}

TEST(XptFormatClass, SortsNamesIntoClasses) {
    struct Case {
        const char *name;
        int type;
        int want;
        const char *vlabel;
    };
    const Case cases[] = {
        {"best", 1, SAS_FMT_NUMERIC, ""}, {"mmddyy", 1, SAS_FMT_DATE, ""}, {"time", 1, SAS_FMT_TIME, ""},
        {"datetime", 1, SAS_FMT_DATETIME, ""}, {"myfmt", 1, SAS_FMT_NUMERIC, "myfmt"}, {"", 1, SAS_FMT_NUMERIC, ""},
        {"date", 0, SAS_FMT_CHAR, ""}, {"best", SAS_FMT_PROBE, SAS_FMT_NUMERIC, ""},
        {"user", SAS_FMT_PROBE, SAS_FMT_PROBE, "user"}, {"9bad", 1, SAS_FMT_NUMERIC, ""},
    };
    for (const Case &c : cases) {
        char vl[XPT_NAME_BYTES + 1] = "x";
        EXPECT_EQ(sas_format_class(c.type, c.name, vl), c.want) << c.name;
        EXPECT_STREQ(vl, c.vlabel) << c.name;
    }
}

}  // namespace
