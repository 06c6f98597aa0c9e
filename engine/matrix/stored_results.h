// Stored results r(), e() and s() as the interpreter reads and writes them:
// posting and dropping r() values, the lookups behind `r(name)', `e(name)',
// `s(name)' and `return(name)' references, and the current matrix
// namespace that the dispatcher resets before each command.
//
// The matrix and stored-results subsystem is not built yet: r() keeps
// macros and scalars posted with rresult_set_* (so commands can report
// through it); e(), s() and return() find nothing.
#pragma once

// Hit kinds of the lookups.
constexpr int RESULT_NONE = 0;
constexpr int RESULT_SCALAR = 15;
constexpr int RESULT_MACRO = 5179;
constexpr int RESULT_MATRIX = 9;

// Pool kind that matrix_find searches; every command starts with
// MATRIX_KIND_DEFAULT.
constexpr int MATRIX_KIND_DEFAULT = 5;
extern int matrix_lookup_kind;

void rresult_clear();
// Clears r() and sets the 21 legacy numbered results to system missing.
void rresult_reset();
int rresult_set_macro(const char *name, const char *text, int len);
int rresult_set_scalar(const char *name, double value, int stamp);
void rresult_drop(const char *name);

// Each returns the kind of the hit and remembers it as the last lookup.
int rresult_find(const char *name);
int eresult_find(const char *name);
int sresult_find(const char *name);
int return_results_find(const char *name);
void result_lookup_clear();
// The text of the last hit ("" when none), cut to size - 1.
char *result_last_text(char *buffer, int size);
// The value of the last hit when it was a scalar (system missing else).
double result_last_value();
