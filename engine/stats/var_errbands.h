// Matrix operations of the VAR error-band kernels: dense general matrices
// ("GMAT") addressed through MatrixViews of the matrix store. Results are
// created by the caller with the right shape and must be dense; each
// routine checks the shapes first and, on a mismatch, writes its message in
// the error class and returns 503 with nothing stored. Sums are formed in
// extended precision and rounded to double after every addition.
//
// Needs: the matrix store, the output primitives and error routines.
#pragma once

#include "engine/matrix/matrix_store.h"

constexpr int GMAT_RC_SHAPE = 503;
constexpr int GMAT_RC_KIND = 498;

int gmat_mul(const MatrixView *a, const MatrixView *b, MatrixView *c);
int gmat_mul_t(const MatrixView *a, const MatrixView *b, MatrixView *c);
int gmat_add(const MatrixView *a, const MatrixView *b, MatrixView *c);
int gmat_add_into(MatrixView *a, const MatrixView *b);
int gmat_sub(const MatrixView *a, const MatrixView *b, MatrixView *c);
void gmat_scale(MatrixView *a, double x);
int gmat_scale_into(const MatrixView *a, double x, MatrixView *c);
void gmat_fill(MatrixView *a, double x);
int gmat_kron(const MatrixView *a, const MatrixView *b, MatrixView *c);
int gmat_inner(const MatrixView *a, const MatrixView *b, double *s);
// C = A W B' with work T = W B'.
int gmat_quadform(const MatrixView *a, const MatrixView *w, const MatrixView *b, MatrixView *t,
                  MatrixView *c);
// s = x W y' for row vectors, with work t = W y'.
int gmat_quadform_scalar(const MatrixView *x, const MatrixView *w, const MatrixView *y,
                         MatrixView *t, double *s);
int gmat_dim_error(const char *description);
int gmat_kind_error(const char *name);
