// Linear expressions of estimated coefficients as constraint rows, for the
// Wald-test commands: one side of "2*x1 + x2 - _cons = 3", already compiled
// as a numeric expression, becomes coefficients over the columns of the
// estimation results plus a constant, added into the caller's row with the
// coefficients on the left and the constant on the right.
//
// The row has width coefficient slots (one per column, in column order)
// followed by the constant slot. Operands: variable names and _cons (a
// column of the first equation), numeric literals, and coefficient
// references such as [eq]x or _b[eq:x] (their column marker). Only sums,
// differences, negation, and products and quotients by constants are
// linear; anything else is 131. Factor-variable and time-series terms are
// not columns yet and give 131 too.
//
// Needs: the compiled program layout (engine/expr), the coefficient names
// (matrix_stripes.h), the dataset's names, matsize.
#pragma once
#include "engine/matrix/matrix_stripes.h"

struct ExprProgram;

// Result families whose plain names are ambiguous (they need an equation
// or term reference).
constexpr int EST_FAMILY_ANOVA = 2;
constexpr int EST_FAMILY_MLOGIT = 4;
constexpr int EST_FAMILY_MANOVA = 9;
constexpr int EST_FAMILY_FLAGGED_A = 10;
constexpr int EST_FAMILY_FLAGGED_B = 11;

struct ConstraintEst {
    int width = 0;                 // coefficients
    const Stripe *cols = nullptr;  // their names, width elements
    int family = 0;                // 0 none
    bool family_flag = false;      // families 10 and 11 need it to refuse plain names
    // The names the program was compiled against (NAME_SIZE bytes each);
    // null: the dataset's variables.
    const char *var_names = nullptr;
    int nvar_names = 0;
};

// Adds the expression into row (subtracts it when right_side): 0, 111 (a
// name that is no column, "regressor ... not found"), 131 (not linear),
// 198 (a plain name where the family needs a reference), 130 (more pending
// operands than matsize), 909 (no memory for the work rows).
int expr_to_constraint(double *row, const ExprProgram *prog, const ConstraintEst &est,
                       bool right_side);
