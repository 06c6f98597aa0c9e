// Coefficient references in expressions: _b[name], _coef[name],
// _se[name], with an equation as _b[eq:name], [eq]name, [eq]_b[name] or
// [eq]_se[name] ("#n" names the n-th equation). The compiler resolves them
// against the current estimation results and emits the value as a
// literal; a coefficient is preceded by a marker naming its column, and in
// deferred compiles its literal is 0 (the caller supplies the values).
//
// Names are matched among e(b)'s column names of the equation (the first
// equation when none is given), exactly or, with varabbrev on, as the one
// name they abbreviate. _se is the square root of the variance's diagonal
// element (missing when that is negative or missing).
//
// Needs: the compiler's emit routines, the estimation namespace (_b, VCE
// and the coefficient names).
#pragma once

// name: the text before the first "[" ("_b", "_coef", "_se" or "" for an
// equation prefix); b..e the whole operand. 0 or the compile's code.
int expr_coef_ref(const char *name, const char *b, const char *e);
