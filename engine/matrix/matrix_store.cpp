#include "engine/matrix/matrix_store.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/data/pool.h"
#include "engine/interp/errors.h"
#include "engine/interp/macro_store.h"
#include "engine/interp/names.h"
#include "engine/interp/output_prims.h"
#include "engine/matrix/matrix_stripes.h"
#include "engine/system/numeric_limits.h"
#include "engine/system/settings.h"

int matrix_namespace = MATNS_ESTIMATION;

namespace {

constexpr int16_t MATRIX_TAG1 = 1;
constexpr int16_t STAMP_VISIBLE = -1;
constexpr double SYM_REL_TOL = 1e-16;
constexpr double SYM_ABS_TOL = 1e-8;

// The head is packed without padding, so it is read and written field by
// field.
void head_read(const unsigned char *p, int32_t *nnz, int32_t *rows, int32_t *cols) {
    int32_t n;
    int16_t r, c;
    std::memcpy(&n, p, 4);
    std::memcpy(&r, p + 4, 2);
    std::memcpy(&c, p + 6, 2);
    *nnz = n;
    *rows = r;
    *cols = c;
}

void head_write(unsigned char *p, int32_t nnz, int rows, int cols) {
    int16_t r = static_cast<int16_t>(rows), c = static_cast<int16_t>(cols);
    std::memcpy(p, &nnz, 4);
    std::memcpy(p + 4, &r, 2);
    std::memcpy(p + 6, &c, 2);
}

double get_double(const unsigned char *p) {
    double x;
    std::memcpy(&x, p, sizeof x);
    return x;
}

void put_double(unsigned char *p, double x) { std::memcpy(p, &x, sizeof x); }

int16_t get_i16(const unsigned char *p) {
    int16_t x;
    std::memcpy(&x, p, 2);
    return x;
}

void fill_view(MatrixView *v, void *payload, int kind) {
    *v = MatrixView{};
    if (payload == nullptr) return;
    v->object = static_cast<unsigned char *>(payload);
    v->data = v->object + MAT_HEAD_BYTES;
    v->kind = kind;
    head_read(v->object, &v->nnz, &v->rows, &v->cols);
}

int64_t element_bytes(int kind, int rows, int cols) {
    if (kind == MAT_SYMMETRIC) return 8LL * ((static_cast<int64_t>(cols) * cols + cols) / 2);
    return 8LL * rows * cols;
}

void free_object(const char *name, int kind) {
    if (kind <= 0) return;
    if (void *p = pool_find(name, kind)) pool_free(p);
}

}  // namespace

const unsigned char *matrix_find(const char *name, MatrixView *v) {
    int32_t user = MAT_DENSE;
    void *p = pool_lookup(name, matrix_namespace, &user);
    fill_view(v, p, user);
    return v->data;
}

double matrix_elem(const MatrixView *v, int r, int c) {
    if (v->kind == MAT_DENSE) return get_double(v->data + 8 * (static_cast<int64_t>(r) * v->cols + c));
    if (v->kind == MAT_SYMMETRIC) {
        int hi = r > c ? r : c, lo = r > c ? c : r;
        return get_double(v->data + 8 * (static_cast<int64_t>(hi) * (hi + 1) / 2 + lo));
    }
    for (int32_t k = 0; k < v->nnz; ++k) {
        const unsigned char *e = v->data + static_cast<int64_t>(k) * MAT_SPARSE_ENTRY_BYTES;
        int er = get_i16(e + 8), ec = get_i16(e + 10);
        if (er < r) continue;
        if (er > r || ec > c) break;
        if (ec == c) return get_double(e);
    }
    return 0.0;
}

void matrix_set_elem(MatrixView *v, int r, int c, double x) {
    if (v->kind == MAT_DENSE) {
        put_double(v->data + 8 * (static_cast<int64_t>(r) * v->cols + c), x);
    } else if (v->kind == MAT_SYMMETRIC) {
        int hi = r > c ? r : c, lo = r > c ? c : r;
        put_double(v->data + 8 * (static_cast<int64_t>(hi) * (hi + 1) / 2 + lo), x);
    }
}

double matrix_elem_named(const char *name, int r, int c) {
    MatrixView v;
    if (!matrix_find(name, &v)) return system_missing;
    return matrix_elem(&v, r, c);
}

void matrix_view_to_dense(const MatrixView *v, double *dst) {
    if (v->kind == MAT_DENSE) {
        std::memcpy(dst, v->data, 8 * static_cast<size_t>(v->rows) * v->cols);
        return;
    }
    for (int r = 0; r < v->rows; ++r)
        for (int c = 0; c < v->cols; ++c) dst[static_cast<size_t>(r) * v->cols + c] = matrix_elem(v, r, c);
}

void matrix_view_unpack_1x1(MatrixView *v) {
    if (v->kind != MAT_SYMMETRIC || v->rows != 1 || v->cols != 1) return;
    v->kind = MAT_DENSE;
    pool_entry(v->object)->user = MAT_DENSE;
}

void *matrix_store(const char *name, int kind, const double *data, int ld, int r0, int r1, int c0,
                   int c1) {
    const int rows = r1 - r0 + 1, cols = c1 - c0 + 1;
    int32_t nnz = 0;
    int64_t bytes = element_bytes(kind, rows, cols);
    if (kind == MAT_SPARSE) {
        int64_t count = 0;
        for (int i = r0; i <= r1; ++i)
            for (int j = c0; j <= c1; ++j)
                if (!(data[static_cast<int64_t>(i) * ld + j] == 0.0)) ++count;
        if (MAT_SPARSE_ENTRY_BYTES * count < 8LL * rows * cols) {
            nnz = static_cast<int32_t>(count);
            bytes = MAT_SPARSE_ENTRY_BYTES * count;
        } else {
            kind = MAT_DENSE;
        }
    }
    int32_t user = 0;
    void *p = pool_lookup(name, matrix_namespace, &user);
    int16_t stamp = STAMP_VISIBLE;
    if (p != nullptr) {
        int32_t onnz, orows, ocols;
        head_read(static_cast<unsigned char *>(p), &onnz, &orows, &ocols);
        if (!(orows == rows && ocols == cols && user == kind && onnz == nnz)) {
            stamp = pool_entry(p)->tag2;
            pool_free(p);
            p = nullptr;
        }
    }
    if (p == nullptr) {
        // A payload length is an int32.
        if (bytes + MAT_HEAD_BYTES > INT32_MAX) return pool_nomem(name, matrix_namespace);
        p = pool_create_ex(name, matrix_namespace, kind, MATRIX_TAG1, stamp,
                           static_cast<int32_t>(bytes + MAT_HEAD_BYTES));
        if (p == nullptr) return nullptr;
    }
    unsigned char *o = static_cast<unsigned char *>(p);
    head_write(o, nnz, rows, cols);
    unsigned char *d = o + MAT_HEAD_BYTES;
    for (int i = 0; i < rows; ++i) {
        const double *src = data + static_cast<int64_t>(r0 + i) * ld + c0;
        if (kind == MAT_DENSE) {
            std::memcpy(d, src, 8 * static_cast<size_t>(cols));
            d += 8 * cols;
        } else if (kind == MAT_SYMMETRIC) {
            std::memcpy(d, src, 8 * static_cast<size_t>(i + 1));
            d += 8 * (i + 1);
        } else {
            for (int j = 0; j < cols; ++j) {
                if (src[j] == 0.0) continue;
                put_double(d, src[j]);
                int16_t ri = static_cast<int16_t>(i), cj = static_cast<int16_t>(j);
                std::memcpy(d + 8, &ri, 2);
                std::memcpy(d + 10, &cj, 2);
                d += MAT_SPARSE_ENTRY_BYTES;
            }
        }
    }
    return p;
}

void *matrix_put_work(const char *name, const double *work, int rows, int cols) {
    return matrix_store(name, MAT_DENSE, work, matsize, 0, rows - 1, 0, cols - 1);
}

void *matrix_put_rowvector(const char *name, const double *data, int from, int to) {
    return matrix_store(name, MAT_DENSE, data, 1, 0, 0, from, to);
}

void *matrix_put_dense(const char *name, const double *data, int rows, int cols) {
    if (rows <= 0 || cols <= 0) {
        // An empty matrix keeps its head only.
        free_object(name, matrix_namespace);
        void *p = pool_create_ex(name, matrix_namespace, MAT_DENSE, MATRIX_TAG1, STAMP_VISIBLE,
                                 MAT_HEAD_BYTES);
        if (p) head_write(static_cast<unsigned char *>(p), 0, rows < 0 ? 0 : rows, cols < 0 ? 0 : cols);
        return p;
    }
    return matrix_store(name, MAT_DENSE, data, cols, 0, rows - 1, 0, cols - 1);
}

void *matrix_alloc(MatrixView *v, const char *name, int kind, int rows, int cols) {
    if (kind == MAT_SPARSE) kind = MAT_DENSE;
    int32_t user = 0;
    void *p = pool_lookup(name, matrix_namespace, &user);
    if (p != nullptr) {
        int32_t n, r, c;
        head_read(static_cast<unsigned char *>(p), &n, &r, &c);
        if (user == kind && r == rows && c == cols) {
            fill_view(v, p, kind);
            return p;
        }
        pool_free(p);
    }
    const int64_t bytes = element_bytes(kind, rows, cols) + MAT_HEAD_BYTES;
    p = bytes > INT32_MAX ? pool_nomem(name, matrix_namespace)
                          : pool_create_ex(name, matrix_namespace, kind, MATRIX_TAG1, STAMP_VISIBLE,
                                           static_cast<int32_t>(bytes));
    if (p == nullptr) {
        *v = MatrixView{};
        return nullptr;
    }
    head_write(static_cast<unsigned char *>(p), 0, rows, cols);
    fill_view(v, p, kind);
    return p;
}

int matrix_create(MatrixView *v, const char *name, int kind, int rows, int cols) {
    matrix_drop_name(name);
    matrix_namespace = MATNS_PLAIN;
    if (matrix_alloc(v, name, kind, rows, cols) == nullptr) return 950;
    if (int rc = matrix_default_stripes(name, MATNS_PLAIN)) {
        matrix_drop_name(name);
        return rc;
    }
    return 0;
}

int matrix_rename(const char *old_name, const char *new_name) {
    void *p = pool_find(old_name, matrix_namespace);
    if (p == nullptr) return 1;
    pool_rename(p, new_name);
    return 0;
}

void matrix_drop_name(const char *name) {
    matrix_namespace = MATNS_PLAIN;
    matrix_drop_all(name, MATNS_PLAIN);
}

void matrix_move(const char *dst, const char *src) {
    matrix_drop_name(dst);
    if (void *p = pool_find(src, MATNS_PLAIN)) pool_rename(p, dst);
    stripe_move(dst, 10, src, 10);
    stripe_move(dst, 11, src, 11);
}

void matrix_drop_all(const char *name, int kind) {
    free_object(name, kind);
    stripe_drop(name, matrix_rowstripe_type(kind));
    stripe_drop(name, matrix_colstripe_type(kind));
    free_object(name, matrix_scalar_type(kind));
}

void matrix_set_stamp(const char *name, int kind, int stamp) {
    if (void *p = pool_find(name, kind)) pool_entry(p)->tag2 = static_cast<int16_t>(stamp);
}

int matrix_stamp(const void *object) { return pool_entry(object)->tag2; }

int matrix_store_type(char letter) {
    switch (letter) {
    case 'm': return MATNS_PLAIN;
    case 'r': return MATNS_R;
    case 'e': return MATNS_E;
    default: return local_macro_level + RETLEVEL_MATRIX;
    }
}

int matrix_rowstripe_type(int kind) {
    switch (kind) {
    case MATNS_ESTIMATION: case MATNS_TEMP: return 0;  // no companions
    case MATNS_PLAIN: return 10;
    case MATNS_R: return 23;
    case MATNS_E: return 28;
    default: return local_macro_level + RETLEVEL_ROWNAMES;
    }
}

int matrix_colstripe_type(int kind) {
    switch (kind) {
    case MATNS_ESTIMATION: case MATNS_TEMP: return 0;  // no companions
    case MATNS_PLAIN: return 11;
    case MATNS_R: return 24;
    case MATNS_E: return 29;
    default: return local_macro_level + RETLEVEL_COLNAMES;
    }
}

int matrix_scalar_type(int kind) {
    switch (kind) {
    case MATNS_ESTIMATION: case MATNS_TEMP: return 0;  // no companions
    case MATNS_PLAIN: return 15;
    case MATNS_R: return 20;
    case MATNS_E: return 25;
    default: return local_macro_level + RETLEVEL_SCALAR;
    }
}

int matrix_find_checked(const char *name, MatrixView *v) {
    if (int rc = name_check(name, true)) return rc;
    if (v == nullptr) return 0;
    if (!matrix_find(name, v)) return err_matrix_not_found(name);
    return 0;
}

bool matrix_view_is_symmetric(const MatrixView *v) {
    if (v->kind == MAT_SYMMETRIC) return true;
    if (v->rows != v->cols) return false;
    for (int i = 0; i < v->rows; ++i) {
        double aii = matrix_elem(v, i, i);
        double di = num_is_missing(aii) ? 1.0 : std::fabs(aii);
        for (int j = 0; j < i; ++j) {
            double ajj = matrix_elem(v, j, j);
            double dj = num_is_missing(ajj) ? 1.0 : std::fabs(ajj);
            double h = matrix_elem(v, i, j), l = matrix_elem(v, j, i);
            if (h == l) continue;
            if (num_is_missing(h) || num_is_missing(l)) return false;
            double diff = h - l;
            if (diff * diff <= SYM_REL_TOL * di * dj) continue;
            if (di != 0.0 && dj != 0.0) return false;
            if (!(std::fabs(diff) <= SYM_ABS_TOL * std::fabs(h) + SYM_ABS_TOL)) return false;
        }
    }
    return true;
}

bool matrix_is_symmetric(const char *name, int kind) {
    matrix_namespace = kind;
    MatrixView v;
    matrix_find(name, &v);
    return matrix_view_is_symmetric(&v);
}

int matrix_check_nomissing(const MatrixView *v, bool lower_only, const char *prefix) {
    const bool lower = lower_only || v->kind == MAT_SYMMETRIC;
    for (int i = 0; i < v->rows; ++i) {
        const int last = lower ? (i < v->cols - 1 ? i : v->cols - 1) : v->cols - 1;
        for (int j = 0; j <= last; ++j) {
            if (!num_is_missing(matrix_elem(v, i, j))) continue;
            out_class = OUT_ERROR;
            if (prefix != nullptr) {
                out_text(prefix);
                out_text(": ");
            }
            return error(504);
        }
    }
    return out_break;
}
