// The compiled expression record and its compile entry points.
//
// An `ExprProgram` is a plain, fixed-size, caller-owned record: running sum()
// accumulators, up to EXPR_CODE_MAX 16-bit code words, de-duplicated numeric
// and string literal pools and the two pointers that bracket the
// expression's text in the caller's line. The parse record keeps two (the if
// condition and the weight), commands keep their own.
//
// The compiler (expr_compile.h and its companions) writes code through the
// writer primitives below; every primitive returns 0 or a return code whose
// message has been written, and callers pass a code up unchanged (no
// non-local jumps).
//
// Short-form string literals are private exact-size copies (a 0 marker byte,
// the text, a NUL), not pool buffers: readers clone them and never release
// them; object literals are pinned while the program holds them.
//
// Needs: the tokenizer, the output primitives and errors, the scratch line
// buffers of the macro store, the string values of engine/data.
#pragma once
#include <cstdint>

#include "engine/expr/opcodes.h"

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

// Kept for callers that tested for the missing code generator.
constexpr int EXPR_RC_NO_COMPILER = 198;

// Compile-time value types.
enum ExprValueType : uint8_t {
    EXPR_TYPE_NUM = 0,
    EXPR_TYPE_STR = 1,
    EXPR_TYPE_MAT = 2,
};
// expr_emit's result type for words that push nothing.
constexpr int EXPR_NO_RESULT = 128;

constexpr int EXPR_TYPE_STACK_MAX = 250;  // pending values during a compile
constexpr int EXPR_LIVE_STR_MAX = 10;     // pending strings
constexpr int EXPR_LIVE_MAT_MAX = 20;     // pending matrices
// Nested ranges the recursive compiler follows before it gives up (130):
// the code limit stops any real expression far earlier, and this keeps
// hostile nesting from exhausting the stack first.
constexpr int EXPR_NESTING_MAX = 1000;

// The state of the running compile.
struct ExprCompileState {
    ExprProgram *prog;
    int depth;                             // entries on the type stack
    int live_str;
    int live_mat;
    int nesting;                           // active expr_compile_sub calls
    uint8_t types[EXPR_TYPE_STACK_MAX];    // ExprValueType
};
// The running compile's state; NULL outside a compile.
extern ExprCompileState *expr_state;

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
// expr_compile on the interpreter's tokenizer with the dataset's names, in
// deferred mode (coefficients compile to 0 behind their column marker; the
// time-series settings are not checked).
int expr_compile_std(ExprProgram *out, int mode, bool end_at_bracket, bool check_only);
// On the interpreter's tokenizer; with join, "," and "\\" join matrices at
// the outer level and a comma does not end the expression.
int expr_compile_matrix(ExprProgram *out, int mode, bool end_at_bracket, bool check_only,
                        bool join);
// expr_compile that also records the referenced variables in a new
// out->varlist (909 when it cannot be made). On success the caller owns the
// list (exprvarlist_free); on failure it is freed and varlist is NULL.
int expr_compile_collect(Tokenizer *tok, ExprProgram *out, int mode, bool end_at_bracket,
                         bool check_only, const char *names, int nnames);
// As expr_compile, with a private literal store (909 when it cannot have one).
int expr_compile_private(Tokenizer *tok, ExprProgram *out, int mode,
                         bool stop_at_bracket, bool scan_only,
                         const char *alt_names, int alt_count);

// The lexical pass: copies the expression at the tokenizer's position into
// buffer (size bytes) without its blanks and leaves the tokenizer where it
// ends. 0, 132 (quotes or brackets unbalanced, message written), 198.
int expr_lex(Tokenizer *tok, char *buffer, int size, bool end_at_bracket,
             bool join);

// Writer primitives for the running compile (expr_state).
// Appends opcode and, unless -1, the operand word; pushes type unless it is
// EXPR_NO_RESULT (plain words pass their value as the opcode). 130 when the
// code, the type stack or the pending strings/matrices would overflow.
int expr_emit(int opcode, int operand, int type);
// Pops n entries that must all be `type` (else 109).
int expr_pop_types(int type, int n);
// De-duplicated literals; *index receives the entry. 130 when the pool is
// full (message "too many numeric literals" / "too many string literals").
int expr_add_num_literal(ExprProgram *prog, double value, int *index);
// Takes ownership of value (a duplicate or a refused value is released).
// 9567 for NULL, 950 when the private copy cannot be made.
int expr_add_str_literal(ExprProgram *prog, StrValue *value, int *index);
// A text literal of the NUL-terminated text; release_text hands text back
// to the scratch stack. 950 when the value cannot be made.
int expr_str_literal_text(ExprProgram *prog, char *text, bool release_text, int *index);

// Life cycle of a program held by its caller.
void expr_prog_clear(ExprProgram *prog);    // fresh memory: empty pools
void expr_prog_destroy(ExprProgram *prog);  // releases owned literals
void expr_prog_zero_sums(ExprProgram *prog);
void expr_prog_reset(ExprProgram *prog);    // destroy + zero sums

// |x - y| / (|y| + 1); system missing when either is missing; with
// equal_is_zero, equal values give 0.
double expr_reldif(double x, double y, int equal_is_zero);
