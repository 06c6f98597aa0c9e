// Transfers between stored matrices and work arrays, by storage form.
#include <gtest/gtest.h>

#include <vector>

#include "engine/data/pool.h"
#include "engine/matrix/matrix_store.h"
#include "engine/matrix/work_arrays.h"
#include "engine/system/settings.h"

namespace {

class WorkArrayTest : public ::testing::Test {
protected:
    void SetUp() override {
        matrix_namespace = MATNS_PLAIN;
        work.assign(static_cast<size_t>(matsize) * matsize, -7.0);
    }
    void TearDown() override { pool_free_type(MATNS_PLAIN); }
    double at(int i, int j) const { return work[static_cast<size_t>(i) * matsize + j]; }
    std::vector<double> work;
};

TEST_F(WorkArrayTest, PackedSymmetricExpandsToAFullBlock) {
    const double d[] = {1, 0, 2, 3};
    ASSERT_NE(matrix_store("P", MAT_SYMMETRIC, d, 2, 0, 1, 0, 1), nullptr);
    ASSERT_EQ(matrix_get_into_work("P", work.data()), 0);
    EXPECT_EQ(at(0, 0), 1);
    EXPECT_EQ(at(0, 1), 2);
    EXPECT_EQ(at(1, 0), 2);
    EXPECT_EQ(at(1, 1), 3);
    EXPECT_EQ(at(0, 2), -7);
}

TEST_F(WorkArrayTest, SparseClearsItsBlockFirst) {
    const double d[] = {0, 0, 0, 0, 0, 5, 0, 0, 0};
    ASSERT_NE(matrix_store("S", MAT_SPARSE, d, 3, 0, 2, 0, 2), nullptr);
    ASSERT_EQ(matrix_get_into_work("S", work.data()), 0);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_EQ(at(i, j), i == 1 && j == 2 ? 5 : 0) << i << "," << j;
}

TEST_F(WorkArrayTest, ShapesBeyondMatsizeAreRefused) {
    std::vector<double> d(static_cast<size_t>(matsize + 1) * 3, 1.0);
    ASSERT_NE(matrix_store("T", MAT_DENSE, d.data(), 3, 0, matsize, 0, 2), nullptr);
    EXPECT_EQ(matrix_get_into_work("T", work.data()), 1);
    EXPECT_EQ(at(0, 0), -7);
    std::vector<double> full(static_cast<size_t>(matsize) * matsize, 1.0);
    ASSERT_NE(matrix_store("U", MAT_DENSE, full.data(), matsize, 0, matsize - 1, 0, matsize - 1), nullptr);
    EXPECT_EQ(matrix_get_into_work("U", work.data()), 0);
    EXPECT_EQ(matrix_get_into_work("absent", work.data()), 0);
}

TEST_F(WorkArrayTest, DenseVectorCopyAcceptsOnlyDense) {
    const double one[] = {4};
    ASSERT_NE(matrix_store("P", MAT_SYMMETRIC, one, 1, 0, 0, 0, 0), nullptr);
    double out = 0;
    EXPECT_EQ(matrix_copy_dense_vector("P", &out), 1);
    ASSERT_NE(matrix_store("D", MAT_DENSE, one, 1, 0, 0, 0, 0), nullptr);
    EXPECT_EQ(matrix_copy_dense_vector("D", &out), 0);
    EXPECT_EQ(out, 4);
}

TEST_F(WorkArrayTest, SwapExchangesAPackedMatrixWithABlock) {
    const double d[] = {1, 0, 2, 3};
    ASSERT_NE(matrix_store("P", MAT_SYMMETRIC, d, 2, 0, 1, 0, 1), nullptr);
    const int ld = 3;
    std::vector<double> w = {0, 0, 0, 0, 10, 20, 0, 20, 30};
    double scratch[2];
    ASSERT_EQ(matrix_swap_sym_work("P", w.data(), ld, 1, 2, scratch), 0);
    EXPECT_EQ(w[0], 1);
    EXPECT_EQ(w[1], 2);
    EXPECT_EQ(w[3], 2);
    EXPECT_EQ(w[4], 3);
    MatrixView v;
    matrix_find("P", &v);
    EXPECT_EQ(matrix_elem(&v, 0, 0), 10);
    EXPECT_EQ(matrix_elem(&v, 1, 0), 20);
    EXPECT_EQ(matrix_elem(&v, 1, 1), 30);
}

}  // namespace
