// Whole-matrix operations by name: a product refuses unequal inner
// dimensions and leaves its destination alone, the trace stops at a missing
// diagonal element, and the row orthonormalization reports the row that
// vanished.
#include <gtest/gtest.h>

#include <vector>

#include "engine/data/pool.h"
#include "engine/matrix/matrix_ops.h"
#include "engine/matrix/matrix_store.h"
#include "engine/system/numeric_limits.h"

namespace {

class MatrixOpsTest : public ::testing::Test {
protected:
    void SetUp() override { matrix_namespace = MATNS_PLAIN; }
    void TearDown() override {
        pool_free_type(MATNS_PLAIN);
        pool_free_type(10);
        pool_free_type(11);
    }
    void put(const char *name, std::vector<double> d, int rows, int cols) {
        matrix_namespace = MATNS_PLAIN;
        ASSERT_NE(matrix_put_dense(name, d.data(), rows, cols), nullptr);
    }
};

TEST_F(MatrixOpsTest, ProductChecksInnerDimensions) {
    put("A", {1, 2, 3, 4, 5, 6}, 2, 3);
    put("B", {1, 0, 0, 1}, 2, 2);
    put("D", {7}, 1, 1);
    EXPECT_EQ(matrix_product_named("D", "A", "B"), 503);
    DenseMatrix d;
    ASSERT_EQ(matop_read("D", &d), 0);
    EXPECT_EQ(d.rows, 1);
    EXPECT_EQ(d.d[0], 7);

    ASSERT_EQ(matrix_product_named("A", "B", "A"), 0);   // the result may replace an operand
    ASSERT_EQ(matop_read("A", &d), 0);
    EXPECT_EQ(d.rows, 2);
    EXPECT_EQ(d.cols, 3);
    EXPECT_EQ(d.d, (std::vector<double>{1, 2, 3, 4, 5, 6}));
}

TEST_F(MatrixOpsTest, TraceIsMissingForMissingDiagonalOrNonSquare) {
    put("S", {1, 2, 3, 4}, 2, 2);
    EXPECT_EQ(matrix_trace_named("S", MATNS_PLAIN), 5);
    put("M", {1, 2, 3, MissingValue::DOUBLE_Z}, 2, 2);
    EXPECT_EQ(matrix_trace_named("M", MATNS_PLAIN), system_missing);
    put("R", {1, 2, 3}, 1, 3);
    EXPECT_EQ(matrix_trace_named("R", MATNS_PLAIN), system_missing);
}

TEST(MatrixOps, OrthonormalizeRows) {
    std::vector<double> a = {1, 0, 2, 0}, b = {1, 1};
    EXPECT_EQ(matrix_orthonormalize_rows(2, 2, a.data(), 1, b.data()), 3);
    std::vector<double> c = {3, 4, 1, 0}, e = {5, 1};
    ASSERT_EQ(matrix_orthonormalize_rows(2, 2, c.data(), 1, e.data()), 0);
    EXPECT_NEAR(c[0], 0.6, 1e-15);
    EXPECT_NEAR(c[1], 0.8, 1e-15);
    EXPECT_NEAR(c[0] * c[2] + c[1] * c[3], 0, 1e-15);
    EXPECT_NEAR(e[0], 1, 1e-15);
}

}  // namespace
