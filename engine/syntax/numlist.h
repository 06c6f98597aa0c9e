// Numlists: lists of numbers with ranges and steps (1/5, 0(.1)1, 10[-2]0,
// 1 3 to 11, 1 3:11) expanded under per-call limits.
//
// Results are a count, or a negative code: -121 invalid, -122 too few,
// -123 too many, -124 out of order, -125 out of range, -126 noninteger,
// -127 missing values. Nothing is printed (numlist_error reports them).
//
// Needs: the tokenizer, the text helpers.
#pragma once
#include <cstdint>

struct Tokenizer;

enum NumlistFlags : int {
    NL_ASCENDING = 1,
    NL_DESCENDING = 2,
    NL_MIN = 8,
    NL_MAX = 16,
    NL_SORT = 32,
    NL_MISSING_OK = 64,
    NL_MIN_EXCL = 128,
    NL_MAX_EXCL = 256,
    NL_INTEGER = 512,
};

int numlist_parse_core(Tokenizer *tok, double *out, int mincount, int maxcount,
                       int flags, double min, double max,
                       const char *terminators);
int numlist_parse_values(Tokenizer *tok, double *out, int mincount,
                         int maxcount, int flags, double min, double max,
                         const char *terminators);
int numlist_parse_string(Tokenizer *tok, const char *text, double *out,
                         int mincount, int maxcount, int flags, double min,
                         double max, const char *terminators);
int numlist_parse_int(Tokenizer *tok, int32_t *out, int mincount, int maxcount,
                      int flags, int min, int max, const char *terminators);
int numlist_parse_int_text(Tokenizer *tok, const char *text, int32_t *out,
                           int mincount, int maxcount, int flags, int min,
                           int max, const char *terminators);

int numlist_number(const char *text, double *out, bool missing_ok);
int numlist_check_bounds(int flags, double value, double min, double max);
void numlist_sort(double *values, int count);

// The canonical text of a numlist ("%15.0g" numbers joined by blanks) into
// the macro named macro, or into r(numlist) when macro is null or empty.
// 0 or a positive return code; prints nothing.
int numlist_expand_text(Tokenizer *tok, const char *text, const char *macro,
                        int mincount, int maxcount, int flags, double min,
                        double max);
// Constraint numbers: integers 1 to 2000, "a-b" ranges allowed. Reports its
// failures; count gets the number of values (or the negative code).
constexpr int INTLIST_MAX = 2000;
int intlist_parse(Tokenizer *tok, const char *text, int32_t *count,
                  int32_t *values);
int intlist_parse_ranges(const char *text, int32_t *count, int32_t *values);

// The numlist command's handler and body.
int numlist_cmd(int mode);
int numlist_cmd_body();
