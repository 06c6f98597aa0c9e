// The identity of the last estimation: which command produced the posted
// results and what its dependent variable was, kept both in the global
// macros S_E_cmd and S_E_depv that older programs read and in e(cmd) and
// e(depvar). Built-in estimation commands call it once their results are
// posted.
//
// Needs: the macro store and e() of engine/matrix.
#pragma once

// depvar is the variable's name, or operator and name joined by a dot. An
// empty text leaves its macro as it was and posts nothing. The code of the
// last store (0, or 950 when memory runs out).
int est_set_cmd_depvar_text(const char *cmd, const char *depvar);
