// Number helpers shared by the whole engine: text to number with the command
// language's rules (missing values ".", ".a"-".z", the %21x hexadecimal form,
// "d" exponents), checked and saturating 32-bit arithmetic, ln(n!), and
// doubles between the IBM hexadecimal and IEEE forms for the transport format.
//
// Conversions report through their return codes, print nothing, and write
// their result only on success.
//
// Needs: the number-text classification of names.h, the missing values of
// engine/system, the log-gamma function of the numeric functions.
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

// Checked arithmetic; the result is written only when 0 is returned.
// Unsigned forms return 1 on overflow; signed forms 1 on positive and -1 on
// negative overflow.
int mul_checked_u(uint32_t a, uint32_t b, uint32_t *out);
int mul_checked_dir(int32_t a, int32_t b, int32_t *out);
int add_checked_u(uint32_t a, uint32_t b, uint32_t *out);
int add_checked_dir(int32_t a, int32_t b, int32_t *out);

// The first missing code of the long storage type, the value an upward
// saturated sum takes, so that it reads as missing when stored as long.
constexpr int32_t ADD_SATURATED_HIGH = 2147483621;
// a + b, saturating upward at ADD_SATURATED_HIGH and downward at INT32_MIN.
int32_t add_saturating(int32_t a, int32_t b);

// ln(x!) for a non-negative integer x (within a relative 1e-5); else missing.
double lnfactorial(double x);

// Forms of an 8-byte double for double_convert.
enum DoubleForm {
    DFORM_DEFAULT = 0,   // taken as DFORM_IEEE_LE
    DFORM_IBM = 1,              // IBM System/360 hexadecimal
    DFORM_IEEE_BE = 2,          // IEEE big-endian
    DFORM_IEEE_LE = 3,          // IEEE little-endian (this machine)
};
// Converts 8 bytes between the forms. 0; -1 unknown from; -2 unknown to.
int double_convert(const void *in, int from, void *out, int to);
// The two directions on big-endian IEEE bytes.
void ibm_to_ieee(const unsigned char in[8], unsigned char out[8]);
void ieee_to_ibm(const unsigned char in[8], unsigned char out[8]);
