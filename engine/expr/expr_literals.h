// Literal forms of expressions: string literals and value-label
// dereferences, constant functions, date literals, tin()/twithin(), c()
// values, stored results r(), return(), e(), s(), and has_eprop(). Their
// values are read when the expression is compiled and become literals.
//
// The routines are declared in expr_compile.h (expr_string_literal ...
// expr_str_to_matrix). Waiting on other subsystems: date texts have no
// reader yet (every date literal reports "<form> invalid", 198), no
// characteristics hold a time variable (tin/twithin: 6101), and no
// estimation results can be posted (e(sample) is 0, has_eprop() is 0).
//
// Needs: value labels (engine/data/labels.h), c() values (settings), the
// r() store (engine/matrix/stored_results.h).
#pragma once
#include "engine/expr/expr_compile.h"
