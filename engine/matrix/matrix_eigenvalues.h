// matrix eigenvalues re im = A: the eigenvalues of a square plain matrix
// (symmetric or not) by LAPACK, their real parts in the row vector re and
// their imaginary parts in im, both named by A's columns, in descending
// order of the real part (then of the imaginary part), their single rows
// named "real" and "complex". re and im are
// replaced only once the computation has succeeded.
//
// Needs: the matrix command's name parsing, the LAPACK bridge, matsize.
#pragma once

int matrix_eigenvalues_cmd();
