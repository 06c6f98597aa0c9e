// The if-condition tests of parse records.
//
// A condition is true at an observation when there is none, when its
// program is empty, or when its value there is not 0; missing values and
// values that are not numbers count as true.
//
// A condition that cannot be evaluated (memory, a function the evaluator
// cannot run) selects nothing and leaves its return code for
// cond_eval_take(): a command checks it before it acts on the selection, so
// it fails with that code instead of keeping or dropping on a guess.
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

// The code of the first condition that failed since the last call (0: none),
// cleared by the call; the dispatcher clears it before every command.
int cond_eval_take();
