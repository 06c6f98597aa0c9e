#include "engine/matrix/matrix_ops.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/output_prims.h"
#include "engine/matrix/inversion.h"
#include "engine/matrix/sym_eigen.h"
#include "engine/interp/names.h"
#include "engine/interp/tokenizer.h"
#include "engine/matrix/matrix_store.h"
#include "engine/system/numeric_limits.h"
#include "engine/system/settings.h"

DenseMatrix matop_transposed(const DenseMatrix &m) {
    DenseMatrix t;
    t.rows = m.cols;
    t.cols = m.rows;
    t.d.resize(m.d.size());
    for (int i = 0; i < m.rows; ++i)
        for (int j = 0; j < m.cols; ++j) t.at(j, i) = m.at(i, j);
    t.rn = m.cn;
    t.cn = m.rn;
    return t;
}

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

int matop_read_source(std::string *name, DenseMatrix *out) {
    if (std::strcmp(tok_get(&cmd_tok, tok_delims), "=") != 0) return error(198);
    *name = tok_get(&cmd_tok, tok_delims);
    if (int rc = name_check(name->c_str(), true)) return rc;
    if (int rc = matop_read(name->c_str(), out)) return rc;
    return tok_get(&cmd_tok, tok_delims)[0] != '\0' ? error(198) : 0;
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

namespace {

DenseMatrix shaped(int rows, int cols) {
    DenseMatrix m;
    m.rows = rows;
    m.cols = cols;
    m.d.assign(static_cast<size_t>(rows) * cols, 0.0);
    m.rn = stripe_default("r", rows);
    m.cn = stripe_default("c", cols);
    return m;
}

int store_as(const char *dst, const DenseMatrix &m) {
    if (int rc = matop_store_scratch("<mat1>", m)) return rc;
    matop_commit({{dst, "<mat1>"}});
    return 0;
}

}  // namespace

int matrix_product_named(const char *dst, const char *a, const char *b, int flags) {
    DenseMatrix x, y;
    if (int rc = matop_read(a, &x)) return rc;
    if (int rc = matop_read(b, &y)) return rc;
    const DenseMatrix ax = (flags & MATPROD_TRANSPOSE_A) ? matop_transposed(x) : x;
    const DenseMatrix by = (flags & MATPROD_TRANSPOSE_B) ? matop_transposed(y) : y;
    const int form = flags >> 2;
    // The diagonal forms read their vector as element (0, k).
    auto vec = [](const DenseMatrix &m, int k) { return m.d[static_cast<size_t>(k)]; };
    DenseMatrix r;
    switch (form) {
    case 0:
        // A silent product over the shorter inner dimension would hide a
        // wrong operand, so unequal inner dimensions are refused.
        if (ax.cols != by.rows) return error(503);
        if (ax.rows > matsize || by.cols > matsize) return error(908);
        r = shaped(ax.rows, by.cols);
        for (int i = 0; i < r.rows; ++i)
            for (int j = 0; j < r.cols; ++j) {
                double s = 0.0;
                for (int k = 0; k < ax.cols; ++k) s += ax.at(i, k) * by.at(k, j);
                r.at(i, j) = s;
            }
        r.rn = ax.rn;
        r.cn = by.cn;
        break;
    case 1:
        if (static_cast<int>(y.d.size()) < ax.cols) return error(503);
        if (ax.rows > matsize || ax.cols > matsize) return error(908);
        r = ax;
        for (int i = 0; i < r.rows; ++i)
            for (int j = 0; j < r.cols; ++j) r.at(i, j) = ax.at(i, j) * vec(y, j);
        break;
    case 2:
        if (static_cast<int>(x.d.size()) < by.rows) return error(503);
        if (by.rows > matsize || by.cols > matsize) return error(908);
        r = by;
        for (int i = 0; i < r.rows; ++i)
            for (int j = 0; j < r.cols; ++j) r.at(i, j) = vec(x, i) * by.at(i, j);
        break;
    default:
        if (static_cast<int>(y.d.size()) < std::max(ax.rows, ax.cols)) return error(503);
        if (ax.rows > matsize || ax.cols > matsize) return error(908);
        r = ax;
        for (int i = 0; i < r.rows; ++i)
            for (int j = 0; j < r.cols; ++j) r.at(i, j) = vec(y, i) * vec(y, j) * ax.at(i, j);
        break;
    }
    return store_as(dst, r);
}

int matrix_copy_ns(const char *dst, int dst_kind, const char *src, int src_kind, bool diag_only) {
    matrix_namespace = src_kind;
    MatrixView v;
    if (!matrix_find(src, &v)) return err_matrix_not_found(src);
    std::vector<double> d(static_cast<size_t>(v.rows) * v.cols);
    if (!d.empty()) matrix_view_to_dense(&v, d.data());
    if (diag_only)
        for (int i = 0; i < v.rows; ++i)
            for (int j = 0; j < v.cols; ++j)
                if (i != j) d[static_cast<size_t>(i) * v.cols + j] = 0.0;
    const int rows = v.rows, cols = v.cols;
    matrix_namespace = dst_kind;
    const bool ok = matrix_put_dense(dst, d.data(), rows, cols) != nullptr;
    matrix_namespace = src_kind;
    return ok ? out_break : 950;
}

int matrix_apply1(const char *dst, const char *a, double (*fn)(double)) {
    DenseMatrix x;
    if (int rc = matop_read(a, &x)) return rc;
    for (double &e : x.d) e = fn(e);
    return store_as(dst, x);
}

int matrix_apply2(const char *dst, const char *a, const char *b, double (*fn)(double, double)) {
    DenseMatrix x, y;
    if (int rc = matop_read(a, &x)) return rc;
    if (int rc = matop_read(b, &y)) return rc;
    if (x.rows != y.rows || x.cols != y.cols) return error(503);
    for (size_t k = 0; k < x.d.size(); ++k) x.d[k] = fn(x.d[k], y.d[k]);
    return store_as(dst, x);
}

int matrix_invsym_named(const char *dst, const char *src) {
    DenseMatrix x;
    if (int rc = matop_read(src, &x)) return rc;
    if (x.rows != x.cols) return error(503);
    if (x.rows > matsize) return error(908);
    const int n = x.rows;
    if (n > 0)
        if (int rc = sweep_invert_ld(x.d.data(), n, 0, n - 1, nullptr, -1)) return rc == 909 ? error(909) : rc;
    std::swap(x.rn, x.cn);
    return store_as(dst, x);
}

int matrix_symeigen_named(const char *vecs, const char *vals) {
    DenseMatrix x;
    if (int rc = matop_read(vecs, &x)) return rc;
    if (x.rows != x.cols) return error(503);
    if (x.rows > matsize) return error(908);
    const int n = x.rows;
    DenseMatrix w = shaped(1, n);
    if (sym_eigen(n, x.d.data(), n, w.d.data()) != 0) return 9802;
    w.cn = x.cn;
    if (int rc = matop_store_scratch("<mat1>", x)) return rc;
    if (int rc = matop_store_scratch("<mat2>", w)) return rc;
    matop_commit({{vecs, "<mat1>"}, {vals, "<mat2>"}});
    return out_break;
}

int matrix_diag_from_vector(const char *dst, const char *v) {
    DenseMatrix x;
    if (int rc = matop_read(v, &x)) return rc;
    if (x.rows != 1 && x.cols != 1) return error(503);
    const int n = static_cast<int>(x.d.size());
    if (n > matsize) return error(908);
    DenseMatrix r = shaped(n, n);
    for (int i = 0; i < n; ++i) r.at(i, i) = x.d[static_cast<size_t>(i)];
    r.rn = r.cn = x.rows == 1 ? x.cn : x.rn;
    matrix_namespace = MATNS_PLAIN;
    matrix_drop_name("<mat1>");
    if (n > 0 && matrix_store("<mat1>", MAT_SYMMETRIC, r.d.data(), n, 0, n - 1, 0, n - 1) == nullptr) return 950;
    if (n == 0 && matrix_put_dense("<mat1>", r.d.data(), 0, 0) == nullptr) return 950;
    if (stripe_put("<mat1>", 10, r.rn) || stripe_put("<mat1>", 11, r.cn)) {
        matrix_drop_name("<mat1>");
        return 950;
    }
    matop_commit({{dst, "<mat1>"}});
    return out_break;
}

int matrix_set_scaled_identity(const char *name, int n, double c) {
    DenseMatrix r = shaped(n, n);
    for (int i = 0; i < n; ++i) r.at(i, i) = c;
    return store_as(name, r);
}

int matrix_put_s2(const double *cp, int ld, int k, bool uncentered) {
    const double w = cp[0];
    // The caller reports it: error(2000) alone would read as success.
    if (!(w > 0)) return 2000;
    DenseMatrix r = shaped(1, k);
    for (int i = 1; i <= k; ++i) {
        const double mean = cp[i] / w;
        double v = cp[static_cast<size_t>(i) * ld + i] / w - (uncentered ? 0.0 : mean * mean);
        r.d[static_cast<size_t>(i - 1)] = v < 0 ? 0.0 : v;
    }
    return store_as("s2", r);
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
