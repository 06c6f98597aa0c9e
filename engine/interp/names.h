// Names, reserved words and confidence levels.
//
// The rules that decide whether a word may name a variable, macro, matrix,
// program or other object (`name_check` and its variants), the reserved
// words, the identifiers the class system keeps, the parser of confidence
// levels, the routines that keep the dataset's sort order honest when
// variables change, and the classification of number texts that the
// text-to-number conversions build on.
//
// Noisy checks print their message in the error class and leave the class
// there; silent ones print nothing. Every failure returns 198.
//
// Needs: the error routines and output primitives, the UTF-8 services of
// engine/system, the dataset store's sort order, the standard parse record.
#pragma once
#include <cstdint>

struct ParseRecord;

// Longest name, in characters; in bytes (characters of up to four bytes);
// and a buffer that holds one with its NUL.
constexpr int NAME_MAX_CHARS = 32;
constexpr int NAME_MAX_BYTES = 4 * NAME_MAX_CHARS;
constexpr int NAME_SIZE = NAME_MAX_BYTES + 1;
// Longest local macro name, in characters (its key adds a "_").
constexpr int LOCAL_NAME_MAX_CHARS = 31;
// Size of a key buffer for local_macro_key: "_" + name + NUL, in bytes.
constexpr int LOCAL_KEY_SIZE = 4 * LOCAL_NAME_MAX_CHARS + 2;
// Texts of this many characters or more are too long for a level.
constexpr int LEVEL_TEXT_MAX = 128;

// The characters no name may hold.
extern const char name_forbidden_chars[];

int name_check(const char *name, bool noisy);
int name_check_nospace(const char *name, bool noisy);
int name_check_ascii(const char *name, bool noisy);
// Builds "_" + name into out (LOCAL_KEY_SIZE bytes; NULL: a scratch buffer)
// and checks it; noisy.
int local_macro_key(char *out, const char *name);
// True when text has at most limit characters (UTF-8).
bool text_fits_chars(const char *text, int limit);

// Exact, case-sensitive matches with the reserved tables.
int reserved_word_test(const char *name);     // silent, either table
int reserved_word_check(const char *name);    // noisy, either table
int reserved_name_check(const char *name);    // noisy, reserved names only

// The identifiers the class system keeps ("new" only for members).
int cls_ident_check(bool member, const char *name, bool noisy);

// A confidence level 10..99.99 with at most two decimals.
int clevel_parse(double *out, const char *text, bool noisy);
int level_parse(double *out, const char *text, bool noisy);

// Sort order of the current dataset.
int sortorder_pos(int var);          // 0-based position, or -1
void sortorder_cut(int pos);
void sortorder_drop_vars(const ParseRecord *pr);

// Kinds of number_text_kind.
enum NumberTextKind {
    NUMTEXT_DECIMAL = 0,
    NUMTEXT_HEX = 1,
    NUMTEXT_NONE = 2,
};
// Classifies a number text; for a decimal with a "d"/"D" exponent, *dpos is
// its offset in text (else -1). dpos may be NULL.
int number_text_kind(const char *text, int *dpos);
// Builds the double of a text that number_text_kind calls hexadecimal.
void hexnum_to_double(double *out, const char *text);
// 0 integer text; 1 integer followed by other characters; 2 no integer.
int check_int_text(const char *text);
