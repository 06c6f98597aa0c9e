// Function families outside the evaluator's core. Each family lives in its
// own file and owns a set of opcodes: `has` says which, `step` runs one call
// on the frame (pops the arguments, pushes the result, reads any count word
// through ExprFrame::operand). The evaluator asks the families before its
// core fallbacks, so a family may take over an opcode the core only stubs.
//
// Families: string, Unicode, regular-expression, name and file functions
// (string_functions.cpp); probability distributions and special functions
// (dist_functions.cpp); dates and times (date_functions.cpp); matrix values
// (matrix_values.cpp); scalar functions of matrices (matrix_queries.cpp);
// densities with matrix arguments (matrix_densities.cpp);
// factor-variable level indicators (fv_operands.cpp).
#pragma once

struct ExprFrame;

struct ExprFamily {
    bool (*has)(int op);
    void (*step)(ExprFrame &f, int op, int &p);
};

bool string_fn_has(int op);
void string_fn_step(ExprFrame &f, int op, int &p);
bool dist_fn_has(int op);
void dist_fn_step(ExprFrame &f, int op, int &p);
bool date_fn_has(int op);
void date_fn_step(ExprFrame &f, int op, int &p);

// The family that owns op, or NULL.
const ExprFamily *expr_family_of(int op);
