// Return codes and their messages.
//
// `error` writes the standard message of a code in the error class and
// returns the code (a few codes are mapped to others, see errors.cpp), so a
// failing routine can `return error(rc);`. The fixed-message routines below
// cover failures that many parsers share; unlike `error` they leave the
// output class at error. Output dropped by the quiet level never changes the
// code returned, so capture sees the same codes silently.
//
// Needs: the output primitives (output_prims.h), the message pieces and
// settings of engine/system, the dataset store's width advice, the by state.
#pragma once
#include <cstdint>

// 0 success, 1 Break, anything else an error number.
using ReturnCode = int32_t;

// While set, `error` starts by setting the error class and resetting the
// tagl state; error_in_context clears it so its open paragraph survives.
extern uint8_t error_reset_flag;

ReturnCode error(int code);
ReturnCode error_in_context(const char *context, int code, bool colon);

// One line of text in the error class, through `out_error` (so the tagl
// state is reset first); the class stays at error. Returns rc, so a caller
// can `return err_line("...", 198);`.
ReturnCode err_line(const char *text, ReturnCode rc = 0);

// Fixed messages; the output class stays at error afterwards.
ReturnCode err_close_brace_missing();
ReturnCode err_quotes_unbalanced();
ReturnCode err_unmatched_quote();
ReturnCode err_code_after_brace(int brace);
ReturnCode err_operator_invalid(const char *op);
ReturnCode err_operator_d20(const char *op);
ReturnCode err_operator_too_long(const char *op);
ReturnCode err_not_found(const char *name);
ReturnCode err_equation_unknown(const char *name);
ReturnCode err_variable_not_found(const char *name);
ReturnCode err_ambiguous_abbrev(const char *name);
ReturnCode err_macro_not_found(const char *key);
ReturnCode err_regressor_not_found(const char *name);
ReturnCode err_label_not_found(const char *name);
ReturnCode err_matrix_not_found(const char *name);
ReturnCode err_equation_not_found(const char *name);
ReturnCode err_required(const char *what);
ReturnCode err_not_allowed(const char *what);
ReturnCode err_invalid(const char *what);

// Kind 1 invalid name, 2 invalid varname, 3 already defined, 4 ambiguous
// abbreviation, 5 not found, 6 not labeled; other kinds give 9202.
ReturnCode name_error(int kind, const char *name);

// Message pieces (engine/system's packed list) used as formats or words.
ReturnCode err_format_piece(const char *name, int piece, int code);
int err_piece(int piece);
int err_name_prefix(const char *name);

// "'found' found where 'expected' expected" as one wrapped paragraph; 198.
ReturnCode err_found_where_expected(const char *found, bool quote_found,
                                    const char *expected, bool quote_expected);
// Quoted found texts longer than this are shortened to head...tail.
constexpr int FWE_FOUND_MAX = 20;

// Codes 121-127 with their numlist (or single-number) wording; 0 otherwise.
ReturnCode numlist_error(int code, bool single_number);

// "no observations" in the text class; returns 0.
ReturnCode note_no_observations();

// Advice paragraphs for 907, 908 and 914.
void err_maxvar_advice();
void err_matsize_advice();
void err_tempfile_advice();
