// Operand names of expressions: special names (_n, _N, _cons, _rc, _pi),
// dataset variables (plain or at an explicit observation), and the
// coefficient, matrix and scalar forms.
//
// The routines are declared in expr_compile.h (expr_operand, expr_varref,
// expr_var_find, expr_var_is_string); this header only names the file's
// contract. Names resolve against the running program's `names` table
// (129-byte entries); with the dataset's own table, str# and strL
// variables are strings.
//
// Time-series operated variables (L2D.x) compile to opcode 109;
// factor-variable terms (3.group, 2.group#c.age) are compiled by
// fv_operands.h; coefficient references by coef_refs.h.
#pragma once
#include "engine/expr/expr_compile.h"
