// Date and time functions of expressions.
#include "engine/expr/expr_families.h"
#include "engine/expr/expr_frame.h"

bool date_fn_has(int) { return false; }

void date_fn_step(ExprFrame &f, int, int &) { f.fail(ExprStatus::bad_code); }
