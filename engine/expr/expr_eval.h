// Evaluation entry points of compiled expressions.
//
// The evaluator proper comes with the code generator; until then these
// entries behave as they must for a program without code: numeric values are
// system missing, `expr_eval_double_fast` says there was nothing to run, and
// string evaluation fails cleanly with EXPR_RC_NO_COMPILER.
//
// Needs: expr_program.h, the dataset store, the string values of engine/data.
#pragma once
#include <cstdint>

struct ExprProgram;
struct ParseRecord;
struct StrValue;

// Value at the current observation; NaN, infinity and failures give system
// missing.
double expr_eval_double(ParseRecord *rec, ExprProgram *prog);
// Non-zero when the program has no code to run; otherwise *out is set.
int expr_eval_double_fast(ParseRecord *rec, ExprProgram *prog, int obs,
                          double *out);
// A string result at obs; the caller releases the value.
int expr_eval_value(ExprProgram *prog, int obs, StrValue **out);
// The string value of a compiled string expression, at most 2045 bytes,
// into buffer (which must hold 2046); returns buffer.
char *expr_eval_string(ExprProgram *prog, char *buffer);

// 1 when text matches pattern: * any run, ? one character, a backslash
// escapes either.
int str_wildcard_match(const char *text, int tlen, const char *pattern,
                       int plen);
