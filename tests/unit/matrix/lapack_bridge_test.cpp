// The LAPACK bridge: a parameter error inside LAPACK comes back to the
// caller instead of ending the process, and the wrappers hand row-major data
// over and back the right way round (a transposition slip would give the
// transpose's factors, which these non-symmetric cases tell apart).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/matrix/lapack_bridge.h"

extern "C" void dpotrf_(const char *uplo, const int *n, double *a, const int *lda, int *info, size_t);

namespace {

TEST(LapackBridge, ParameterErrorReturnsToCaller) {
    const int n = -1;
    int info = 0;
    double a = 1;
    dpotrf_("L", &n, &a, &n, &info, 1);
    EXPECT_EQ(info, -2);
}

TEST(LapackBridge, DeterminantSignFollowsRowExchanges) {
    const struct {
        int n;
        std::vector<double> a;
        double det;
    } cases[] = {
        {2, {0, 1, 1, 0}, -1},
        {2, {1, 2, 3, 4}, -2},
        {3, {2, 0, 1, 1, 3, 2, 1, 1, 2}, 6},
        {2, {1, 2, 2, 4}, 0},
        {0, {}, 1},
    };
    for (const auto &c : cases) {
        double d = -99;
        ASSERT_EQ(lapack_det(c.n, c.a.data(), &d), 0);
        EXPECT_NEAR(d, c.det, 1e-14) << c.n;
    }
}

TEST(LapackBridge, SvdRebuildsTheMatrix) {
    const int m = 3, n = 2;
    const std::vector<double> a = {1, 2, 3, 4, 5, 7};
    std::vector<double> u, w, v;
    ASSERT_EQ(lapack_svd(m, n, a.data(), &u, &w, &v), 0);
    ASSERT_EQ(w.size(), 2u);
    EXPECT_GE(w[0], w[1]);
    for (int i = 0; i < m; ++i)
        for (int j = 0; j < n; ++j) {
            double s = 0;
            for (int k = 0; k < n; ++k) s += u[i * n + k] * w[k] * v[j * n + k];
            EXPECT_NEAR(s, a[i * n + j], 1e-13) << i << "," << j;
        }
}

TEST(LapackBridge, CholeskyIsLowerAndRefusesIndefinite) {
    const std::vector<double> a = {4, 2, 2, 3};
    std::vector<double> l;
    ASSERT_EQ(lapack_cholesky(2, a.data(), &l), 0);
    EXPECT_DOUBLE_EQ(l[0], 2);
    EXPECT_DOUBLE_EQ(l[1], 0);
    EXPECT_DOUBLE_EQ(l[2], 1);
    EXPECT_DOUBLE_EQ(l[3], std::sqrt(2.0));
    const std::vector<double> bad = {1, 2, 2, 1};
    EXPECT_EQ(lapack_cholesky(2, bad.data(), &l), 506);
}

TEST(LapackBridge, SpdInverseIsFull) {
    const std::vector<double> a = {4, 2, 2, 3};
    std::vector<double> inv;
    ASSERT_EQ(lapack_spd_inverse(2, a.data(), &inv), 0);
    const double expect[] = {0.375, -0.25, -0.25, 0.5};
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(inv[k], expect[k], 1e-15) << k;
}

TEST(LapackBridge, EigenvaluesOfARotationAreComplex) {
    const std::vector<double> a = {0, -2, 2, 0};
    std::vector<double> re, im;
    ASSERT_EQ(lapack_eigenvalues(2, a.data(), &re, &im), 0);
    EXPECT_NEAR(re[0], 0, 1e-15);
    EXPECT_NEAR(std::fabs(im[0]), 2, 1e-15);
    EXPECT_NEAR(im[0] + im[1], 0, 1e-15);
}

}  // namespace
