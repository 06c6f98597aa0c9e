// Eigenvalues and eigenvectors of a symmetric tridiagonal matrix by the
// implicit QL iteration (EISPACK tql2), and the overflow-safe hypotenuse it
// uses (EISPACK pythag).
//
// tql_eigen differs from tql2 where callers rely on it: at most
// TQL_MAX_SWEEPS sweeps per eigenvalue, eigenvalues returned in decreasing
// order (z's columns moved with them), and every eigenvector signed so that
// its elements sum to a non-negative number.
//
// d: n diagonal elements on entry, the eigenvalues on return. e: n doubles,
// the subdiagonal in e[1..n-1] on entry (e[0] unused), work space after.
// z: square, leading dimension ld (element (i, j) at i*ld + j): the
// orthogonal matrix of the caller's reduction on entry (the identity for a
// matrix that was already tridiagonal), the eigenvectors as columns on
// return, column j belonging to d[j].
//
// Needs: nothing.
#pragma once

constexpr int TQL_MAX_SWEEPS = 30;
// Returned when an eigenvalue does not converge; kept apart from 1, which
// callers read as Break. d, e and z then hold partial results.
constexpr int TQL_RC_NO_CONVERGENCE = 430;

double pythag(double a, double b);
int tql_eigen(int n, double *d, double *e, double *z, int ld);
