// Eigenvalues and eigenvectors of a symmetric matrix (cyclic Jacobi
// rotations), and the matrix symeigen subcommand:
//
//   matrix symeigen X v = A
//
// puts the eigenvectors of A in the columns of X (rows named as A's rows,
// columns e1, e2, ...) and the eigenvalues in the row vector v, both in
// descending order of the eigenvalues. Each eigenvector is signed so that
// its element of largest magnitude (the first of equal ones) is positive,
// which makes the result reproducible.
//
// Needs: the matrix store and stripes, the matrix command's name parsing.
#pragma once

// How each eigenvector's sign is fixed: its element of largest magnitude
// positive (the matrix command), or the sum of its elements not negative
// (the statistical commands); a column whose sum is exactly 0 keeps the
// sign the rotations left.
enum class EigenSign { LargestPositive, SumNonNegative };

// a: n x n row-major (leading dimension ld); only the lower triangle is
// read. It is replaced by the eigenvectors (column j belongs to values[j],
// values in decreasing order, the first of equal values first). 0, or
// 909 / 430 (no convergence).
int sym_eigen(int n, double *a, int ld, double *values, EigenSign sign = EigenSign::LargestPositive);

int matrix_symeigen_cmd();
