// Inversion kernels on work arrays (row-major doubles with a leading
// dimension, matsize for the engine's work arrays):
//
// - the sweep kernel replaces a symmetric block by its generalized inverse,
//   sweeping one pivot at a time and dropping (zeroing) the row and column
//   of a pivot whose diagonal falls below its tolerance;
// - the LU kernel (Crout's method with implicit scaling and partial
//   pivoting) gives the ordinary inverse and refuses a singular matrix.
//
// Needs: the matsize setting, the GUI pump for Break, the debug setting.
#pragma once

constexpr double SWEEP_TOLERANCE_DEFAULT = 1e-9;
constexpr double SWEEP_TOLERANCE_MIN = 1e-19;

// Relative pivot tolerance and pivot order (1: order list, then the largest
// remaining diagonal, the last index at the end; 0: index order).
extern double sweep_tolerance;
extern int sweep_order_mode;
// Set by invsym_ridge when it had to add a ridge.
extern int ridge_used;

// The block from..to (absolute indices) of work with leading dimension ld.
// order: absolute indices swept first, ended by -1 (null for none); last:
// the index swept last, or -1. 0, the Break code, or 909.
int sweep_invert_ld(double *work, int ld, int from, int to, const int *order, int last);
int sweep_invert(double *work, int from, int to, const int *order, int last);
// Retries the sweep with a growing ridge while a pivot that was not zero
// got dropped. 0, the Break code, 909.
int invsym_ridge(double *work, int ld, int from, int to, int last);

// In-place decomposition of the n x n block at the start of a (leading
// dimension ld): 0, or 504 for a zero row or an exact zero pivot.
int lu_decompose(double *a, int ld, int n, int *perm, int *parity, double *scale);
// inv of the n x n matrix a (leading dimension ld) into out (leading
// dimension ld): 0, 504 singular, 909.
int lu_invert(const double *a, int ld, int n, double *out);
