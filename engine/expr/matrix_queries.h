// Scalar functions of matrices in any expression: trace, det, mreldif,
// rowsof, colsof, rownumb, colnumb, el and M[i,j], diag0cnt, matmissing and
// issymmetric. Each takes its matrices off the evaluator's matrix stack and
// pushes one number; an absent matrix or a function that does not apply
// gives system missing, never an error.
//
// mreldif divides by the second matrix's element plus one in ordinary
// expressions and by the first's in expressions of the matrix command
// (those that work with matrix values).
//
// Needs: the matrix values of the evaluator, LAPACK (det), the version.
#pragma once

struct ExprFrame;

bool matrix_query_fn_has(int op);
void matrix_query_fn_step(ExprFrame &f, int op, int &p);
