// Factor-variable terms as expression operands: a level indicator such as
// 3.group (1 where group is 3, 0 elsewhere, missing where group is
// missing) and interactions of indicators and continuous variables such
// as 2.group#c.age or 1.a#2.b (the product of their parts). The compiler
// emits each factor part as its level literal and EXOP_FV_LEVEL with the
// variable's index, a continuous part as the variable, and multiplies.
//
// Needs: the compiler's emit routines and variable lookup, the dataset.
#pragma once

struct ExprFrame;

// 1 when name looks like a factor-variable term (a numeric level or "c."
// before a variable, or "#" joining parts); the caller then compiles it
// with expr_fv_operand.
bool expr_fv_is_term(const char *name);
// 0, or the code: 198 for an operator that is not a level or c., 111 (with
// the name) for a variable that is not there; with probe, -1 instead.
// note records each factor part's variable among the program's references.
int expr_fv_operand(const char *name, bool probe, int (*note)(int index));

bool fv_operand_fn_has(int op);
void fv_operand_fn_step(ExprFrame &f, int op, int &p);
