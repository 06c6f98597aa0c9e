// Eigen decomposition of symmetric matrices against known eigenvalues; the
// vectors must reproduce the matrix and be orthonormal.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/matrix/sym_eigen.h"

namespace {

struct EigenCase {
    const char *what;
    int n;
    std::vector<double> a;
    std::vector<double> values;   // descending
};

TEST(SymEigen, KnownSpectraAndReconstruction) {
    const double r2 = std::sqrt(2.0);
    const EigenCase cases[] = {
        {"diagonal", 2, {3, 0, 0, 7}, {7, 3}},
        {"2x2", 2, {4, 1, 1, 4}, {5, 3}},
        {"tridiagonal", 3, {2, 1, 0, 1, 2, 1, 0, 1, 2}, {2 + r2, 2, 2 - r2}},
        {"rank one", 3, {1, 2, 3, 2, 4, 6, 3, 6, 9}, {14, 0, 0}},
        {"negative", 2, {0, 2, 2, 0}, {2, -2}},
    };
    for (const EigenCase &c : cases) {
        std::vector<double> x = c.a, val(static_cast<size_t>(c.n));
        ASSERT_EQ(sym_eigen(c.n, x.data(), c.n, val.data()), 0) << c.what;
        for (int j = 0; j < c.n; ++j) EXPECT_NEAR(val[j], c.values[j], 1e-12) << c.what;
        for (int i = 0; i < c.n; ++i)
            for (int j = 0; j < c.n; ++j) {
                double s = 0, dot = 0;
                for (int k = 0; k < c.n; ++k) {
                    s += x[i * c.n + k] * val[k] * x[j * c.n + k];
                    dot += x[k * c.n + i] * x[k * c.n + j];
                }
                EXPECT_NEAR(s, c.a[i * c.n + j], 1e-12) << c.what;
                EXPECT_NEAR(dot, i == j ? 1.0 : 0.0, 1e-12) << c.what;
            }
    }
}

TEST(SymEigen, VectorsAreSignedByTheirLargestElement) {
    std::vector<double> x = {2, -1, -1, 2}, val(2);
    ASSERT_EQ(sym_eigen(2, x.data(), 2, val.data()), 0);
    for (int j = 0; j < 2; ++j) {
        const double a = x[j], b = x[2 + j];
        const double big = std::fabs(a) >= std::fabs(b) ? a : b;
        EXPECT_GT(big, 0) << j;
    }
}

TEST(SymEigen, SumSignAndLowerTriangleOnly) {
    // diag(1, 3, 2): values 3, 2, 1 and the columns e2, e3, e1, each summing
    // to +1 whatever the rotations left; junk above the diagonal is not read.
    std::vector<double> x = {1, 99, -99, 0, 3, 42, 0, 0, 2}, val(3);
    ASSERT_EQ(sym_eigen(3, x.data(), 3, val.data(), EigenSign::SumNonNegative), 0);
    EXPECT_EQ(val, (std::vector<double>{3, 2, 1}));
    const std::vector<double> cols = {0, 0, 1, 1, 0, 0, 0, 1, 0};
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(x[i], cols[i], 1e-15) << i;
    // A column with a negative sum is turned round.
    std::vector<double> y = {2, 0, 1, 2}, v2(2);
    ASSERT_EQ(sym_eigen(2, y.data(), 2, v2.data(), EigenSign::SumNonNegative), 0);
    EXPECT_NEAR(v2[0], 3, 1e-14);
    EXPECT_NEAR(y[0], 1 / std::sqrt(2.0), 1e-14);
    EXPECT_NEAR(y[2], 1 / std::sqrt(2.0), 1e-14);
    // One element: the value and a unit vector.
    double one = -4, l = 0;
    ASSERT_EQ(sym_eigen(1, &one, 1, &l, EigenSign::SumNonNegative), 0);
    EXPECT_EQ(l, -4);
    EXPECT_EQ(one, 1);
}

}  // namespace
