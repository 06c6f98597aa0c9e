// matrix svd U w V = A: the singular value decomposition A = U diag(w) V'
// of a plain matrix with at least as many rows as columns, by LAPACK.
// U (m x n) takes A's names, w (1 x n, row r1) A's column names, V (n x n)
// A's column names on both sides. The singular values come in descending
// order; each column of U is signed so that it sums to zero or more (V's
// column with it), which makes the result reproducible. U, w and V are
// replaced only once the decomposition has succeeded.
//
// Needs: the matrix command's name parsing, the LAPACK bridge, matsize.
#pragma once

int matrix_svd_cmd();
