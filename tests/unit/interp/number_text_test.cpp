#include "engine/interp/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "engine/system/numeric_limits.h"

namespace {

struct DoubleCase {
    const char *text;
    bool allow_missing;
    int rc;
    double value;
};

TEST(NumberText, TextToDouble)
{
    const double dot = MissingValue::of_double(0);
    const DoubleCase cases[] = {
        {" -1.5d3", false, 0, -1500},
        {"1.5D-1", false, 0, 0.15},
        {"1.5 ", false, 1, 0},
        {"+1.", false, 0, 1},
        {"  .25", false, 0, 0.25},
        {"1e3", false, 0, 1000},
        {"12abc", false, 1, 0},
        {"", false, 1, 0},
        {"+1.8000000000000X+001", false, 0, 3},
        {"+1.8000000000000X+0010", false, 1, 0},
        {"+1.8000000000000X+001 ", false, 1, 0},
        {".", true, 0, dot},
        {".", false, 1, 0},
        {".a", true, 0, MissingValue::of_double(1)},
        {".b", true, 0, MissingValue::of_double(2)},
        {".z", true, 0, MissingValue::of_double(26)},
        {".b", false, 1, 0},
        {".A", true, 1, 0},
        {".ab", true, 1, 0},
        {"..", true, 1, 0},
        {" .c", true, 0, MissingValue::of_double(3)},
    };
    for (const DoubleCase &c : cases) {
        double v = -7;
        EXPECT_EQ(text_to_double(c.text, &v, c.allow_missing), c.rc) << c.text;
        EXPECT_EQ(v, c.rc == 0 ? c.value : -7) << c.text;   // untouched on failure
    }
    double big = 0;
    EXPECT_EQ(text_to_double("1e999", &big, false), 0);
    EXPECT_TRUE(std::isinf(big));
}

// Short decimals take a shortcut; every one must read as the C library reads
// it, bit for bit, including the sign of zero and the last rounded digit.
TEST(NumberText, ShortDecimalsReadAsTheLibraryReadsThem)
{
    const char *texts[] = {
        "0", "-0", "+0", "7", "-12", "123456789012345", "-999999999999999",
        "1234567890123456", "0.1", "-0.3", ".1", "5.", "3.14159265358979", "0.000000000000001",
        "99999999.99999", "1.5", "-.0", "000000000000001", "0.30000000000000004",
        "4503599627370497", "2.675", "1e5", "12345678901234.5",
    };
    for (const char *t : texts) {
        double v = -7;
        ASSERT_EQ(text_to_double(t, &v, false), 0) << t;
        const double want = std::strtod(t, nullptr);
        EXPECT_EQ(std::memcmp(&v, &want, sizeof v), 0) << t << ": " << v << " vs " << want;
    }
}

TEST(NumberText, IntegerConversions)
{
    struct IntCase {
        const char *text;
        int rc;
        int value;
    };
    const IntCase ints[] = {
        {" 42", 0, 42},  {"-7", 0, -7},  {"+0", 0, 0},     {"4x", 1, 0},  {"4 ", 1, 0},
        {"x", 2, 0},     {"", 2, 0},     {"99999999999", 0, 2147483647},
        {"-99999999999", 0, -2147483647 - 1},
    };
    for (const IntCase &c : ints) {
        int v = -99;
        EXPECT_EQ(text_to_int(c.text, &v), c.rc) << c.text;
        EXPECT_EQ(v, c.rc == 0 ? c.value : -99) << c.text;
        int32_t l = -99;
        EXPECT_EQ(text_to_long(c.text, &l), c.rc) << c.text;
        EXPECT_EQ(l, c.rc == 0 ? c.value : -99) << c.text;
    }

    const IntCase truncs[] = {
        {"2.9", 0, 2},          {"-2.9", 0, -2},         {"3e9", 2, 0},
        {"2147483647", 0, 2147483647}, {"-2147483648", 0, -2147483647 - 1},
        {"2147483648", 2, 0},   {"abc", 1, 0},           {".", 1, 0},
        {"1d2", 0, 100},
    };
    for (const IntCase &c : truncs) {
        int v = -99;
        EXPECT_EQ(text_to_int_trunc(c.text, &v), c.rc) << c.text;
        EXPECT_EQ(v, c.rc == 0 ? c.value : -99) << c.text;
    }

    const IntCase stricts[] = {
        {"  -0012  ", 0, -12},     {"2147483647", 0, 2147483647},
        {"2147483648", 1, 0},      {"-2147483648", 0, -2147483647 - 1},
        {"00000000000012", 0, 12}, {"12345678901", 1, 0},
        {"1 2", 1, 0},             {"- 1", 1, 0},     {"", 1, 0}, {"+", 1, 0},
    };
    for (const IntCase &c : stricts) {
        int v = -99;
        EXPECT_EQ(text_to_int_strict(c.text, &v), c.rc) << c.text;
        EXPECT_EQ(v, c.rc == 0 ? c.value : -99) << c.text;
    }

    const IntCase nonmissing[] = {
        {"2147483620", 0, 2147483620}, {"2147483621", 1, 0},
        {"-2147483647", 0, -2147483647}, {"-2147483648", 1, 0},
    };
    for (const IntCase &c : nonmissing) {
        int v = -99;
        EXPECT_EQ(text_to_int_nonmissing(c.text, &v), c.rc) << c.text;
        EXPECT_EQ(v, c.rc == 0 ? c.value : -99) << c.text;
    }

    uint32_t u = 0;
    EXPECT_EQ(text_to_uint_strict(" 4294967295 ", &u), 0);
    EXPECT_EQ(u, 4294967295u);
    EXPECT_EQ(text_to_uint_strict("4294967296", &u), 1);
    EXPECT_EQ(text_to_uint_strict("+1", &u), 1);
    EXPECT_EQ(text_to_uint_strict("0000000000001", &u), 0);
    EXPECT_EQ(u, 1u);
}

TEST(NumberText, DoubleToIntSaturates)
{
    struct SatCase {
        double x;
        int rc;
        int value;
    };
    const SatCase cases[] = {
        {2.9, 0, 2},
        {-2.9, 0, -2},
        {2147483647.0, 0, 2147483647},
        {2147483648.0, 1, 2147483647},
        {-2147483648.0, 0, -2147483647 - 1},
        {-2147483649.0, 1, -2147483647 - 1},
        {MissingValue::of_double(0), 1, 2147483647},
        {std::numeric_limits<double>::quiet_NaN(), 1, 2147483647},
    };
    for (const SatCase &c : cases) {
        int v = -99;
        EXPECT_EQ(double_to_int_sat(c.x, &v), c.rc) << c.x;
        EXPECT_EQ(v, c.value) << c.x;
    }
}

}  // namespace
