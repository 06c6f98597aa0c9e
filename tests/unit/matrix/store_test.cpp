// The matrix store's storage forms and symmetry test, and the r()/e()
// stores' posting, lookup, drop and hold rules.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "engine/data/pool.h"
#include "engine/matrix/est_names.h"
#include "engine/matrix/matrix_store.h"
#include "engine/matrix/matrix_stripes.h"
#include "engine/matrix/result_matrix_ref.h"
#include "engine/matrix/stored_results.h"
#include "engine/system/numeric_limits.h"

namespace {

class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        matrix_namespace = MATNS_PLAIN;
        rresult_clear();
        eresult_clear(false);
    }
    void TearDown() override {
        pool_free_type(MATNS_PLAIN);
        pool_free_type(10);
        pool_free_type(11);
        rresult_clear();
        eresult_clear(false);
    }
    MatrixView store(const char *name, int kind, std::vector<double> d, int rows, int cols) {
        EXPECT_NE(matrix_store(name, kind, d.data(), cols, 0, rows - 1, 0, cols - 1), nullptr);
        MatrixView v;
        matrix_find(name, &v);
        return v;
    }
};

TEST_F(StoreTest, SparseIsKeptOnlyWhenSmallerThanDense) {
    struct Row {
        const char *what;
        std::vector<double> d;
        int n;
        int kind;
        int nnz;
    } rows[] = {
        {"3x3 identity", {1, 0, 0, 0, 1, 0, 0, 0, 1}, 3, MAT_SPARSE, 3},
        {"2x2 identity", {1, 0, 0, 1}, 2, MAT_SPARSE, 2},
        {"three nonzeros", {1, 2, 0, 1}, 2, MAT_DENSE, 0},
        {"1x1", {5}, 1, MAT_DENSE, 0},
        {"all zero", {0, 0, 0, 0}, 2, MAT_SPARSE, 0},
    };
    for (const Row &r : rows) {
        MatrixView v = store("S", MAT_SPARSE, r.d, r.n, r.n);
        EXPECT_EQ(v.kind, r.kind) << r.what;
        EXPECT_EQ(v.nnz, r.nnz) << r.what;
        for (int i = 0; i < r.n; ++i)
            for (int j = 0; j < r.n; ++j) EXPECT_EQ(matrix_elem(&v, i, j), r.d[i * r.n + j]) << r.what;
    }
}

TEST_F(StoreTest, SparseKeepsNanAndDropsNegativeZero) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    MatrixView v = store("S", MAT_SPARSE, {nan, 0, 0, -0.0, 0, 0, 0, 0, 0}, 3, 3);
    ASSERT_EQ(v.kind, MAT_SPARSE);
    EXPECT_EQ(v.nnz, 1);
    EXPECT_TRUE(std::isnan(matrix_elem(&v, 0, 0)));
    EXPECT_FALSE(std::signbit(matrix_elem(&v, 1, 0)));
}

TEST_F(StoreTest, SameShapeIsOverwrittenInPlaceAndKeepsStamp) {
    MatrixView a = store("A", MAT_DENSE, {1, 2, 3, 4, 5, 6}, 2, 3);
    matrix_set_stamp("A", MATNS_PLAIN, 98);
    MatrixView b = store("A", MAT_DENSE, {6, 5, 4, 3, 2, 1}, 2, 3);
    EXPECT_EQ(a.object, b.object);
    EXPECT_EQ(matrix_elem(&b, 1, 2), 1);
    MatrixView c = store("A", MAT_DENSE, {1, 2, 3, 4, 5, 6}, 3, 2);
    EXPECT_EQ(c.rows, 3);
    EXPECT_EQ(matrix_stamp(c.object), 98);
}

TEST_F(StoreTest, PackedSymmetricReadsBothTriangles) {
    MatrixView v = store("P", MAT_SYMMETRIC, {1, 9, 9, 2, 3, 9, 4, 5, 6}, 3, 3);
    EXPECT_EQ(v.kind, MAT_SYMMETRIC);
    EXPECT_EQ(matrix_elem(&v, 0, 2), 4);
    EXPECT_EQ(matrix_elem(&v, 2, 0), 4);
    EXPECT_EQ(matrix_elem(&v, 1, 1), 3);
    std::vector<double> d(9);
    matrix_view_to_dense(&v, d.data());
    EXPECT_EQ(d, (std::vector<double>{1, 2, 4, 2, 3, 5, 4, 5, 6}));
}

TEST_F(StoreTest, SymmetryTolerances) {
    struct Row {
        const char *what;
        std::vector<double> d;
        bool symmetric;
    } rows[] = {
        {"within relative tolerance", {1, 1 + 1e-9, 1, 1}, true},
        {"zero diagonal, within absolute tolerance", {1, 1 + 1e-9, 1, 0}, true},
        {"clearly different", {1, 1.1, 1, 1}, false},
        {"missing against a value", {1, system_missing, 1, 1}, false},
        {"not square", {1, 2}, false},
    };
    for (const Row &r : rows) {
        const int cols = 2, rows_n = static_cast<int>(r.d.size()) / cols;
        store("Y", MAT_DENSE, r.d, rows_n, cols);
        EXPECT_EQ(matrix_is_symmetric("Y", MATNS_PLAIN), r.symmetric) << r.what;
    }
}

TEST_F(StoreTest, AbsentMatrixGivesAnEmptyView) {
    MatrixView v;
    EXPECT_EQ(matrix_find("nothere", &v), nullptr);
    EXPECT_EQ(v.kind, MAT_DENSE);
    EXPECT_EQ(v.rows, 0);
    EXPECT_EQ(matrix_rename("nothere", "x"), 1);
}

TEST_F(StoreTest, DroppingAPlainMatrixTakesItsNames) {
    store("A", MAT_DENSE, {1, 2}, 1, 2);
    ASSERT_EQ(matrix_default_stripes("A", MATNS_PLAIN), 0);
    Stripe s;
    ASSERT_EQ(stripe_get("A", 11, &s), 0);
    EXPECT_EQ(s[1].name, "c2");
    matrix_drop_name("A");
    EXPECT_EQ(stripe_get("A", 11, &s), 1);
    EXPECT_EQ(stripe_get("A", 10, &s), 1);
}

TEST_F(StoreTest, TwentyFiveScalarsOverflowTheTableInOrder) {
    for (int i = 0; i < 25; ++i) rresult_set_scalar(("s" + std::to_string(i)).c_str(), i, STAMP_VISIBLE);
    for (int i = 0; i < 25; ++i) {
        ASSERT_EQ(rresult_find(("s" + std::to_string(i)).c_str()), RESULT_SCALAR) << i;
        EXPECT_EQ(result_last_value(), i);
    }
    char name[200];
    double x;
    EXPECT_EQ(rresult_slot(19, name, &x), 1);
    EXPECT_EQ(rresult_slot(20, name, &x), 0);
    std::vector<char> list(60000);
    ASSERT_EQ(result_name_list(STORE_R, 1, list.data()), 0);
    EXPECT_EQ(std::string(list.data()).substr(0, 6), "s0 s1 ");
    // Objects follow the table, the most recent first.
    EXPECT_NE(std::string(list.data()).find("s19 s24 s23"), std::string::npos);
    rresult_clear();
    EXPECT_EQ(rresult_find("s24"), RESULT_NONE);
    EXPECT_EQ(rresult_find("s0"), RESULT_NONE);
}

TEST_F(StoreTest, DuplicatePostsDropOneAtATime) {
    rresult_set_scalar("N", 5, STAMP_VISIBLE);
    rresult_set_scalar("N", 7, STAMP_VISIBLE);
    rresult_find("N");
    EXPECT_EQ(result_last_value(), 5);
    rresult_drop("N");
    rresult_find("N");
    EXPECT_EQ(result_last_value(), 7);
    rresult_replace_scalar("N", 8, STAMP_HIDDEN);
    rresult_find("N");
    EXPECT_EQ(result_last_value(), 8);
    EXPECT_EQ(result_last_stamp(), STAMP_HIDDEN);
}

TEST_F(StoreTest, EmptyMacroPostsNothingAndLongTextIsCut) {
    rresult_set_macro_stamped("m", "", STAMP_VISIBLE);
    EXPECT_EQ(rresult_find("m"), RESULT_NONE);
    const std::string long_text(300, 'x');
    rresult_set_macro_stamped("m", long_text.c_str(), STAMP_VISIBLE);
    ASSERT_EQ(rresult_find("m"), RESULT_MACRO);
    char buf[256];
    result_last_text(buf, sizeof buf);
    EXPECT_EQ(std::strlen(buf), 255u);
}

TEST_F(StoreTest, EPutMacroWithEmptyTextOnlyDrops) {
    eresult_set_macro("cmd", "reg", STAMP_VISIBLE);
    eresult_set_macro("_estimates_name", "m1", STAMP_VISIBLE);
    EXPECT_EQ(eresult_put_macro("cmd", "", STAMP_VISIBLE), 0);
    EXPECT_EQ(eresult_find("cmd"), RESULT_NONE);
    EXPECT_EQ(eresult_find("_estimates_name"), RESULT_NONE);
}

TEST_F(StoreTest, EClearTakesLegacyGlobalsButNotLookalikes) {
    matrix_namespace = MATNS_PLAIN;
    store("S_E_x", MAT_DENSE, {1}, 1, 1);
    store("S_Ex", MAT_DENSE, {1}, 1, 1);
    store("s_e_x", MAT_DENSE, {1}, 1, 1);
    eresult_clear(false);
    MatrixView v;
    EXPECT_EQ(matrix_find("S_E_x", &v), nullptr);
    EXPECT_NE(matrix_find("S_Ex", &v), nullptr);
    EXPECT_NE(matrix_find("s_e_x", &v), nullptr);
}

TEST_F(StoreTest, HoldsRoundTripBothStores) {
    rresult_set_scalar("N", 3, STAMP_VISIBLE);
    rresult_set_macro_stamped("m", "text", STAMP_HIDDEN);
    eresult_set_scalar("ll", -2, STAMP_VISIBLE);
    est_kind = 18;
    const int rbase = POOL_HELD_ESTIMATES_FIRST, ebase = rbase + RRESULT_HOLD_KIND_COUNT;
    ASSERT_EQ(rresult_hold(rbase), 0);
    EstHoldState st;
    ASSERT_EQ(eresult_hold(ebase, &st), 0);
    EXPECT_EQ(rresult_find("N"), RESULT_NONE);
    EXPECT_EQ(eresult_find("ll"), RESULT_NONE);
    EXPECT_EQ(est_kind, 0);
    // Results posted meanwhile are replaced by the held ones.
    rresult_set_scalar("other", 1, STAMP_VISIBLE);
    rresult_unhold(rbase);
    eresult_unhold(ebase, st);
    EXPECT_EQ(rresult_find("other"), RESULT_NONE);
    ASSERT_EQ(rresult_find("N"), RESULT_SCALAR);
    EXPECT_EQ(result_last_value(), 3);
    ASSERT_EQ(rresult_find("m"), RESULT_MACRO);
    EXPECT_EQ(result_last_stamp(), STAMP_HIDDEN);
    ASSERT_EQ(eresult_find("ll"), RESULT_SCALAR);
    EXPECT_EQ(est_kind, 18);
    // r() cleared after the restore frees the restored objects too.
    rresult_clear();
    EXPECT_EQ(rresult_find("N"), RESULT_NONE);
}

TEST_F(StoreTest, HoldKindsCarryAllOfEAwayAndBack) {
    eresult_set_scalar("N", 10, STAMP_VISIBLE);
    eresult_set_macro("cmd", "x", STAMP_VISIBLE);
    matrix_namespace = MATNS_ESTIMATION;
    store("_b", MAT_DENSE, {1, 2}, 1, 2);
    ASSERT_EQ(eresult_table_to_objects(), 0);
    int n = 0;
    const int *kinds = eresult_hold_kinds(&n);
    const int base = POOL_HELD_ESTIMATES_FIRST;
    for (int i = 0; i < n; ++i) pool_retype_all(kinds[i], base + i);
    EXPECT_EQ(eresult_find("N"), RESULT_NONE);
    EXPECT_FALSE(estim_matrix_exists('b'));
    for (int i = 0; i < n; ++i) pool_retype_all(base + i, kinds[i]);
    ASSERT_EQ(eresult_find("N"), RESULT_SCALAR);
    EXPECT_EQ(result_last_value(), 10);
    EXPECT_EQ(eresult_find("cmd"), RESULT_MACRO);
    EXPECT_TRUE(estim_matrix_exists('b'));
}

}  // namespace

namespace {

TEST_F(StoreTest, ResultMatrixRefFallsBackToEstimationObjects) {
    est_kind = 18;
    matrix_namespace = MATNS_ESTIMATION;
    store("VCE", MAT_DENSE, {1, 0, 0, 1}, 2, 2);
    store("_b", MAT_DENSE, {1, 2}, 1, 2);
    ResultMatrixRef r;
    matrix_ref_init(&r, "V", MATNS_E);
    EXPECT_EQ(r.form, MREF_VCE);
    EXPECT_EQ(r.kind, MATNS_ESTIMATION);
    EXPECT_STREQ(r.name, "VCE");
    EXPECT_EQ(r.rows, 2);
    matrix_ref_init(&r, "b", MATNS_E);
    EXPECT_EQ(r.form, MREF_COEF);
    EXPECT_EQ(r.cols, 2);
    // An e() matrix of the name is found directly.
    matrix_namespace = MATNS_E;
    store("V", MAT_DENSE, {5}, 1, 1);
    matrix_ref_init(&r, "V", MATNS_E);
    EXPECT_EQ(r.form, MREF_PLAIN);
    EXPECT_EQ(r.rows, 1);
    matrix_ref_init(&r, "Cns", MATNS_E);
    EXPECT_EQ(r.view.object, nullptr);
}

TEST_F(StoreTest, LegacyEstimationGlobalsStayInStep) {
    char buf[300];
    ASSERT_EQ(eresult_set_N_clust(37), 0);
    EXPECT_STREQ(eresult_N_clust_text(buf), "37");
    ASSERT_EQ(eresult_find("N_clust"), RESULT_SCALAR);
    eresult_drop_N_clust();
    EXPECT_STREQ(eresult_N_clust_text(buf), "");
    eresult_set_vcetype("Robust");
    EXPECT_STREQ(eresult_vcetype_text(buf), "Robust");
    eresult_replace_vcetype("");
    EXPECT_EQ(eresult_find("vcetype"), RESULT_NONE);
    EXPECT_STREQ(eresult_vcetype_text(buf), "");
    eresult_set_clustvar("id");
    eresult_drop_clustvar();
    EXPECT_STREQ(eresult_clustvar_text(buf), "");
    const std::string long_text(300, 'v');
    eresult_set_vcetype(long_text.c_str());
    EXPECT_EQ(std::strlen(eresult_vcetype_text(buf)), 254u);
    est_kind = 0;
}

}  // namespace
