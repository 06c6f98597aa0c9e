// Whole-matrix operations by name: products in their transposed and
// diagonal forms (unequal inner dimensions and oversized results refused,
// the destination left alone), the trace, row orthonormalization, diagonal
// matrices, copies, element-wise maps and the variance vector.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/data/pool.h"
#include "engine/matrix/matrix_ops.h"
#include "engine/matrix/matrix_store.h"
#include "engine/system/numeric_limits.h"
#include "engine/system/settings.h"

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

TEST_F(MatrixOpsTest, ProductForms) {
    put("A", {1, 2, 3, 4, 5, 6}, 3, 2);
    put("B", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 3, 4);
    ASSERT_EQ(matrix_product_named("P", "A", "B", MATPROD_TRANSPOSE_A), 0);
    DenseMatrix p;
    ASSERT_EQ(matop_read("P", &p), 0);
    EXPECT_EQ(p.rows, 2);
    EXPECT_EQ(p.cols, 4);
    EXPECT_EQ(p.at(0, 0), 1 * 1 + 3 * 5 + 5 * 9);

    put("S", {1, 2, 3, 4}, 2, 2);
    put("v", {2, 3}, 1, 2);
    const struct {
        int flags;
        std::vector<double> expect;
    } cases[] = {
        {MATPROD_RIGHT_DIAG, {2, 6, 6, 12}},
        {MATPROD_BOTH_DIAG, {4, 12, 18, 36}},
    };
    for (const auto &c : cases) {
        ASSERT_EQ(matrix_product_named("P", "S", "v", c.flags), 0) << c.flags;
        ASSERT_EQ(matop_read("P", &p), 0);
        EXPECT_EQ(p.d, c.expect) << c.flags;
    }
    ASSERT_EQ(matrix_product_named("P", "v", "S", MATPROD_LEFT_DIAG), 0);
    ASSERT_EQ(matop_read("P", &p), 0);
    EXPECT_EQ(p.d, (std::vector<double>{2, 4, 9, 12}));
}

TEST_F(MatrixOpsTest, ProductAboveMatsizeLeavesDestination) {
    std::vector<double> col(static_cast<size_t>(matsize) + 1, 1.0);
    put("C", col, matsize + 1, 1);
    put("one", {1}, 1, 1);
    put("D", {7}, 1, 1);
    EXPECT_EQ(matrix_product_named("D", "C", "one"), 908);
    DenseMatrix d;
    ASSERT_EQ(matop_read("D", &d), 0);
    EXPECT_EQ(d.d, (std::vector<double>{7}));
}

TEST_F(MatrixOpsTest, DiagonalFromVector) {
    put("M", {1, 2, 3, 4, 5, 6}, 2, 3);
    EXPECT_EQ(matrix_diag_from_vector("D", "M"), 503);
    put("c", {1, 2, 3}, 3, 1);
    ASSERT_EQ(matrix_diag_from_vector("D", "c"), 0);
    MatrixView v;
    ASSERT_NE(matrix_find("D", &v), nullptr);
    EXPECT_EQ(v.kind, MAT_SYMMETRIC);
    EXPECT_EQ(v.rows, 3);
    EXPECT_EQ(matrix_elem(&v, 2, 2), 3);
    EXPECT_EQ(matrix_elem(&v, 0, 2), 0);
}

TEST_F(MatrixOpsTest, CopyApplyAndIdentity) {
    put("S", {1, 2, 3, 4}, 2, 2);
    ASSERT_EQ(matrix_copy_ns("T", MATNS_PLAIN, "S", MATNS_PLAIN, true), 0);
    DenseMatrix t;
    ASSERT_EQ(matop_read("T", &t), 0);
    EXPECT_EQ(t.d, (std::vector<double>{1, 0, 0, 4}));
    ASSERT_EQ(matrix_apply1("T", "S", [](double x) { return x * x; }), 0);
    ASSERT_EQ(matop_read("T", &t), 0);
    EXPECT_EQ(t.d, (std::vector<double>{1, 4, 9, 16}));
    put("R", {1, 2}, 1, 2);
    EXPECT_EQ(matrix_apply2("T", "S", "R", [](double x, double y) { return x + y; }), 503);
    ASSERT_EQ(matrix_set_scaled_identity("T", 2, 3.5), 0);
    ASSERT_EQ(matop_read("T", &t), 0);
    EXPECT_EQ(t.d, (std::vector<double>{3.5, 0, 0, 3.5}));
}

TEST_F(MatrixOpsTest, VarianceVector) {
    const int ld = 2;
    std::vector<double> cp = {4, 8, 8, 20};
    ASSERT_EQ(matrix_put_s2(cp.data(), ld, 1, false), 0);
    DenseMatrix s;
    ASSERT_EQ(matop_read("s2", &s), 0);
    EXPECT_EQ(s.d, (std::vector<double>{1}));
    ASSERT_EQ(matrix_put_s2(cp.data(), ld, 1, true), 0);
    ASSERT_EQ(matop_read("s2", &s), 0);
    EXPECT_EQ(s.d, (std::vector<double>{5}));
    cp[0] = 0;
    EXPECT_EQ(matrix_put_s2(cp.data(), ld, 1, false), 2000);
}

TEST_F(MatrixOpsTest, InverseAndEigenByName) {
    put("S", {4, 2, 2, 3}, 2, 2);
    ASSERT_EQ(matrix_invsym_named("Si", "S"), 0);
    DenseMatrix si;
    ASSERT_EQ(matop_read("Si", &si), 0);
    EXPECT_NEAR(si.at(0, 0), 0.375, 1e-15);
    EXPECT_NEAR(si.at(0, 1), -0.25, 1e-15);
    ASSERT_EQ(matrix_symeigen_named("S", "vals"), 0);
    DenseMatrix vals;
    ASSERT_EQ(matop_read("vals", &vals), 0);
    EXPECT_NEAR(vals.d[0] + vals.d[1], 7, 1e-13);
    EXPECT_NEAR(vals.d[0] * vals.d[1], 8, 1e-12);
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
