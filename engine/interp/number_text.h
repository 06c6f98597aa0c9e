// Text to number with the command language's rules: missing values ".",
// ".a"-".z", the %21x hexadecimal form, "d" exponents, and the integer
// grammars of the parsers.
//
// Conversions report through their return codes, print nothing, and write
// their result only on success.
//
// Needs: the number-text classification of names.h, the missing values of
// engine/system.
#pragma once
#include <cstdint>

// Optional blanks, optional sign, digits only (converted like atoi, values
// beyond the int range saturate). 0 ok; 1 digits followed by other
// characters; 2 no digit.
int text_to_int(const char *text, int *out);
// The same for the engine's 32-bit long.
int text_to_long(const char *text, int32_t *out);

// A numeric literal or the hexadecimal display form; with allow_missing also
// "." and ".a" to ".z". 0 ok; 1 invalid.
int text_to_double(const char *text, double *out, bool allow_missing);

// A numeric literal (no missing) within the int range, truncated toward
// zero. 0 ok; 1 not a number; 2 out of range.
int text_to_int_trunc(const char *text, int *out);

// x truncated toward zero: 0; or 1 with out clamped to the int range.
int double_to_int_sat(double x, int *out);

// Blanks, optional sign, digits, trailing blanks; at most 10 significant
// digits, no overflow. 0 ok; 1 otherwise.
int text_to_int_strict(const char *text, int *out);
// As text_to_int_strict without a sign, for an unsigned 32-bit value.
int text_to_uint_strict(const char *text, uint32_t *out);
// text_to_int_strict within -2147483647..2147483620 (the non-missing longs).
int text_to_int_nonmissing(const char *text, int *out);
