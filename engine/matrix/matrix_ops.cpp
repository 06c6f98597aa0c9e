#include "engine/matrix/matrix_ops.h"

#include <cmath>
#include <cstring>

#include "engine/interp/errors.h"
#include "engine/interp/names.h"
#include "engine/interp/tokenizer.h"
#include "engine/matrix/matrix_store.h"
#include "engine/system/numeric_limits.h"
#include "engine/system/settings.h"

int matop_read(const char *name, DenseMatrix *out) {
    matrix_namespace = MATNS_PLAIN;
    MatrixView v;
    if (!matrix_find(name, &v)) return err_matrix_not_found(name);
    out->rows = v.rows;
    out->cols = v.cols;
    out->d.assign(static_cast<size_t>(v.rows) * v.cols, 0.0);
    if (!out->d.empty()) matrix_view_to_dense(&v, out->d.data());
    if (stripe_get(name, 10, &out->rn) != 0 || static_cast<int>(out->rn.size()) != v.rows)
        out->rn = stripe_default("r", v.rows);
    if (stripe_get(name, 11, &out->cn) != 0 || static_cast<int>(out->cn.size()) != v.cols)
        out->cn = stripe_default("c", v.cols);
    return 0;
}

int matop_read_target(std::string *name) {
    *name = tok_get(&cmd_tok, tok_delims);
    if (int rc = name_check(name->c_str(), true)) return rc;
    return reserved_name_check(name->c_str());
}

int matop_store_scratch(const char *scratch, const DenseMatrix &m) {
    matrix_namespace = MATNS_PLAIN;
    matrix_drop_name(scratch);
    if (matrix_put_dense(scratch, m.d.data(), m.rows, m.cols) == nullptr) return 950;
    if (stripe_put(scratch, 10, m.rn) || stripe_put(scratch, 11, m.cn)) {
        matrix_drop_name(scratch);
        return 950;
    }
    return 0;
}

void matop_commit(const std::vector<std::pair<std::string, std::string>> &target_scratch) {
    matrix_namespace = MATNS_PLAIN;
    for (const auto &ts : target_scratch) matrix_move(ts.first.c_str(), ts.second.c_str());
}

int matrix_product_named(const char *dst, const char *a, const char *b) {
    DenseMatrix x, y;
    if (int rc = matop_read(a, &x)) return rc;
    if (int rc = matop_read(b, &y)) return rc;
    // A silent product over the shorter inner dimension would hide a wrong
    // operand, so unequal inner dimensions are refused.
    if (x.cols != y.rows) return error(503);
    if (x.rows > matsize || y.cols > matsize) return error(908);
    DenseMatrix r;
    r.rows = x.rows;
    r.cols = y.cols;
    r.d.assign(static_cast<size_t>(r.rows) * r.cols, 0.0);
    for (int i = 0; i < r.rows; ++i)
        for (int j = 0; j < r.cols; ++j) {
            double s = 0.0;
            for (int k = 0; k < x.cols; ++k) s += x.at(i, k) * y.at(k, j);
            r.at(i, j) = s;
        }
    r.rn = x.rn;
    r.cn = y.cn;
    if (int rc = matop_store_scratch("<mat1>", r)) return rc;
    matop_commit({{dst, "<mat1>"}});
    return 0;
}

double matrix_trace_named(const char *name, int kind) {
    matrix_namespace = kind;
    MatrixView v;
    if (!matrix_find(name, &v) || v.rows != v.cols) return system_missing;
    double s = 0.0;
    for (int i = 0; i < v.rows; ++i) {
        const double x = matrix_elem(&v, i, i);
        if (!(x < MissingValue::DOUBLE_DOT)) return system_missing;
        s += x;
    }
    return s;
}

int matrix_orthonormalize_rows(int rows, int acols, double *a, int bcols, double *b) {
    auto A = [&](int i, int k) -> double & { return a[static_cast<size_t>(i) * acols + k]; };
    auto B = [&](int i, int k) -> double & { return b[static_cast<size_t>(i) * bcols + k]; };
    for (int i = 0; i < rows; ++i) {
        double s = 0.0;
        for (int k = 0; k < acols; ++k) s += A(i, k) * A(i, k);
        if (s == 0.0) return i + 2;
        const double d = std::sqrt(s);
        for (int k = 0; k < acols; ++k) A(i, k) /= d;
        for (int k = 0; k < bcols; ++k) B(i, k) /= d;
        for (int r = i + 1; r < rows; ++r) {
            double t = 0.0;
            for (int k = 0; k < acols; ++k) t += A(i, k) * A(r, k);
            for (int k = 0; k < acols; ++k) A(r, k) -= t * A(i, k);
            for (int k = 0; k < bcols; ++k) B(r, k) -= t * B(i, k);
        }
    }
    return 0;
}
