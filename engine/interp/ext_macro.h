// Extended macro functions: `:function args' in a macro definition or a
// reference. `ext_macro_fn` (declared in builtin_cmds.h) reads the function
// word from cmd_tok, which stands after the colon, and writes the result
// into a buffer of line_max bytes.
//
// The dispatcher and the functions over texts, macros, names, settings and
// stored results live in ext_macro.cpp; those over variables, value labels
// and directories in ext_macro_data.cpp; the regular-expression functions in
// ext_macro_regex.cpp.
//
// Needs: the tokenizer, macro store, name checks, parse record and option
// readers, the dataset store and labels, the ado path and file services,
// the time-series operator parser, the program store, r() results, the
// regular-expression engine of engine/syntax.
#pragma once
struct Tokenizer;

// A macro key: "_" and a name of at most 32 characters of UTF-8.
constexpr int MACRO_OPERAND_KEY_SIZE = 4 * 32 + 2;

// The macro operand of udstrlen, copy, subinstr...: "local"|"global" (one
// letter suffices) and a name, into key ("_name" for a local). 0 or 198.
int macro_operand_key(Tokenizer *tok, char *key, int size);

// Parses what is left of cmd_tok as options only, into cmd_parse.
int ext_parse_options_only();
// 198 unless cmd_tok is exhausted.
int ext_expect_end();
// The text of a token as the user meant it: a leading quote marker dropped.
const char *ext_unquote(const char *token);

// Functions of ext_macro_data.cpp; word is the function word as typed.
int ext_fn_var_attr(const char *word, char *out);
int ext_fn_value_label_text(char *out);
int ext_fn_dir(char *out);
int ext_fn_sortedby(char *out);
int ext_fn_permname(char *out);

// Functions of ext_macro_regex.cpp.
int ext_fn_regexmatch(char *out);
int ext_fn_regexreplace(char *out);
int ext_fn_regexsubexp(char *out);
