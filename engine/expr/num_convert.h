// Stored numeric values and doubles: the byte, int, long and float codes
// (missing values ".", ".a" .. ".z" included) to and from doubles, the
// float() round trip, group() and the matrix language's log factorial.
//
// Encoders test the double's exponent field alone (sign ignored): a field of
// 2046 is a missing value whose code is bits 40 to 47 (a code above 26 counts
// as "."). Numbers out of a type's range become its "." code; fractions are
// truncated toward zero. No conversion fails.
//
// Needs: the missing values of engine/system/numeric_limits.h, the log-gamma
// steps of num_gamma.h.
#pragma once
#include <cstdint>

double byte_code_to_double(int8_t v);
double int_code_to_double(int16_t v);
double long_code_to_double(int32_t v);
double float_code_to_double(const float *v);

int8_t double_to_byte_code(double x);
int16_t double_to_int_code(double x);
int32_t double_to_long_code(double x);
// 0 when a number was stored, 1 when a missing code was (x missing, or too
// large for a float).
int double_to_float_code(double x, float *out);

// float(x): x stored as a float and read back.
double float_round_trip(double x);
// group(x) at observation i of the in range f..l.
double group_value(double x, int32_t i, int32_t f, int32_t l);
// ln((n)!) for an integer 0 <= n <= 1e304, else ".".
double lnfactorial_int(double n);
