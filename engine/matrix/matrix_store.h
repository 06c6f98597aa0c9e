// The matrix store: every named matrix of the engine, kept as an object of
// the named-object pool under the pool kind of its namespace (plain
// matrices, r(), e(), a running program's return(), internal temporaries and
// the estimation namespace). A payload is an 8-byte head {nnz int32, rows
// int16, cols int16} followed by the elements in one of three storage forms
// (dense row by row, packed lower triangle, sparse entries of 12 bytes).
//
// Callers select the namespace through `matrix_namespace` before a lookup or
// a store. Plain matrices share their name space with the plain scalars:
// creating or dropping one drops the other. Row and column names are
// separate pool objects (matrix_stripes.h); a store never touches them.
//
// Needs: the pool, the matsize setting, local_macro_level, name checks and
// the error routines.
#pragma once
#include <cstdint>

// Storage forms (the pool user word of a matrix object).
constexpr int MAT_DENSE = 1;
constexpr int MAT_SYMMETRIC = 2;
constexpr int MAT_SPARSE = 3;

// Namespaces (pool kinds) and the offsets of a program's return level from
// its local-macro kind.
constexpr int MATNS_ESTIMATION = 5;
constexpr int MATNS_PLAIN = 9;
constexpr int MATNS_TEMP = 19;
constexpr int MATNS_R = 22;
constexpr int MATNS_E = 27;
constexpr int RETLEVEL_SCALAR = 64;
constexpr int RETLEVEL_MACRO = 128;
constexpr int RETLEVEL_MATRIX = 192;
constexpr int RETLEVEL_ROWNAMES = 256;
constexpr int RETLEVEL_COLNAMES = 320;
constexpr int RETLEVEL_ROWSTORE = 384;
constexpr int RETLEVEL_COLSTORE = 448;

constexpr int MAT_HEAD_BYTES = 8;
constexpr int MAT_SPARSE_ENTRY_BYTES = 12;
constexpr int MAT_DIM_MAX = 32767;        // rows and columns are int16 in the head

// The namespace that lookups and stores use; the interpreter resets it to
// MATNS_ESTIMATION before every command.
extern int matrix_namespace;

struct MatrixView {
    unsigned char *data = nullptr;    // first element
    unsigned char *object = nullptr;  // the payload (head)
    int kind = MAT_DENSE;
    int32_t nnz = 0;
    int32_t rows = 0;
    int32_t cols = 0;
};

// Lookup and elements.
const unsigned char *matrix_find(const char *name, MatrixView *v);
double matrix_elem(const MatrixView *v, int r, int c);
void matrix_set_elem(MatrixView *v, int r, int c, double x);
double matrix_elem_named(const char *name, int r, int c);
void matrix_view_to_dense(const MatrixView *v, double *dst);
void matrix_view_unpack_1x1(MatrixView *v);

// Stores the block r0..r1 x c0..c1 of the row-major array data (leading
// dimension ld) as matrix name of the current namespace. Kind 3 stays
// sparse only when that takes less room than dense. The object, or null
// after the pool's message (callers return 950).
void *matrix_store(const char *name, int kind, const double *data, int ld, int r0, int r1,
                   int c0, int c1);
void *matrix_put_work(const char *name, const double *work, int rows, int cols);
void *matrix_put_rowvector(const char *name, const double *data, int from, int to);
// Stores a rows x cols dense array (leading dimension cols).
void *matrix_put_dense(const char *name, const double *data, int rows, int cols);
void *matrix_alloc(MatrixView *v, const char *name, int kind, int rows, int cols);
// A plain matrix with default names r1.. and c1..: 0, 950 or the names' code.
int matrix_create(MatrixView *v, const char *name, int kind, int rows, int cols);
// 0, or 1 when old does not exist in the current namespace.
int matrix_rename(const char *old_name, const char *new_name);
void matrix_drop_name(const char *name);
void matrix_move(const char *dst, const char *src);
void matrix_drop_all(const char *name, int kind);
void matrix_set_stamp(const char *name, int kind, int stamp);
int matrix_stamp(const void *object);

// Kind arithmetic: the store letter of a reference (m, r, e, any other the
// running program's return level) and the companion kinds of a matrix kind.
int matrix_store_type(char letter);
int matrix_rowstripe_type(int kind);
int matrix_colstripe_type(int kind);
int matrix_scalar_type(int kind);

// Checks.
int matrix_find_checked(const char *name, MatrixView *v);
bool matrix_is_symmetric(const char *name, int kind);
bool matrix_view_is_symmetric(const MatrixView *v);
int matrix_check_nomissing(const MatrixView *v, bool lower_only, const char *prefix);
