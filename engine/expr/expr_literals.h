// Literal forms of expressions: string literals and value-label
// dereferences, constant functions, date literals, tin()/twithin(), c()
// values, stored results r(), return(), e(), s(), and has_eprop(). Their
// values are read when the expression is compiled and become literals.
//
// The routines are declared in expr_compile.h (expr_string_literal ...
// expr_str_to_matrix). A date literal whose text does not read in its unit
// reports "<form> invalid" (198). Waiting on other subsystems: no
// characteristics hold a time variable (tin/twithin: 6101), and no
// estimation results can be posted (e(sample) is 0, has_eprop() is 0).
//
// Needs: the date readers (date_parse.h, datetime_parse.h), value labels (engine/data/labels.h), c() values (settings), the
// r() store (engine/matrix/stored_results.h).
#pragma once
#include "engine/expr/expr_compile.h"
