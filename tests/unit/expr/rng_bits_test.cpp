// Bit strings of raw generator outputs: width, order of the bits, and no
// byte written past the digits.
#include "engine/expr/rng_bits.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(RngBits, DigitsMostSignificantFirst) {
    const struct {
        uint32_t v;
        std::string want;
    } rows32[] = {
        {0, std::string(32, '0')},
        {1, std::string(31, '0') + "1"},
        {0x80000000u, "1" + std::string(31, '0')},
        {0xF0000005u, "1111" + std::string(25, '0') + "101"},
    };
    for (const auto &r : rows32) {
        char buf[34];
        buf[32] = 'x';
        bits32_to_string(r.v, buf);
        EXPECT_EQ(buf[32], 'x') << "nothing after the digits";
        EXPECT_EQ(std::string(buf, 32), r.want);
    }
    char buf[66];
    buf[64] = 'x';
    bits64_to_string((uint64_t{1} << 63) + 1, buf);
    EXPECT_EQ(std::string(buf, 64), "1" + std::string(62, '0') + "1");
    EXPECT_EQ(buf[64], 'x');
}

}  // namespace
