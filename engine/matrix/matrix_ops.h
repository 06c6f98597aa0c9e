// Whole-matrix operations by name, for engine code and matrix subcommands
// that work with named matrices: reading a named matrix as a dense
// row-major copy with its names, storing a computed result under a scratch
// name and moving it to the user's name only once everything succeeded,
// products, traces and row orthonormalization.
//
// Names are looked up and stored in the current `matrix_namespace` unless a
// routine says otherwise. Returns: 0 (or `out_break`), 503 conformability,
// 908 above matsize, 950 store failure (the pool has reported it), 111 not
// found.
//
// Needs: the matrix store and stripes, the matsize setting.
#pragma once

#include <string>
#include <vector>

#include "engine/matrix/matrix_stripes.h"

// A matrix read out of the store: row-major elements and both stripes
// (default names r#, c# where the matrix has none of the right length).
struct DenseMatrix {
    int rows = 0, cols = 0;
    std::vector<double> d;
    Stripe rn, cn;
    double &at(int i, int j) { return d[static_cast<size_t>(i) * cols + j]; }
    double at(int i, int j) const { return d[static_cast<size_t>(i) * cols + j]; }
};

// m turned over, its stripes swapped.
DenseMatrix matop_transposed(const DenseMatrix &m);
// Reads the plain matrix name: 0, or 111 after its message.
int matop_read(const char *name, DenseMatrix *out);
// Reads a result name from the command line: a valid, non-reserved name.
int matop_read_target(std::string *name);
// Reads "= name" closing the command line, and that matrix: 0, 198, the
// name's error, or 111.
int matop_read_source(std::string *name, DenseMatrix *out);
// Stores m densely under the plain scratch name with its stripes: 0 or 950.
int matop_store_scratch(const char *scratch, const DenseMatrix &m);
// The plain matrix or scalar target is replaced by every scratch in turn,
// only after all were stored: nothing the user had is dropped on failure.
void matop_commit(const std::vector<std::pair<std::string, std::string>> &target_scratch);

// Flags of matrix_product_named: bit 0 transposes b, bit 1 transposes a,
// flags >> 2 selects the form.
constexpr int MATPROD_TRANSPOSE_B = 1;
constexpr int MATPROD_TRANSPOSE_A = 2;
constexpr int MATPROD_PLAIN = 0 << 2;      // A~ B~
constexpr int MATPROD_RIGHT_DIAG = 1 << 2; // A~ diag(b)
constexpr int MATPROD_LEFT_DIAG = 2 << 2;  // diag(a) B~
constexpr int MATPROD_BOTH_DIAG = 3 << 2;  // diag(b) A~ diag(b)

// dst from a and b by flags (plain names; dst may be a or b): 503 when the
// inner dimensions differ or a diagonal vector is too short, 908 when the
// result has more rows or columns than matsize, 950.
int matrix_product_named(const char *dst, const char *a, const char *b, int flags = MATPROD_PLAIN);
// Sum of the diagonal of the matrix name in namespace kind; system missing
// when not square or a diagonal element is missing; 0 for 0 x 0.
double matrix_trace_named(const char *name, int kind);
// Modified Gram-Schmidt on the rows of a (rows x acols, row-major), applying
// the same row operations to b (rows x bcols): 0, or k + 2 when row k is or
// becomes all zeros.
int matrix_orthonormalize_rows(int rows, int acols, double *a, int bcols, double *b);

// dst (namespace dst_kind, dense) a copy of src (namespace src_kind); with
// diag_only the off-diagonal elements are 0. Leaves matrix_namespace at
// src_kind. 0, 111 or 950.
int matrix_copy_ns(const char *dst, int dst_kind, const char *src, int src_kind, bool diag_only);
// Element by element: dst(i,j) = fn(a(i,j)) and fn(a(i,j), b(i,j)) (503
// when the shapes differ). dst may be an operand. 0, 111, 503 or 950.
int matrix_apply1(const char *dst, const char *a, double (*fn)(double));
int matrix_apply2(const char *dst, const char *a, const char *b, double (*fn)(double, double));
// dst the generalized inverse of the symmetric src (the sweep kernel).
// 0, 111, 503, 908, 909 or 950.
int matrix_invsym_named(const char *dst, const char *src);
// The symmetric n x n vecs replaced by its eigenvectors, vals the 1 x n
// eigenvalues. 0, 111, 503, 908, 950, or 9802 (no message) when the eigen
// routine fails.
int matrix_symeigen_named(const char *vecs, const char *vals);
// dst the packed symmetric matrix with the row or column vector v on its
// diagonal: 0, 111, 503 (not a vector), 908 or 950.
int matrix_diag_from_vector(const char *dst, const char *v);
// name n x n with c on the diagonal: 0 or 950.
int matrix_set_scaled_identity(const char *name, int n, double c);
// From a cross-product array cp (leading dimension ld: cp(0,0) the count
// or weight, row 0 the sums, the diagonal the sums of squares), the 1 x k
// row vector "s2" of variances (no mean term when uncentered; negative
// values become 0). 0, 2000 (no message) when cp(0,0) is not positive,
// or 950.
int matrix_put_s2(const double *cp, int ld, int k, bool uncentered);
