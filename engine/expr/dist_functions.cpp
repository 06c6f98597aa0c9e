// Probability distributions and special functions of expressions.
#include "engine/expr/expr_families.h"
#include "engine/expr/expr_frame.h"

bool dist_fn_has(int) { return false; }

void dist_fn_step(ExprFrame &f, int, int &) { f.fail(ExprStatus::bad_code); }
