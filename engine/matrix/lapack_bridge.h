// The engine's door to LAPACK and BLAS (the system's reference libraries,
// called through their Fortran interface). Each wrapper takes row-major
// dense data, hands LAPACK a column-major copy and returns a return code:
// 0, or the code of the failure after its message. A parameter error inside
// LAPACK goes through the engine's own `xerbla_`, which prints the routine's
// complaint with the "lapack: " prefix and lets the call return, so LAPACK
// never ends the process.
//
// Needs: liblapack, libblas, the output primitives.
#pragma once

#include <vector>

// Return code of a LAPACK parameter error reported through xerbla_.
constexpr int LAPACK_RC_PARAMETER = 198;
// Return code of a failed eigenvalue computation (no convergence, or a
// call the routine refused).
constexpr int LAPACK_RC_EIGEN = 9507;
// Pending code of a warning from inside the libraries (machine parameters).
constexpr int LAPACK_RC_MACHINE_WARNING = 9505;

// The pending LAPACK code: cleared by a caller before its call, set by
// lapack_warn; the caller turns it into its return code.
extern int lapack_rc;

// Writes msg (null: nothing) in the error class after "lapack: ", each
// newline of msg ending a line; text after the last newline stays open.
void lapack_print(const char *msg);
// lapack_print(msg) when msg is not null, then lapack_rc = code; code.
int lapack_warn(int code, const char *msg);

// Determinant of the n x n row-major a by LU factorization (dgetrf); a zero
// pivot gives exactly 0. 0 or the code.
int lapack_det(int n, const double *a, double *det);

// Thin singular value decomposition of the m x n row-major a (m >= n):
// u is m x n, w the n singular values in descending order, v n x n (both
// row-major), a = u diag(w) v'. 0, 430 when it does not converge, or the
// code.
int lapack_svd(int m, int n, const double *a, std::vector<double> *u, std::vector<double> *w,
               std::vector<double> *v);

// Lower Cholesky factor of the symmetric n x n row-major a (dpotrf) into l,
// zeros above the diagonal. 0, 506 when not positive definite, or the code.
int lapack_cholesky(int n, const double *a, std::vector<double> *l);

// Inverse of the symmetric positive definite n x n a (dpotrf, dpotri) into
// out (full, row-major). 0, 506 when not positive definite, or the code.
int lapack_spd_inverse(int n, const double *a, std::vector<double> *out);

// Eigenvalues of the general n x n row-major a (dgeev, no vectors): real
// and imaginary parts. 0, or LAPACK_RC_EIGEN after its message.
int lapack_eigenvalues(int n, const double *a, std::vector<double> *re, std::vector<double> *im);
