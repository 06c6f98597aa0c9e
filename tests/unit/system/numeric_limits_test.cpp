#include "engine/system/numeric_limits.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>

namespace {

uint64_t bits(double x) { return std::bit_cast<uint64_t>(x); }
uint32_t fbits(float x) { return std::bit_cast<uint32_t>(x); }

TEST(NumericLimits, MissingValuesOrderAboveEveryNumber) {
    EXPECT_LT(num_maxdouble, MissingValue::of_double(0));
    for (int k = 1; k < MissingValue::CODE_COUNT; k++) {
        EXPECT_LT(MissingValue::of_double(k - 1), MissingValue::of_double(k)) << k;
        EXPECT_LT(MissingValue::of_float(k - 1), MissingValue::of_float(k)) << k;
        EXPECT_LT(MissingValue::of_long(k - 1), MissingValue::of_long(k)) << k;
        EXPECT_LT(MissingValue::of_int(k - 1), MissingValue::of_int(k)) << k;
        EXPECT_LT(MissingValue::of_byte(k - 1), MissingValue::of_byte(k)) << k;
        EXPECT_EQ(MissingValue::code_of(MissingValue::of_double(k)), k);
    }
    EXPECT_EQ(MissingValue::of_double(26), missing_z);
}

TEST(NumericLimits, EncodingsOfEachType) {
    EXPECT_EQ(bits(system_missing), 0x7FE0000000000000ULL);
    EXPECT_EQ(system_missing, std::ldexp(1.0, 1023));
    EXPECT_EQ(bits(MissingValue::of_double(1)), 0x7FE0010000000000ULL);
    EXPECT_EQ(bits(missing_z), 0x7FE01A0000000000ULL);
    EXPECT_EQ(fbits(MissingValue::of_float(0)), 0x7F000000U);
    EXPECT_EQ(fbits(MissingValue::of_float(1)), 0x7F000800U);
    EXPECT_EQ(fbits(MissingValue::of_float(26)), 0x7F00D000U);

    struct Row { long long dot, z, max, min; };
    const Row rows[] = {
        {MissingValue::of_byte(0), MissingValue::of_byte(26), MissingValue::BYTE_MAX_VALUE, MissingValue::BYTE_MIN_VALUE},
        {MissingValue::of_int(0), MissingValue::of_int(26), MissingValue::INT_MAX_VALUE, MissingValue::INT_MIN_VALUE},
        {MissingValue::of_long(0), MissingValue::of_long(26), MissingValue::LONG_MAX_VALUE, MissingValue::LONG_MIN_VALUE},
    };
    const Row want[] = {{101, 127, 100, -127}, {32741, 32767, 32740, -32767},
                        {2147483621LL, 2147483647LL, 2147483620LL, -2147483647LL}};
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(rows[i].dot, want[i].dot) << i;
        EXPECT_EQ(rows[i].z, want[i].z) << i;
        EXPECT_EQ(rows[i].max, want[i].max) << i;
        EXPECT_EQ(rows[i].min, want[i].min) << i;
    }
}

TEST(NumericLimits, MissingTestAndCodes) {
    EXPECT_FALSE(MissingValue::is_missing(num_maxdouble));
    EXPECT_FALSE(MissingValue::is_missing(std::nan("")));
    EXPECT_TRUE(MissingValue::is_missing(system_missing));
    EXPECT_TRUE(MissingValue::is_missing(INFINITY));
    EXPECT_EQ(MissingValue::code_of(1.0), -1);
    // A code above 26 in the missing range counts as ".".
    EXPECT_EQ(MissingValue::code_of(std::bit_cast<double>(0x7FE0FF0000000000ULL)), 0);
}

// The two named tests differ only on NaN.
TEST(NumericLimits, TheTwoMissingTests) {
    struct Case {
        double x;
        bool missing;
        bool missing_or_nan;
    };
    const Case cases[] = {
        {0.0, false, false},
        {num_maxdouble, false, false},
        {-INFINITY, false, false},
        {system_missing, true, true},
        {missing_z, true, true},
        {INFINITY, true, true},
        {std::nan(""), false, true},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(num_is_missing(c.x), c.missing) << c.x;
        EXPECT_EQ(num_is_missing_or_nan(c.x), c.missing_or_nan) << c.x;
    }
}

TEST(NumericLimits, LimitsHaveTheirBits) {
    struct Row { double value; uint64_t bits; };
    const Row rows[] = {
        {num_maxdouble, 0x7FDFFFFFFFFFFFFFULL},  {num_mindouble, 0xFFDFFFFFFFFFFFFFULL},
        {num_most_negative, 0xFFEFFFFFFFFFFFFFULL}, {num_smallestdouble, 0x0010000000000000ULL},
        {num_epsdouble, 0x3CB0000000000000ULL},  {num_least_positive, 0x0000000000000001ULL},
        {num_maxfloat, 0x47DFFFFFE0000000ULL},   {num_minfloat, 0xC7DFFFFFE0000000ULL},
        {num_epsfloat, 0x3E80000000000000ULL},   {legacy_missing, 0x54C0000000000000ULL},
        {float_missing_double, 0x47E0000000000000ULL},
    };
    for (const Row &r : rows) EXPECT_EQ(bits(r.value), r.bits) << r.value;
    EXPECT_EQ(std::nextafter(system_missing, 0.0), num_maxdouble);
    EXPECT_EQ(fbits(static_cast<float>(num_maxfloat)), 0x7EFFFFFFU);
}

TEST(NumericLimits, StartUpStepRunsOnce) {
    EXPECT_EQ(init_numeric_limits(), 0);
    EXPECT_EQ(bits(system_missing), 0x7FE0000000000000ULL);
    EXPECT_DOUBLE_EQ(two_pi, 6.283185307179586);
    EXPECT_DOUBLE_EQ(ln_two_pi, 1.8378770664093453);
    EXPECT_EQ(init_numeric_limits(), 1);
}

}  // namespace
