// Rounding, truncation and the double-to-integer helpers of the numeric
// kernels.
//
// `round_to_unit` is the engine's ordinary rounding: halves go up (toward
// plus infinity) in units of y, a zero unit leaves x alone, a missing unit
// gives ".", and a missing x comes back unchanged. The 32-bit helpers round
// the same way and then clamp; a missing (or not-a-number) x falls under the
// upper clamp. None of these print or fail.
//
// Needs: the missing values of engine/system/numeric_limits.h.
#pragma once
#include <cstdint>

double round_to_unit(double x, double y);
// Toward zero; no missing test (the evaluator skips missing arguments).
double trunc_double(double x);
// floor(x), with no missing test.
double floor_double(double x);
// The ceiling, except that a value in (-1, 0) gives +0; no missing test.
double ceil_double(double x);

// floor(x + 0.5), then clamped to [-2147483648, 2147483647].
int32_t round_to_int32(double x);
// floor(x + 0.5); above 2147483620 gives the long "." (2147483621), below
// -2147483647 gives -2147483648 (out of the long range: callers test it).
int32_t round_to_long_code(double x);
// floor(x + 0.5), clamped to [-2147483647, 2147483647].
int32_t round_to_int_clamped(double x);
