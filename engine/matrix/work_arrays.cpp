#include "engine/matrix/work_arrays.h"

#include <cstring>
#include <vector>

#include "engine/matrix/inversion.h"
#include "engine/matrix/matrix_store.h"
#include "engine/system/settings.h"

int matrix_get_into_array(const char *name, double *array, int ld) {
    MatrixView v;
    if (!matrix_find(name, &v)) return 0;
    if (v.rows > ld || v.cols > ld) return 1;
    if (v.kind == MAT_SPARSE) {
        for (int i = 0; i < v.rows; ++i)
            for (int j = 0; j < v.cols; ++j) array[static_cast<long>(i) * ld + j] = 0.0;
    }
    for (int i = 0; i < v.rows; ++i)
        for (int j = 0; j < v.cols; ++j) {
            if (v.kind == MAT_SYMMETRIC && j > i) break;
            const double x = matrix_elem(&v, i, j);
            if (v.kind == MAT_SPARSE && x == 0.0) continue;
            array[static_cast<long>(i) * ld + j] = x;
        }
    if (v.kind == MAT_SYMMETRIC)
        for (int i = 0; i < v.rows; ++i)
            for (int j = 0; j < i; ++j) array[static_cast<long>(j) * ld + i] = array[static_cast<long>(i) * ld + j];
    return 0;
}

int matrix_get_into_work(const char *name, double *work) { return matrix_get_into_array(name, work, matsize); }

int matrix_copy_dense_vector(const char *name, double *dst) {
    MatrixView v;
    if (!matrix_find(name, &v)) return 0;
    if (v.kind != MAT_DENSE || static_cast<long>(v.rows) * v.cols > matsize) return 1;
    std::memcpy(dst, v.data, sizeof(double) * static_cast<size_t>(v.rows) * v.cols);
    return 0;
}

int matrix_swap_sym_work(const char *name, double *work, int ld, int from, int to, double *scratch) {
    MatrixView v;
    if (!matrix_find(name, &v)) return 1;
    const int n = to - from + 1;
    if (v.kind != MAT_SYMMETRIC || v.rows != n || n > ld) return 1;
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j <= i; ++j) scratch[j] = matrix_elem(&v, i, j);
        for (int j = 0; j <= i; ++j) matrix_set_elem(&v, i, j, work[static_cast<long>(from + i) * ld + from + j]);
        for (int j = 0; j <= i; ++j) work[static_cast<long>(i) * ld + j] = scratch[j];
    }
    for (int i = 1; i < n; ++i)
        for (int j = 0; j < i; ++j) work[static_cast<long>(j) * ld + i] = work[static_cast<long>(i) * ld + j];
    return 0;
}

void *matrix_store_strided(const char *name, int kind, const double *data, int ld, int r0, int r1, int c0,
                           int c1) {
    return matrix_store(name, kind, data, ld, r0, r1, c0, c1);
}

void *matrix_put_work_sub(const char *name, int kind, const double *work, int r0, int r1, int c0, int c1) {
    return matrix_store(name, kind, work, matsize, r0, r1, c0, c1);
}

void *matrix_put_work_sym(const char *name, const double *work, int from, int to) {
    return matrix_store(name, MAT_SYMMETRIC, work, matsize, from, to, from, to);
}

int matrix_invsym_work(double *work, int from, int to, int last) {
    return sweep_invert(work, from, to, nullptr, last);
}

int matrix_invsym_work_order(double *work, int from, int to, const int *order, int last) {
    return sweep_invert(work, from, to, order, last);
}
