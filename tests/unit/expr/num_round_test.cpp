// Rounding to a unit, truncation, the ceiling, the 32-bit rounding helpers
// and the binomial coefficient.
#include <gtest/gtest.h>

#include "engine/expr/num_comb.h"
#include "engine/expr/num_round.h"
#include "tests/unit/expr/num_test_util.h"

using namespace numtest;

namespace {

struct Case2 {
    double x, y, expect;
};

TEST(NumRound, RoundToUnit) {
    const Case2 cases[] = {
        {2.5, 1, 3},       {-2.5, 1, -2},  {-0.6, 1, -1},  {-0.4, 1, 0},  {0.5, 1, 1},
        {7, 0, 7},         {A, 0, A},      {3, DOT, DOT},  {3, B, DOT},   {A, 1, A},
        {A, 2, A},         {A, B, DOT},    {5, -2, 4},     {17, 5, 15},   {17.5, 5, 20},
        {1234.5678, 0.01, 0.01 * 123457},
    };
    for (const auto &c : cases) {
        double got = round_to_unit(c.x, c.y);
        if (c.y == 0.01) {
            EXPECT_NEAR(got, 1234.57, 1e-12);
        } else {
            expect_value("round_to_unit", got, c.expect, 0);
        }
    }
}

TEST(NumRound, TruncAndCeil) {
    const Case2 cases[] = {{-2.7, 0, -2}, {2.7, 0, 2}, {-3, 0, -3}, {0.2, 0, 0}, {-1e300, 0, -1e300}};
    for (const auto &c : cases) expect_value("trunc_double", trunc_double(c.x), c.expect, 0);
    EXPECT_EQ(ceil_double(-0.5), 0.0);
    EXPECT_FALSE(std::signbit(ceil_double(-0.5)));
    EXPECT_EQ(ceil_double(-1.5), -1.0);
    EXPECT_EQ(ceil_double(1.5), 2.0);
    EXPECT_EQ(ceil_double(4.0), 4.0);
    EXPECT_EQ(floor_double(-0.5), -1.0);
}

TEST(NumRound, Int32Helpers) {
    struct Row {
        double x;
        int32_t to_int32, to_long_code, clamped;
    };
    const double nan = std::nan("");
    const Row rows[] = {
        {2.5, 3, 3, 3},
        {-2.5, -2, -2, -2},
        {3e9, INT32_MAX, 2147483621, INT32_MAX},
        {-3e9, INT32_MIN, INT32_MIN, -INT32_MAX},
        {DOT, INT32_MAX, 2147483621, INT32_MAX},
        {2147483620.4, 2147483620, 2147483620, 2147483620},
        {2147483620.5, 2147483621, 2147483621, 2147483621},
        {-2147483647.0, -2147483647, -2147483647, -2147483647},
        {-2147483648.0, INT32_MIN, INT32_MIN, -INT32_MAX},
        {nan, INT32_MAX, 2147483621, INT32_MAX},  // never an undefined cast
    };
    for (const auto &r : rows) {
        EXPECT_EQ(round_to_int32(r.x), r.to_int32) << r.x;
        EXPECT_EQ(round_to_long_code(r.x), r.to_long_code) << r.x;
        EXPECT_EQ(round_to_int_clamped(r.x), r.clamped) << r.x;
    }
}

TEST(NumComb, Table) {
    const Case2 cases[] = {
        {10, 3, 120},   {5, 2, 10},    {5, 0, 1},      {5, 5, 1},        {0, 0, 1},
        {5, 6, DOT},    {5, -1, DOT},  {5.5, 2, DOT},  {5.000001, 2, 10}, {5.001, 2, DOT},
        {DOT, 1, DOT},  {5, A, DOT},   {1e6, 3, 166666166667000000.0},
        {1e6, 500000, DOT},            {52, 5, 2598960},
    };
    for (const auto &c : cases) expect_value("binomial_coef", binomial_coef(c.x, c.y), c.expect, 0);
    EXPECT_NEAR(binomial_coef(60, 30), 118264581564861424.0, 1e-14 * 1.2e17);
    // N = 1000 skips the overflow test; comb(1000, 500) is about 2.7029e299.
    EXPECT_NEAR(binomial_coef(1000, 500), 2.702882409454366e299, 1e-10 * 2.7e299);
}

}  // namespace
