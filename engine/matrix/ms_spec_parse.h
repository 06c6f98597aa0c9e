// The margins programs' readers of at() and dydx() specifications, over
// the terms of a matrix stripe (by default the coefficient names):
//
//   _ms_at_parse atspec [, asobserved force matrix(name)]
//       atspec: words such as x=1, x=(1 2 3), x=generate(exp), 2.a=0.5,
//       (median) x, (p25) _continuous, (asbalanced) _factors, _all, each
//       statistic word in parentheses applying to what follows it. Posts
//       r(at), one row per combination of the values given (the last term
//       changing fastest), one column per continuous variable and per
//       level of a factor; r(statlist), the statistic of each column;
//       r(atvars), the variables named.
//   _ms_dydx_parse spec [, ey ex matrix(name)]
//       r(varlist): the variables (continuous, and factor levels with the
//       base level marked "b") that spec names.
//
// Nothing but r() changes. A specification ends at the first comma outside
// parentheses.
//
// Needs: the stripe terms, the stripe-element parser, numlists, the matrix
// store, r() results.
#pragma once
#include <cstddef>

// The end of a specification: the first comma outside parentheses (or the
// end of the text) into *end; 198 with the at() message when the
// parentheses do not balance there.
int ms_spec_end(const char *text, size_t *end);

int ms_at_parse_cmd(int mode);
int ms_dydx_parse_cmd(int mode);
