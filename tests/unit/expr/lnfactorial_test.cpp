#include "engine/expr/num_gamma.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/system/numeric_limits.h"

namespace {

TEST(LnFactorial, LnFactorial)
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

}  // namespace
