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

// Reads the plain matrix name: 0, or 111 after its message.
int matop_read(const char *name, DenseMatrix *out);
// Reads a result name from the command line: a valid, non-reserved name.
int matop_read_target(std::string *name);
// Stores m densely under the plain scratch name with its stripes: 0 or 950.
int matop_store_scratch(const char *scratch, const DenseMatrix &m);
// The plain matrix or scalar target is replaced by every scratch in turn,
// only after all were stored: nothing the user had is dropped on failure.
void matop_commit(const std::vector<std::pair<std::string, std::string>> &target_scratch);

// dst = a * b (plain names; dst may be a or b): 503 when the inner
// dimensions differ, 908 above matsize, 950.
int matrix_product_named(const char *dst, const char *a, const char *b);
// Sum of the diagonal of the matrix name in namespace kind; system missing
// when not square or a diagonal element is missing; 0 for 0 x 0.
double matrix_trace_named(const char *name, int kind);
// Modified Gram-Schmidt on the rows of a (rows x acols, row-major), applying
// the same row operations to b (rows x bcols): 0, or k + 2 when row k is or
// becomes all zeros.
int matrix_orthonormalize_rows(int rows, int acols, double *a, int bcols, double *b);
