// String, Unicode, regular-expression, name and file functions of expressions.
#include "engine/expr/expr_families.h"
#include "engine/expr/expr_frame.h"

bool string_fn_has(int) { return false; }

void string_fn_step(ExprFrame &f, int, int &) { f.fail(ExprStatus::bad_code); }
