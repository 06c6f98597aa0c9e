// The if-condition tests of parse records.
//
// A condition is true at an observation when there is none, when its
// program is empty, or when its value there is not 0; missing values and
// values that are not numbers count as true.
//
// Needs: the evaluator (engine/expr/expr_eval.h), the parse records.
#pragma once

struct ExprProgram;
struct ParseRecord;

bool expr_true_at(ExprProgram *prog, int obs);
inline bool ifprog_true(ExprProgram *prog, int obs) { return expr_true_at(prog, obs); }
bool ifpgm_true(ParseRecord *rec, int obs);
// The same for the standard parse record (a slot of the plug-in host table).
bool std_ifpgm_true(int obs);
