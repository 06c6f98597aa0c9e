#include "engine/data/byte_reverse.h"

#include <gtest/gtest.h>

namespace {

TEST(ByteReverse, ReversesInPlace) {
    unsigned char b[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    byte_reverse(b, 4);
    EXPECT_EQ(b[0], 4);
    EXPECT_EQ(b[3], 1);
    byte_reverse(b, 1);
    EXPECT_EQ(b[0], 4);
}

}  // namespace
