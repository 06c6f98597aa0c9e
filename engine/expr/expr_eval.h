// The expression evaluator: runs a compiled `ExprProgram` for one
// observation and hands back a number or a string value.
//
// `expr_run` walks the code words once over three bounded stacks (numbers,
// string values, matrix names); the entries below set the program's run and
// data ranges, run it and convert the result. Commands call an entry once
// per observation, from the first observation of their range upward, so
// that sum() gives running sums.
//
// Failures: memory running out while making a string marks the program
// (`run_failed`) and the value is 0 for an if condition, "." or "" otherwise.
// A program the evaluator cannot run (an opcode without a handler, stacks
// that do not match) gives the same value. The fast entries report both
// through their return code; a caller must then fail with that code rather
// than keep or drop observations on a guessed condition.
//
// Needs: expr_program.h, opcodes.h, the string values (str_value.h), the
// math kernels, the dataset store, the interpreter's by state and _rc.
#pragma once
#include <cstdint>

#include "engine/data/storage_type.h"

struct ExprProgram;
struct ParseRecord;
struct StrValue;

// Stack capacities; the compiler keeps programs within them.
constexpr int EXPR_EVAL_NUM_STACK = 250;
constexpr int EXPR_EVAL_STR_STACK = 10;
constexpr int EXPR_EVAL_MAT_STACK = 20;
// Bytes a buffer given to expr_eval_string must hold (2045 text bytes + NUL).
constexpr int EXPR_STRING_BUF = ST_STR_MAX + 1;

// Return codes of the run and the fast entries.
constexpr int EXPR_RC_NO_MEMORY = 909;   // "op. sys. refuses to provide memory"
constexpr int EXPR_RC_BAD_CODE = 9344;   // program the evaluator cannot run
constexpr int EXPR_RC_UNKNOWN_FUNCTION = 133;

// Runs prog for obs (1-based). Numeric programs leave the value in *num;
// string programs leave a value the caller owns (release with strtemp_free)
// in *str, which may be null only for numeric programs. Returns 0,
// EXPR_RC_NO_MEMORY (also marks prog->run_failed) or EXPR_RC_BAD_CODE; on
// failure *num is 0 for if conditions, else ".", and *str an empty value.
int expr_run(ExprProgram *prog, int obs, double *num, StrValue **str);

// The value at obs; non-finite values and failures give "." (0 for an if
// condition that failed). Runs even after an earlier memory failure.
double expr_eval_double(ParseRecord *rec, ExprProgram *prog, int obs = 1);
// 0 with the value in *out, or the failure code (*out as above); after a
// memory failure it does not run again and returns EXPR_RC_NO_MEMORY.
int expr_eval_double_fast(ParseRecord *rec, ExprProgram *prog, int obs, double *out);
// expr_eval_double_fast for a value asked once per command line: a program
// of numeric literals and + - * / alone is worked out straight, with the
// same operations, order and result, leaving the program as a run does.
int expr_eval_double_once(ParseRecord *rec, ExprProgram *prog, int obs, double *out);
// The value of a program of number literals joined by + - * / alone, as
// a full run gives it; false for any other program (fpe_flag is cleared
// either way).
bool expr_straight_value(const int16_t *code, int last_code, const double *num, int nnum,
                         double *out);
// Runs and gives 1.0 when the program is marked as failed, else 0.0.
double expr_eval_status(ParseRecord *rec, ExprProgram *prog, int obs);

// The string result at obs cut to 2045 bytes and a NUL in buffer
// (EXPR_STRING_BUF bytes); returns buffer. The two-argument form runs for
// observation 1.
char *expr_eval_string(ExprProgram *prog, int obs, char *buffer);
char *expr_eval_string(ExprProgram *prog, char *buffer);
// The string result as a value the caller owns (an empty value after a
// memory failure; NULL only when even that cannot be had).
StrValue *expr_eval_strval(ExprProgram *prog, int obs);
// 0 with the value in *out, or the failure code as expr_eval_double_fast.
int expr_eval_value(ExprProgram *prog, int obs, StrValue **out);

// Sets prog's run and data ranges as the numeric entries do before a run
// (rec may be null). For evaluators that run prog another way.
void expr_set_run_ranges(ParseRecord *rec, ExprProgram *prog);
// True for code words a run steps over without effect.
bool expr_word_skipped(int w);

// 1 when the evaluator has a handler for opcode (or steps over it as it
// should); the compiler may refuse functions for which this is 0.
int expr_eval_has_handler(int opcode);

// The opcode whose step failed in the last run that gave EXPR_RC_BAD_CODE;
// 0 when no single step failed (the program as a whole did not fit).
extern int expr_failed_opcode;
// Reports a failed run once and gives the command's return code. A call
// the evaluator cannot run names its function on a line of its own:
// "unknown function NAME()", 133. Memory gives 909 and its message.
int expr_report_failure(int rc);

// Calls of invokememoryerror() since the last simulated failure.
extern int expr_memerror_counter;

// 1 when text matches pattern: * any run, ? one character, a backslash
// escapes either.
int str_wildcard_match(const char *text, int tlen, const char *pattern,
                       int plen);
