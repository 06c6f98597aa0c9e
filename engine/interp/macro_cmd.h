// Macro definition commands and the macro command.
//
//   local|global|c_local name [= exp | : function | text]
//   local ++name | --name
//   macro define|dir|list|drop|shift ...
//
// `macro_define` is the one reader of a name and a value for every
// definition command, the macro define subcommand and the local forms of the
// stored-result commands. A value is at most line_max - 1 characters.
//
// Needs: the tokenizer, the macro store and scratch stack, name checks, the
// common parse entry, the expression compiler and evaluator, the extended
// macro functions, the pool (renames of shift), the output primitives, UTF-8
// widths, number formatting.
#pragma once

struct ExprShape;

// What macro_define stores into.
enum MacroTarget : int {
    MACRO_TARGET_KEY = 0,      // the key as typed (macro define)
    MACRO_TARGET_LOCAL = 1,
    MACRO_TARGET_GLOBAL = 2,
    MACRO_TARGET_RETURN = 4,   // return local
    MACRO_TARGET_ERETURN = 5,  // ereturn local
    MACRO_TARGET_SRETURN = 6,  // sreturn local
    MACRO_TARGET_CALLER = 7,   // c_local
};

// Reads name and value from cmd_tok and stores them; stamp is the caller's
// version for stored results (-1 otherwise).
int macro_define(int target, int stamp);
// macro_define(MACRO_TARGET_LOCAL) for "local name = exp" with cmd_tok
// just before the "=": key is the checked local key of name, shape and
// the expression cache's look-up of the expression text
// (exprcache_text_shape). found, when not null, holds the key's stored
// text as looked up since the last store change (macro_set_found).
// digits, when not null, gets what the definition stored when that is a
// whole number of 1 to DEFINED_DIGITS_MAX digits without a sign: its text,
// length and value; len 0 for anything else or a failure.
constexpr int DEFINED_DIGITS_MAX = 15;
struct DefinedDigits {
    char text[DEFINED_DIGITS_MAX + 1];
    int len = 0;
    double value = 0;
};
int macro_define_local_shaped(const char *key, const char *const *found, ExprShape *shape,
                              DefinedDigits *digits);
// The same definition when the expression's numeric value x is already
// worked out (as expr_eval_double_once gives it): the same text and store.
int macro_define_local_number(const char *key, const char *const *found, double x,
                              DefinedDigits *digits);

// Dispatcher handler of macro (define, dir, list, drop, shift).
int macro_cmd(int mode);
// The subcommands, reading from cmd_tok after the subcommand word.
int macro_drop_cmd();
int macro_list_cmd();
int macro_shift_cmd();
