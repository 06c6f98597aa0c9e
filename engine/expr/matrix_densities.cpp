#include "engine/expr/matrix_densities.h"

#include "engine/expr/expr_frame.h"
#include "engine/expr/matrix_values.h"
#include "engine/expr/num_matrix_dens.h"
#include "engine/expr/opcodes.h"
#include "engine/interp/errors.h"
#include "engine/system/numeric_limits.h"
#include "engine/system/settings.h"

namespace {

// false after the "not found" line when the matrix does not exist.
bool found(const MatrixOperand &m) {
    if (!m.absent) return true;
    err_matrix_not_found(m.name.c_str());
    return false;
}

bool within_matsize(const MatrixOperand &m) {
    return m.rows >= 1 && m.cols >= 1 && m.rows <= matsize && m.cols <= matsize;
}

// Exact comparison, as issymmetric(): symmetric only to rounding is not.
bool symmetric(const MatrixOperand &m) {
    if (m.rows != m.cols) return false;
    for (int i = 0; i < m.rows; ++i)
        for (int j = 0; j < i; ++j)
            if (m.d[static_cast<size_t>(i) * m.cols + j] != m.d[static_cast<size_t>(j) * m.cols + i]) return false;
    return true;
}

double wishart(double df, const MatrixOperand &v, const MatrixOperand &x, bool inverse) {
    if (!found(v) || !found(x)) return system_missing;
    if (!within_matsize(v) || !within_matsize(x) || v.rows != v.cols || x.rows != x.cols || v.rows != x.rows)
        return system_missing;
    if (!symmetric(v) || !symmetric(x)) return system_missing;
    return inverse ? lniwishart_density(df, v.rows, v.d.data(), x.d.data())
                   : lnwishart_density(df, v.rows, v.d.data(), x.d.data());
}

// The length of a row or column vector; 0 for anything else.
int vector_length(const MatrixOperand &m) {
    if (m.rows == 1) return m.cols;
    return m.cols == 1 ? m.rows : 0;
}

double mvnormal(const MatrixOperand &m, const MatrixOperand &v, const MatrixOperand &x) {
    if (!found(m) || !found(v) || !found(x)) return system_missing;
    if (!within_matsize(m) || !within_matsize(v) || !within_matsize(x)) return system_missing;
    const int k = vector_length(m);
    if (k == 0 || v.rows != k || v.cols != k || vector_length(x) != k || !symmetric(v)) return system_missing;
    return lnmvnormal_density(k, m.d.data(), v.d.data(), x.d.data());
}

}  // namespace

bool matrix_density_fn_has(int op) {
    return op == EXOP_LNWISHARTDEN || op == EXOP_LNIWISHARTDEN || op == EXOP_LNMVNORMALDEN;
}

// The first argument is on top: for the Wishart forms df is the number top
// and V the matrix top with X below; for lnmvnormalden M, then V, then X.
void matrix_density_fn_step(ExprFrame &f, int op, int &) {
    MatrixOperand a, b;
    if (!matrix_value_pop(f, &a) || !matrix_value_pop(f, &b)) return;
    if (op == EXOP_LNMVNORMALDEN) {
        MatrixOperand c;
        if (!matrix_value_pop(f, &c)) return;
        f.push(mvnormal(a, b, c));
        return;
    }
    if (!f.need(1)) return;
    const double df = f.num[--f.nn];
    f.push(wishart(df, a, b, op == EXOP_LNIWISHARTDEN));
}
