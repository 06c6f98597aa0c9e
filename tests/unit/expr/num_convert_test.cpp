// Storage-type conversions at the type limits and the missing codes, float()
// and group().
#include <gtest/gtest.h>

#include <bit>
#include <cmath>

#include "engine/expr/num_convert.h"
#include "tests/unit/expr/num_test_util.h"

using namespace numtest;

namespace {

TEST(NumConvert, EncodeCompactTypes) {
    struct Row {
        double x;
        int8_t byte;
        int16_t i16;
        int32_t i32;
    };
    const double nan = std::nan("");
    const double inf = HUGE_VAL;
    // A missing-range double whose code bits exceed 26 is stored as ".".
    const double bad_code = std::bit_cast<double>(MissingValue::DOUBLE_DOT_BITS + (200ULL << 40));
    const Row rows[] = {
        {100.7, 100, 100, 100},
        {100.99, 100, 100, 100},
        {101, 101, 101, 101},
        {-127.9, -127, -127, -127},
        {-128, 101, -128, -128},
        {32740.5, 101, 32740, 32740},
        {32741, 101, 32741, 32741},
        {-32767.5, 101, -32767, -32767},
        {-32768, 101, 32741, -32768},
        {2147483620.9, 101, 32741, 2147483620},
        {2147483621, 101, 32741, 2147483621},
        {-2147483647.9, 101, 32741, -2147483647},
        {-2147483648.0, 101, 32741, 2147483621},
        {DOT, 101, 32741, 2147483621},
        {A, 102, 32742, 2147483622},
        {Z, 127, 32767, 2147483647},
        {-Z, 127, 32767, 2147483647},  // the sign of a missing value is ignored
        {bad_code, 101, 32741, 2147483621},
        {nan, 101, 32741, 2147483621},
        {inf, 101, 32741, 2147483621},
        {-inf, 101, 32741, 2147483621},
    };
    for (const auto &r : rows) {
        EXPECT_EQ(double_to_byte_code(r.x), r.byte) << r.x;
        EXPECT_EQ(double_to_int_code(r.x), r.i16) << r.x;
        EXPECT_EQ(double_to_long_code(r.x), r.i32) << r.x;
    }
}

TEST(NumConvert, DecodeCompactTypes) {
    expect_value("byte 100", byte_code_to_double(100), 100, 0);
    expect_value("byte -127", byte_code_to_double(-127), -127, 0);
    expect_value("byte 101", byte_code_to_double(101), DOT, 0);
    expect_value("byte 127", byte_code_to_double(127), Z, 0);
    expect_value("int 32740", int_code_to_double(32740), 32740, 0);
    expect_value("int 32742", int_code_to_double(32742), A, 0);
    expect_value("long max", long_code_to_double(2147483620), 2147483620, 0);
    expect_value("long .z", long_code_to_double(2147483647), Z, 0);
    for (int c = 0; c < MissingValue::CODE_COUNT; ++c) {
        double m = MissingValue::of_double(c);
        expect_value("byte round trip", byte_code_to_double(double_to_byte_code(m)), m, 0);
        expect_value("int round trip", int_code_to_double(double_to_int_code(m)), m, 0);
        expect_value("long round trip", long_code_to_double(double_to_long_code(m)), m, 0);
        float f = 0;
        EXPECT_EQ(double_to_float_code(m, &f), 1);
        EXPECT_EQ(std::bit_cast<uint32_t>(f), std::bit_cast<uint32_t>(MissingValue::of_float(c)));
        expect_value("float round trip", float_code_to_double(&f), m, 0);
    }
}

TEST(NumConvert, FloatCodes) {
    float f = 0;
    EXPECT_EQ(double_to_float_code(0.1, &f), 0);
    EXPECT_EQ(f, 0.1f);
    EXPECT_EQ(double_to_float_code(1e39, &f), 1);
    EXPECT_EQ(std::bit_cast<uint32_t>(f), MissingValue::FLOAT_DOT_BITS);
    EXPECT_EQ(double_to_float_code(1e-40, &f), 0);
    EXPECT_EQ(f, 0.0f);
    // Just below 2^127: the float rounding reaches 2^127, which is ".".
    EXPECT_EQ(double_to_float_code(std::nextafter(0x1p127, 0), &f), 1);
    EXPECT_EQ(std::bit_cast<uint32_t>(f), MissingValue::FLOAT_DOT_BITS);
    EXPECT_EQ(double_to_float_code(std::nan(""), &f), 1);
    EXPECT_EQ(std::bit_cast<uint32_t>(f), MissingValue::FLOAT_DOT_BITS);
    // The largest float number survives.
    EXPECT_EQ(double_to_float_code(static_cast<double>(MissingValue::FLOAT_MAX), &f), 0);
    EXPECT_EQ(f, MissingValue::FLOAT_MAX);
    // A negative float in the missing range reads back as a positive code.
    float neg = -MissingValue::of_float(3);
    expect_value("negative float code", float_code_to_double(&neg), MissingValue::of_double(3), 0);
}

TEST(NumConvert, FloatRoundTrip) {
    expect_value("float(0.1)", float_round_trip(0.1), 0.100000001490116119384765625, 0);
    expect_value("float(1e39)", float_round_trip(1e39), DOT, 0);
    expect_value("float(1e-40)", float_round_trip(1e-40), 0, 0);
    expect_value("float(.b)", float_round_trip(B), B, 0);
    expect_value("float(-3)", float_round_trip(-3), -3, 0);
}

TEST(NumConvert, Group) {
    const double expect[] = {1, 1, 1, 1, 2, 2, 2, 3, 3, 3};
    for (int i = 1; i <= 10; ++i) EXPECT_EQ(group_value(3, i, 1, 10), expect[i - 1]) << i;
    EXPECT_EQ(group_value(-5, 4, 4, 4), 1.0);
    expect_value("group(0)", group_value(0, 3, 1, 10), DOT, 0);
    expect_value("group(.)", group_value(DOT, 3, 1, 10), DOT, 0);
    expect_value("group(.) one obs", group_value(A, 1, 1, 1), DOT, 0);
    EXPECT_EQ(group_value(10, 10, 1, 10), 10.0);
}

TEST(NumConvert, LnFactorialInt) {
    expect_value("0!", lnfactorial_int(0), 0, 0);
    expect_value("1!", lnfactorial_int(1), 0, 0);
    expect_value("5!", lnfactorial_int(5), std::log(120.0), 1e-15);
    expect_value("2.5", lnfactorial_int(2.5), DOT, 0);
    expect_value("-1", lnfactorial_int(-1), DOT, 0);
    expect_value(".", lnfactorial_int(DOT), DOT, 0);
    EXPECT_TRUE(std::isfinite(lnfactorial_int(1e304)));
}

}  // namespace
