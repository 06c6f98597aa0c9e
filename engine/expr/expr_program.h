// The compiled expression record and its compile entry points.
//
// An `ExprProgram` is a plain, fixed-size, caller-owned record: running sum()
// accumulators, up to EXPR_CODE_MAX 16-bit code words, de-duplicated numeric
// and string literal pools and the two pointers that bracket the
// expression's text in the caller's line. The parse record keeps two (the if
// condition and the weight), commands keep their own.
//
// What works now: the lexical pass (`expr_lex`), which finds where an
// expression ends in a line, and therefore every scan-only compile, plus the
// program life cycle. Code generation is not built yet: a compile that is not
// scan-only reports "expression compiler not available" and returns
// EXPR_RC_NO_COMPILER, leaving the program empty, so no caller ever runs a
// half-made program.
//
// Needs: the tokenizer, the output primitives and errors, the scratch line
// buffers of the macro store, the string values of engine/data.
#pragma once
#include <cstdint>

struct Tokenizer;
struct StrValue;
struct ExprVarList;

constexpr int EXPR_SUMS = 5;          // sum() accumulators per program
constexpr int EXPR_CODE_MAX = 200;    // code words per program
constexpr int EXPR_NUM_LITERALS = 300;
constexpr int EXPR_STR_LITERALS = 256;

// Compile modes.
enum ExprMode : int {
    EXPR_NUMERIC = 0,
    EXPR_STRING = 1,
    EXPR_NUM_OR_STR = 3,
    EXPR_MATRIX = 4,
    EXPR_NUM_OR_MATRIX = 5,
};

// Result types kept in a program.
enum ExprResultType : uint8_t {
    EXPR_RESULT_NUMERIC = 0,
    EXPR_RESULT_STRING = 1,
    EXPR_RESULT_MATRIX = 4,
};

// Code numbers that make an expression observation-dependent (assert's scan)
// and those it steps over with one operand word.
enum ExprOpcode : int16_t {
    EXOP_UNIFORM_OLD = 20,
    EXOP_NUM_LITERAL = 21,
    EXOP_SUM = 22,
    EXOP_STR_LITERAL = 35,
    EXOP_STRVAR_AT = 36,
    EXOP_STRVAR = 37,
    EXOP_NUMVAR = 74,
    EXOP_NUMVAR_AT = 75,
    EXOP_OBS_N = 76,
    EXOP_OBS_COUNT = 77,
    EXOP_RECODE = 78,
    EXOP_MAX = 87,
    EXOP_MIN = 88,
    EXOP_COEF_MARK = 91,
    EXOP_TSVAR = 109,
    EXOP_INLIST_NUM = 180,
    EXOP_INLIST_STR = 181,
    EXOP_FV_TERMVAR = 357,
    EXOP_FV_LEVEL = 358,
    EXOP_FV_INTERACT = 359,
    EXOP_UNIFORM = 501,
};

struct ExprProgram {
    double sums[EXPR_SUMS];          // sum() accumulators, one per sum()
    int16_t code[EXPR_CODE_MAX];
    int32_t last_code;               // index of the last word; -1 none
    int32_t last_sum;                // highest accumulator in use; -1 none
    int32_t run_first, run_last;     // observation range of the current run
    int32_t group_first, group_last; // range over which _n and _N count
    const char *text_begin;          // the expression's text in the line
    const char *text_end;
    uint8_t result_type;             // ExprResultType
    uint8_t has_matrix_ops;
    const char *names;               // during a compile only
    int32_t nnames;
    ExprVarList *varlist;            // referenced variables, when collecting
    int32_t run_failed;
    uint8_t is_if;                   // failed runs give 0 instead of missing
    int32_t nnum;
    double num[EXPR_NUM_LITERALS];
    int32_t nstr;
    StrValue *str[EXPR_STR_LITERALS];
    uint8_t borrowed[EXPR_STR_LITERALS];
    uint8_t private_store;           // literals live in a private store
};

// The size of a program buffer (the parse record's ifpgm and wepgm).
constexpr int EXPR_PROGRAM_SIZE = static_cast<int>(sizeof(ExprProgram));

// Code returned by a compile that would need the (not yet built) code
// generator; the message "expression compiler not available" is written.
constexpr int EXPR_RC_NO_COMPILER = 198;

// Compiles the expression at the tokenizer's position into out (mode as
// ExprMode). stop_at_bracket: an unmatched "]" ends the expression and is
// left for the caller. scan_only: only text_begin/text_end are recorded (the
// expression's text without the blanks around it) and the tokenizer is left
// behind the expression. alt_names: NULL resolves
// names against the dataset, else against alt_count 129-byte names.
// On failure out is destroyed.
int expr_compile(Tokenizer *tok, ExprProgram *out, int mode,
                 bool stop_at_bracket, bool scan_only,
                 const char *alt_names, int alt_count);
// As expr_compile, with a private literal store (909 when it cannot have one).
int expr_compile_private(Tokenizer *tok, ExprProgram *out, int mode,
                         bool stop_at_bracket, bool scan_only,
                         const char *alt_names, int alt_count);

// The lexical pass: copies the expression at the tokenizer's position into
// buffer (size bytes) without its blanks and leaves the tokenizer where it
// ends. 0, 132 (quotes or brackets unbalanced, message written), 198.
int expr_lex(Tokenizer *tok, char *buffer, int size, bool end_at_bracket,
             bool join);

// Life cycle of a program held by its caller.
void expr_prog_clear(ExprProgram *prog);    // fresh memory: empty pools
void expr_prog_destroy(ExprProgram *prog);  // releases owned literals
void expr_prog_zero_sums(ExprProgram *prog);
void expr_prog_reset(ExprProgram *prog);    // destroy + zero sums

// |x - y| / (|y| + 1); system missing when either is missing; with
// equal_is_zero, equal values give 0.
double expr_reldif(double x, double y, int equal_is_zero);
