#include "engine/interp/number_helpers.h"

#include <gtest/gtest.h>

#include <cmath>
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

TEST(NumberHelpers, TextToDouble)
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

TEST(NumberHelpers, IntegerConversions)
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

TEST(NumberHelpers, DoubleToIntSaturates)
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

TEST(NumberHelpers, CheckedArithmetic)
{
    struct SignedCase {
        int32_t a, b;
        int rc;
        int32_t value;
    };
    const SignedCase muls[] = {
        {65536, -65536, -1, 0}, {65536, 65536, 1, 0}, {-65536, -65536, 1, 0},
        {46340, 46340, 0, 2147395600}, {0, INT32_MIN, 0, 0},
        {-1, INT32_MIN, 1, 0}, {-7, 6, 0, -42},
    };
    for (const SignedCase &c : muls) {
        int32_t r = 123;
        EXPECT_EQ(mul_checked_dir(c.a, c.b, &r), c.rc) << c.a << "*" << c.b;
        EXPECT_EQ(r, c.rc == 0 ? c.value : 123);
    }
    const SignedCase adds[] = {
        {INT32_MAX, 1, 1, 0}, {INT32_MIN, -1, -1, 0}, {INT32_MAX, INT32_MIN, 0, -1},
        {5, -8, 0, -3},
    };
    for (const SignedCase &c : adds) {
        int32_t r = 123;
        EXPECT_EQ(add_checked_dir(c.a, c.b, &r), c.rc) << c.a << "+" << c.b;
        EXPECT_EQ(r, c.rc == 0 ? c.value : 123);
    }
    uint32_t u = 7;
    EXPECT_EQ(mul_checked_u(0, 4000000000u, &u), 0);
    EXPECT_EQ(u, 0u);
    EXPECT_EQ(mul_checked_u(65536, 65536, &u), 1);
    EXPECT_EQ(u, 0u);
    EXPECT_EQ(mul_checked_u(65535, 65537, &u), 0);
    EXPECT_EQ(u, 4294967295u);
    EXPECT_EQ(add_checked_u(4294967295u, 1, &u), 1);
    EXPECT_EQ(add_checked_u(4294967294u, 1, &u), 0);
    EXPECT_EQ(u, 4294967295u);

    EXPECT_EQ(add_saturating(2147483000, 620), 2147483620);
    EXPECT_EQ(add_saturating(2147483000, 700), 2147483621);
    EXPECT_EQ(add_saturating(2147483000, 647), 2147483647);   // no overflow: unchanged
    EXPECT_EQ(add_saturating(INT32_MAX, INT32_MAX), ADD_SATURATED_HIGH);
    EXPECT_EQ(add_saturating(INT32_MIN, -1), INT32_MIN);
    EXPECT_EQ(add_saturating(-5, 3), -2);
}

TEST(NumberHelpers, LnFactorial)
{
    const double dot = MissingValue::of_double(0);
    EXPECT_DOUBLE_EQ(lnfactorial(3.000001), std::log(6.0));
    EXPECT_EQ(lnfactorial(3.1), dot);
    EXPECT_EQ(lnfactorial(0), 0.0);
    EXPECT_EQ(lnfactorial(1), 0.0);
    EXPECT_EQ(lnfactorial(-1), dot);
    EXPECT_EQ(lnfactorial(dot), dot);
    EXPECT_EQ(lnfactorial(MissingValue::of_double(5)), dot);
    EXPECT_DOUBLE_EQ(lnfactorial(200), std::lgamma(201.0));
    EXPECT_DOUBLE_EQ(lnfactorial(166), std::lgamma(167.0));
    EXPECT_EQ(lnfactorial(10), std::log(3628800.0));
}

struct IbmCase {
    double value;
    unsigned char ibm[8];
};

TEST(NumberHelpers, IbmHexadecimalDoubles)
{
    const IbmCase cases[] = {
        {1.0, {0x41, 0x10, 0, 0, 0, 0, 0, 0}},
        {-118.625, {0xC2, 0x76, 0xA0, 0, 0, 0, 0, 0}},
        {0.5, {0x40, 0x80, 0, 0, 0, 0, 0, 0}},
        {0.0, {0, 0, 0, 0, 0, 0, 0, 0}},
        {100.0, {0x42, 0x64, 0, 0, 0, 0, 0, 0}},
    };
    for (const IbmCase &c : cases) {
        unsigned char ibm[8];
        ASSERT_EQ(double_convert(&c.value, DFORM_IEEE_LE, ibm, DFORM_IBM), 0);
        EXPECT_EQ(std::memcmp(ibm, c.ibm, 8), 0) << c.value;
        double back = -1;
        ASSERT_EQ(double_convert(c.ibm, DFORM_IBM, &back, DFORM_DEFAULT), 0);
        EXPECT_EQ(back, c.value);
    }
    // Values with all 53 bits survive the round trip.
    for (double x : {3.141592653589793, -1e-70, 7.2e70, 1.0 / 3.0}) {
        unsigned char ibm[8];
        double back = 0;
        double_convert(&x, 3, ibm, 1);
        double_convert(ibm, 1, &back, 3);
        EXPECT_EQ(back, x) << x;
    }
    // Missing-value codes of the transport format.
    const unsigned char ibm_dot[8] = {0x2E, 0, 0, 0, 0, 0, 0, 0};
    unsigned char be[8];
    ibm_to_ieee(ibm_dot, be);
    EXPECT_EQ(be[0], 0xFF);
    EXPECT_EQ(be[1], 0xFF);
    EXPECT_EQ(be[2], static_cast<unsigned char>(~0x2E));
    unsigned char back[8];
    ieee_to_ibm(be, back);
    EXPECT_EQ(std::memcmp(back, ibm_dot, 8), 0);
    const unsigned char dash[8] = {0xFF, 0xFF, '-', 0, 0, 0, 0, 0};
    ieee_to_ibm(dash, back);
    EXPECT_EQ(back[0], 'm');

    // Out of the IBM range.
    for (double x : {1e300, std::numeric_limits<double>::infinity()}) {
        unsigned char ibm[8];
        double_convert(&x, 3, ibm, 1);
        const unsigned char want[8] = {0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
        EXPECT_EQ(std::memcmp(ibm, want, 8), 0) << x;
    }
    double tiny = 1e-300;
    unsigned char ibm[8];
    double_convert(&tiny, 3, ibm, 1);
    const unsigned char all_ff[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(std::memcmp(ibm, all_ff, 8), 0);
}

TEST(NumberHelpers, DoubleConvertForms)
{
    const double x = 1.5;
    unsigned char le[8], be[8], same[8];
    std::memcpy(le, &x, 8);
    EXPECT_EQ(double_convert(le, 3, same, 3), 0);
    EXPECT_EQ(std::memcmp(same, le, 8), 0);
    EXPECT_EQ(double_convert(le, 0, be, 2), 0);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(be[i], le[7 - i]);
    EXPECT_EQ(double_convert(le, 4, same, 3), -1);
    EXPECT_EQ(double_convert(le, 3, same, 4), -2);
    EXPECT_EQ(double_convert(le, -1, same, 9), -1);
}

}  // namespace
