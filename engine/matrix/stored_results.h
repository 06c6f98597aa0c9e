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

// Names of the r() results of one kind (1 scalars, 2 macros, 3 matrices,
// 4 functions) in posting order, separated by blanks, into out (size bytes);
// a name that would not fit ends the list.
void rresult_names(int kind, char *out, int size);

// Held r() result sets, for _return hold: the current results move into a
// set (r() is then empty) and come back from it whole.
struct RResultSet;
RResultSet *rresult_take();
// Replaces the current results by the set and frees it.
void rresult_give_back(RResultSet *set);
// Replaces the current results by a copy of the set, which is kept.
void rresult_copy_back(const RResultSet *set);
void rresult_set_free(RResultSet *set);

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
