#include "engine/data/ibm_double.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

namespace {

struct IbmCase {
    double value;
    unsigned char ibm[8];
};

TEST(IbmDouble, IbmHexadecimalDoubles)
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

TEST(IbmDouble, DoubleConvertForms)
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
