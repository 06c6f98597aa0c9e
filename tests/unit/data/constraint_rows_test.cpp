// Constraint rows: accumulating or replacing, the display seeing the whole
// set, narrow earlier rows padded with zeros, and a full matrix refused
// without being touched.
#include <gtest/gtest.h>

#include <vector>

#include "engine/data/constraint_rows.h"
#include "engine/matrix/matrix_store.h"
#include "engine/system/settings.h"

namespace {

struct Shown {
    int calls = 0, rows = 0;
    std::vector<double> last_row;
};

int record(const double *work, int rows, void *ctx, bool) {
    auto *s = static_cast<Shown *>(ctx);
    ++s->calls;
    s->rows = rows;
    s->last_row.assign(work + static_cast<size_t>(rows - 1) * static_cast<size_t>(matsize),
                       work + static_cast<size_t>(rows - 1) * static_cast<size_t>(matsize) + 3);
    return 0;
}

std::vector<std::vector<double>> read(const char *name) {
    MatrixView v;
    std::vector<std::vector<double>> out;
    if (!matrix_find(name, &v)) return out;
    for (int i = 0; i < v.rows; ++i) {
        out.emplace_back();
        for (int j = 0; j < v.cols; ++j) out.back().push_back(matrix_elem(&v, i, j));
    }
    return out;
}

class ConstraintRows : public ::testing::Test {
protected:
    void SetUp() override {
        matrix_namespace = MATNS_PLAIN;
        matrix_drop_name("Rr");
    }
};

TEST_F(ConstraintRows, AccumulateOrReplace) {
    const double r1[] = {1, -1, 0}, r2[] = {0, 2, 5};
    CnsAppendSpec spec;
    spec.name = "Rr";
    spec.k = 2;
    spec.accumulate = true;
    ASSERT_EQ(cns_append_row(r1, &spec, true), 0);
    EXPECT_EQ(read("Rr"), (std::vector<std::vector<double>>{{1, -1, 0}}));
    ASSERT_EQ(cns_append_row(r2, &spec, true), 0);
    Shown shown;
    spec.display = true;
    spec.show = record;
    spec.show_ctx = &shown;
    ASSERT_EQ(cns_append_row(r1, &spec, true), 0);
    EXPECT_EQ(read("Rr"), (std::vector<std::vector<double>>{{1, -1, 0}, {0, 2, 5}, {1, -1, 0}}));
    EXPECT_EQ(shown.calls, 1);
    EXPECT_EQ(shown.rows, 3);
    EXPECT_EQ(shown.last_row, (std::vector<double>{1, -1, 0}));

    spec.accumulate = false;
    spec.display = false;
    ASSERT_EQ(cns_append_row(r2, &spec, true), 0);
    EXPECT_EQ(read("Rr"), (std::vector<std::vector<double>>{{0, 2, 5}}));
    EXPECT_EQ(shown.calls, 1) << "display off still showed";
}

TEST_F(ConstraintRows, ShapesOfEarlierMatrices) {
    const double rhs[] = {7};
    CnsAppendSpec spec;
    spec.name = "Rr";
    spec.k = 0;
    spec.accumulate = true;
    ASSERT_EQ(cns_append_row(rhs, &spec, true), 0);
    EXPECT_EQ(read("Rr"), (std::vector<std::vector<double>>{{7}}));

    // A narrower earlier matrix: its rows gain zeros, never stale memory.
    const double wide[] = {1, 2, 3};
    spec.k = 2;
    ASSERT_EQ(cns_append_row(wide, &spec, true), 0);
    EXPECT_EQ(read("Rr"), (std::vector<std::vector<double>>{{7, 0, 0}, {1, 2, 3}}));

    // A wider one keeps only the first k + 1 columns.
    const double narrow[] = {4, 5};
    spec.k = 1;
    ASSERT_EQ(cns_append_row(narrow, &spec, true), 0);
    EXPECT_EQ(read("Rr"), (std::vector<std::vector<double>>{{7, 0}, {1, 2}, {4, 5}}));
}

TEST_F(ConstraintRows, FullMatrixIsRefusedUnchanged) {
    const int32_t saved = matsize;
    matsize = 3;
    const double d[] = {1, 1, 2, 2, 3, 3};
    ASSERT_NE(matrix_put_dense("Rr", d, 3, 2), nullptr);
    const double row[] = {9, 9};
    CnsAppendSpec spec;
    spec.name = "Rr";
    spec.k = 1;
    spec.accumulate = true;
    EXPECT_EQ(cns_append_row(row, &spec, true), 908);
    EXPECT_EQ(read("Rr"), (std::vector<std::vector<double>>{{1, 1}, {2, 2}, {3, 3}}));
    matsize = saved;
}

}  // namespace
