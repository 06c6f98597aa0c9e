// Dense matrix operations of the VAR error-band kernels (see the header).
#include "engine/stats/var_errbands.h"

#include <cstdio>
#include <string>

#include "engine/interp/errors.h"
#include "engine/interp/output_prims.h"

namespace {

void err_text(const char *text) {
    out_class = OUT_ERROR;
    out_text(text);
}

// A paragraph in tagl markup.
void err_tagl(const std::string &text) {
    out_class = OUT_ERROR;
    out_tagl(text.c_str());
}

// A message that stands alone: written, flushed, then the standard 503.
int alone(const char *text) {
    err_text(text);
    out_flush();
    return error(GMAT_RC_SHAPE);
}

bool same_shape(const MatrixView *a, const MatrixView *b) {
    return a->rows == b->rows && a->cols == b->cols;
}

bool shaped(const MatrixView *a, int rows, int cols) { return a->rows == rows && a->cols == cols; }

double add_ext(double s, long double term) { return static_cast<double>(static_cast<long double>(s) + term); }

}  // namespace

int gmat_dim_error(const char *description) {
    err_tagl(std::string("{p 0 4 2}\n") + description + "\ndoes not have the correct dimensions\n{p_end}\n");
    return error(GMAT_RC_SHAPE);
}

int gmat_kind_error(const char *name) {
    err_text(name);
    err_text(" is not a GMAT\n");
    return GMAT_RC_KIND;
}

int gmat_mul(const MatrixView *a, const MatrixView *b, MatrixView *c) {
    if (a->cols != b->rows) return alone("matrices not conformable, matrix product cannot be computed\n");
    if (!shaped(c, a->rows, b->cols)) return gmat_dim_error("output of matrix product");
    for (int i = 0; i < a->rows; ++i)
        for (int j = 0; j < b->cols; ++j) {
            double s = 0;
            for (int k = 0; k < a->cols; ++k)
                s = add_ext(s, static_cast<long double>(matrix_elem(a, i, k)) * matrix_elem(b, k, j));
            matrix_set_elem(c, i, j, s);
        }
    return 0;
}

int gmat_mul_t(const MatrixView *a, const MatrixView *b, MatrixView *c) {
    if (a->cols != b->cols) return alone("matrix product with transpose cannot be computed\n");
    if (!shaped(c, a->rows, b->rows)) return gmat_dim_error("output matrix of product with transpose");
    for (int i = 0; i < a->rows; ++i)
        for (int j = 0; j < b->rows; ++j) {
            double s = 0;
            for (int k = 0; k < a->cols; ++k)
                s = add_ext(s, static_cast<long double>(matrix_elem(a, i, k)) * matrix_elem(b, j, k));
            matrix_set_elem(c, i, j, s);
        }
    return 0;
}

int gmat_add(const MatrixView *a, const MatrixView *b, MatrixView *c) {
    if (!same_shape(a, b)) return gmat_dim_error("second matrix for addition");
    if (!same_shape(a, c)) return gmat_dim_error("output matrix for addition");
    for (int i = 0; i < a->rows; ++i)
        for (int j = 0; j < a->cols; ++j) matrix_set_elem(c, i, j, matrix_elem(a, i, j) + matrix_elem(b, i, j));
    return 0;
}

int gmat_add_into(MatrixView *a, const MatrixView *b) {
    if (!same_shape(a, b)) return gmat_dim_error("second matrix");
    for (int i = 0; i < a->rows; ++i)
        for (int j = 0; j < a->cols; ++j) matrix_set_elem(a, i, j, matrix_elem(a, i, j) + matrix_elem(b, i, j));
    return 0;
}

int gmat_sub(const MatrixView *a, const MatrixView *b, MatrixView *c) {
    if (!same_shape(a, b)) return gmat_dim_error("subtraction matrix");
    if (!same_shape(a, c)) return gmat_dim_error("output matrix for subtraction");
    for (int i = 0; i < a->rows; ++i)
        for (int j = 0; j < a->cols; ++j) matrix_set_elem(c, i, j, matrix_elem(a, i, j) - matrix_elem(b, i, j));
    return 0;
}

void gmat_scale(MatrixView *a, double x) {
    for (int i = 0; i < a->rows; ++i)
        for (int j = 0; j < a->cols; ++j) matrix_set_elem(a, i, j, x * matrix_elem(a, i, j));
}

int gmat_scale_into(const MatrixView *a, double x, MatrixView *c) {
    if (!same_shape(a, c)) {
        err_text("output matrix not conformable\n");
        return alone("    scalar times matrix cannot be computed\n");
    }
    for (int i = 0; i < a->rows; ++i)
        for (int j = 0; j < a->cols; ++j) matrix_set_elem(c, i, j, x * matrix_elem(a, i, j));
    return 0;
}

void gmat_fill(MatrixView *a, double x) {
    for (int i = 0; i < a->rows; ++i)
        for (int j = 0; j < a->cols; ++j) matrix_set_elem(a, i, j, x);
}

int gmat_kron(const MatrixView *a, const MatrixView *b, MatrixView *c) {
    const int er = a->rows * b->rows, ec = a->cols * b->cols;
    if (c->rows != er || c->cols != ec) {
        std::string text = "{p 0 4 2}\nspace for kroneker product improperly allocated";
        if (c->rows != er && c->cols != ec) {
            char buf[160];
            std::snprintf(buf, sizeof buf, ":  expected\n%d by %d; received %d by %d", er, ec, c->rows, c->cols);
            text += buf;
        }
        err_tagl(text + "\n{p_end}\n");
        return error(GMAT_RC_SHAPE);
    }
    for (int i = 0; i < a->rows; ++i)
        for (int j = 0; j < a->cols; ++j) {
            const double x = matrix_elem(a, i, j);
            for (int k = 0; k < b->rows; ++k)
                for (int l = 0; l < b->cols; ++l)
                    matrix_set_elem(c, i * b->rows + k, j * b->cols + l, x * matrix_elem(b, k, l));
        }
    return 0;
}

int gmat_inner(const MatrixView *a, const MatrixView *b, double *s) {
    const char *what = nullptr;
    if (a->rows != 1)
        what = "first matrix is not a vector\n";
    else if (b->rows != 1)
        what = "second matrix is not a vector\n";
    else if (a->cols != b->cols)
        what = "the two vectors do not have the same length\n";
    if (what) {
        err_text(what);
        return alone("    cannot compute inner product\n");
    }
    double sum = 0;
    for (int j = 0; j < a->cols; ++j)
        sum = add_ext(sum, static_cast<long double>(matrix_elem(a, 0, j)) * matrix_elem(b, 0, j));
    *s = sum;
    return 0;
}

int gmat_quadform(const MatrixView *a, const MatrixView *w, const MatrixView *b, MatrixView *t,
                  MatrixView *c) {
    const int ca = a->cols, ra = a->rows;
    if (!shaped(w, ca, ca)) return gmat_dim_error("weight matrix in quadratic form");
    if (!shaped(b, ra, ca)) return gmat_dim_error("third matrix in quadratic form");
    if (!shaped(t, ca, ra)) return gmat_dim_error("work matrix for quadratic form");
    if (!shaped(c, ra, ra)) return gmat_dim_error("output matrix for quadratic form");
    for (int i = 0; i < ca; ++i)
        for (int j = 0; j < ra; ++j) {
            double s = 0;
            for (int k = 0; k < ca; ++k)
                s = add_ext(s, static_cast<long double>(matrix_elem(w, i, k)) * matrix_elem(b, j, k));
            matrix_set_elem(t, i, j, s);
        }
    for (int i = 0; i < ra; ++i)
        for (int j = 0; j < ra; ++j) {
            double s = 0;
            for (int k = 0; k < ca; ++k)
                s = add_ext(s, static_cast<long double>(matrix_elem(a, i, k)) * matrix_elem(t, k, j));
            matrix_set_elem(c, i, j, s);
        }
    return 0;
}

int gmat_quadform_scalar(const MatrixView *x, const MatrixView *w, const MatrixView *y,
                         MatrixView *t, double *s) {
    if (x->rows != 1) {
        err_text("first matrix in quadratic form");
        err_text(" is not a vector\n");
        return GMAT_RC_SHAPE;
    }
    const int n = x->cols;
    if (!shaped(w, n, n)) return gmat_dim_error("weight matrix in scalar quadratic form");
    if (!shaped(y, 1, n)) return gmat_dim_error("third matrix in scalar quadratic form");
    if (!shaped(t, n, 1)) return gmat_dim_error("work matrix for scalar quadratic form");
    for (int i = 0; i < n; ++i) {
        double v = 0;
        for (int j = 0; j < n; ++j)
            v = add_ext(v, static_cast<long double>(matrix_elem(w, i, j)) * matrix_elem(y, 0, j));
        matrix_set_elem(t, i, 0, v);
    }
    double sum = 0;
    for (int j = 0; j < n; ++j)
        sum = add_ext(sum, static_cast<long double>(matrix_elem(x, 0, j)) * matrix_elem(t, j, 0));
    *s = sum;
    return 0;
}
