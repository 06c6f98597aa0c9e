#include "engine/system/checked_int.h"

#include <gtest/gtest.h>

namespace {

TEST(CheckedInt, CheckedArithmetic)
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

}  // namespace
