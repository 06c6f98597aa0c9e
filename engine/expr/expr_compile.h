// The expression compiler: code generation from the blank-free copy that
// the lexical pass (expr_lex, expr_program.h) makes.
//
// The recursive compiler works on ranges [b, e) of that copy: it splits a
// range at its lowest-precedence top-level operator, compiles both sides and
// emits the operator last; operands, literal forms and function calls are
// handed to expr_operands.cpp, expr_literals.cpp and expr_compile_call.cpp,
// which call back into `expr_compile_sub` for their sub-expressions.
//
// Every routine returns 0 or a return code whose message is already written
// (by `error` or a fixed-message routine of errors.h); callers pass a code up
// unchanged, and the compile worker empties the program.
//
// The compile flags and the compile state are global: one compile at a time
// on the engine thread, though a compile may start another one (the driver
// saves and restores the state it replaces).
#pragma once
#include <cstdint>

struct ExprProgram;

struct ExprFlags {
    uint8_t matrix_mode;     // modes 4 and 5: names are matrices
    uint8_t dataset_mode;    // other modes: names are variables first
    uint8_t names_only;      // arguments that name scalars or matrices
    uint8_t join_mode;       // "," and "\" join matrices at this level
    uint8_t tsset_checked;
    uint8_t deferred;        // expr_compile_std
    uint8_t inside_missing;  // within missing()
    uint8_t matrix_names;    // an unknown bare name is a matrix to look up at run time
};
extern ExprFlags expr_flags;

constexpr int EXPR_NAME_MAX = 209;   // longest operand name

// The driver: compiles the whole buffer into prog (mode as ExprMode) and
// checks the result type against the mode.
int expr_codegen(char *buffer, ExprProgram *prog, int mode, bool join);

// Compiles [b, e) leaving exactly one new entry on the type stack.
int expr_compile_sub(const char *b, const char *e);
// Splits a bracketed list at its top-level commas; with compile, compiles
// the items last first (the first ends on top). *count: items (0 empty).
int expr_args(const char *b, const char *e, bool compile, int *count);
// The whole range is one pair of parentheses or one pair of brackets.
bool expr_enclosed(const char *b, const char *e);
// The rightmost top-level occurrence of op in [b, e), or NULL.
const char *expr_find_op(const char *b, const char *e, const char *op);
// Whether the sign at p is a binary operator.
bool expr_is_binary_sign(const char *p, const char *b, const char *e);

// Type on top of the type stack (-1 when empty).
int expr_top_type();
// Emits a numeric literal (opcode 21).
int expr_emit_num(double value);
// Emits a text literal (opcode 35) of the NUL-terminated text.
int expr_emit_text(const char *text);
// The matrix operator rules for a binary operator whose operands (already
// compiled) include a matrix.
int expr_matrix_binary(char op);

// Operands (expr_operands.cpp).
int expr_operand(const char *b, const char *e);
// 0 code emitted, -1 the name is no variable, else a return code.
int expr_varref(const char *name, const char *b, const char *e, bool probe, bool *ambiguous);
// Variable lookup in the program's names: index 1.., 0 not found, -1
// ambiguous.
int expr_var_find(const char *name);
bool expr_var_is_string(int index);

// Function calls (expr_compile_call.cpp): name NUL-terminated, open at its
// "(", end just after the matching ")".
int expr_compile_call(const char *name, const char *open, const char *end);
// The name of a function that compiles to opcode, for messages about a
// call; of several synonyms the one written as a call in [text, text_end)
// when given, else the first in table order. NULL when none has opcode.
const char *expr_function_name_of(int opcode, const char *text = nullptr,
                                  const char *text_end = nullptr);

// Literal forms (expr_literals.cpp).
int expr_string_literal(const char *b, const char *e);
int expr_const_func(double value, const char *open, const char *end);
int expr_period_literal(char unit, const char *open, const char *end);
int expr_t_literal(char unit, const char *open, const char *end);
int expr_tin_twithin(bool strict, const char *open, const char *end);
int expr_c_name(const char *open, const char *end);
// kind: 3 r, 4 return, 5 e, 6 s.
int expr_result_ref(int kind, const char *open, const char *end);
int expr_has_eprop(const char *open, const char *end);
int expr_str_to_matrix();
