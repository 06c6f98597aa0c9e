// Transfers between named matrices and work arrays (row-major doubles,
// leading dimension matsize unless given), for numerical code that computes
// on arrays and stores its results back, and the symmetric generalized
// inverse of a block of a work array.
//
// Transfers answer 0, or 1 when the shape does not fit (callers report
// 908); an absent matrix copies nothing and answers 0.
//
// Needs: the matrix store, the sweep kernel, the matsize setting.
#pragma once

int matrix_get_into_work(const char *name, double *work);
int matrix_get_into_array(const char *name, double *array, int ld);
// Dense matrices of at most matsize elements only.
int matrix_copy_dense_vector(const char *name, double *dst);
// Exchanges a packed symmetric matrix with the block from..to of work;
// scratch holds the matrix's order of doubles.
int matrix_swap_sym_work(const char *name, double *work, int ld, int from, int to, double *scratch);

void *matrix_store_strided(const char *name, int kind, const double *data, int ld, int r0, int r1, int c0,
                           int c1);
void *matrix_put_work_sub(const char *name, int kind, const double *work, int r0, int r1, int c0, int c1);
void *matrix_put_work_sym(const char *name, const double *work, int from, int to);

// Generalized inverse of the symmetric block from..to of a matsize-strided
// work array (last: the index swept last, or -1); order: indices swept
// first, ended by -1.
int matrix_invsym_work(double *work, int from, int to, int last);
int matrix_invsym_work_order(double *work, int from, int to, const int *order, int last);
