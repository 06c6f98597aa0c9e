// Shared checks of the numeric-kernel tests: missing results must match bit
// for bit (the code matters), numbers to a relative tolerance.
#pragma once
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

#include "engine/system/numeric_limits.h"

namespace numtest {

constexpr double DOT = MissingValue::DOUBLE_DOT;
const double A = MissingValue::of_double(1);  // .a
const double B = MissingValue::of_double(2);  // .b
const double Z = MissingValue::of_double(26);  // .z

// rel 0: exact (bit for bit, so -0 and +0 differ only where that matters).
inline void expect_value(const char *what, double got, double expect, double rel) {
    if (MissingValue::is_missing(expect)) {
        EXPECT_EQ(std::bit_cast<uint64_t>(got), std::bit_cast<uint64_t>(expect))
            << what << ": got " << got;
    } else if (rel == 0) {
        EXPECT_EQ(got, expect) << what;
    } else {
        EXPECT_NEAR(got, expect, rel * std::fabs(expect)) << what;
    }
}

}  // namespace numtest
