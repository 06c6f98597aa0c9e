// The Boost.Math wrappers: library errors come back as -1 (or the caller's
// fallback), never as an exception, and the F quantile is formed from the
// noncentral beta quantile.
#include "engine/expr/num_library_dist.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(LibraryDist, ErrorsComeBackAsMinusOne) {
    const double inf = HUGE_VAL;
    const double got[] = {
        bm_nt_cdf(0, 1, 1),       bm_nt_cdf(-2, 1, 1),     bm_nt_cdf(5, inf, 1),
        bm_nchi2_quantile(3, 2, 1.5), bm_nchi2_cdf(3, -1, 2), bm_nchi2_quantile(3, 2, 1),
        bm_ncf_quantile(0, 10, 2, 0.5), bm_ncf_quantile(3, 10, -1, 0.5), bm_nchi2_find_nc(3, 4, 0),
        bm_t_cdf(0, 1),
    };
    for (size_t i = 0; i < sizeof got / sizeof got[0]; ++i) EXPECT_EQ(got[i], -1) << "row " << i;
    EXPECT_GE(bm_nchi2_cdf(3, 0, 2), 0);  // a noncentrality of 0 is valid
    EXPECT_EQ(bm_t_quantile(5, 0.5, 7), 0);
    EXPECT_EQ(bm_t_quantile(5, 1, 7), 7);
    EXPECT_EQ(bm_t_quantile(5, 0, 7), 7);
    // references from mpmath
    EXPECT_NEAR(bm_t_quantile(5, 0.975, 7), 2.5705818356363148, 1e-13);
}

TEST(LibraryDist, FQuantileAndNoncentralitySearch) {
    // With np = 0 the F quantile is the central one: F(3, 10) at 0.5.
    EXPECT_NEAR(bm_ncf_quantile(3, 10, 0, 0.5), 0.84508057659171367, 1e-12);
    // The noncentrality found gives back the probability asked for.
    const double nc = bm_nchi2_find_nc(3, 4, 0.4);
    ASSERT_GT(nc, 0);
    EXPECT_NEAR(bm_nchi2_cdf(3, nc, 4), 0.4, 1e-12);
}

}  // namespace
