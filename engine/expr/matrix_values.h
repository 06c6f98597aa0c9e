// Matrix values in expressions compiled in matrix mode: the evaluator's
// third stack (matrices kept as values with their row and column names, so
// no intermediate result ever takes a name in the matrix store) and the
// opcodes that work on it, run as one of the evaluator's function families.
// The matrix command's definitions store the result through
// `expr_eval_into_matrix`.
//
// Needs: the evaluator frame, the matrix store and stripes, the inversion
// kernels, the r()/e() stores' matrix kinds.
#pragma once
#include <string>
#include <vector>

#include "engine/matrix/matrix_stripes.h"

struct ExprFrame;
struct ExprProgram;

bool matrix_fn_has(int op);
void matrix_fn_step(ExprFrame &f, int op, int &p);

// Runs a program compiled in matrix mode and stores its value as the plain
// matrix name: a matrix with its names (a name a number gave becomes r# or
// c#), a number as 1 x 1 named r1 and c1 (below version 8 a missing number
// is 504). 0 or the return code, after its message.
int expr_eval_into_matrix(ExprProgram *prog, const char *name);

// A matrix value taken off the evaluator's matrix stack by a function that
// answers with a number (matrix_queries.cpp): row-major elements and names;
// absent when the named matrix does not exist.
struct MatrixOperand {
    bool absent = false;
    std::string name;
    int rows = 0, cols = 0;
    std::vector<double> d;
    Stripe rn, cn;
};
// false (and the frame failed) when the stack is empty.
bool matrix_value_pop(ExprFrame &f, MatrixOperand *out);
