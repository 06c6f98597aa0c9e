// Checked and saturating 32-bit integer arithmetic, for counts and sizes
// that must not wrap.
#pragma once
#include <cstdint>

#include "engine/system/numeric_limits.h"

// Checked arithmetic; the result is written only when 0 is returned.
// Unsigned forms return 1 on overflow; signed forms 1 on positive and -1 on
// negative overflow.
int mul_checked_u(uint32_t a, uint32_t b, uint32_t *out);
int mul_checked_dir(int32_t a, int32_t b, int32_t *out);
int add_checked_u(uint32_t a, uint32_t b, uint32_t *out);
int add_checked_dir(int32_t a, int32_t b, int32_t *out);

// The first missing code of the long storage type, the value an upward
// saturated sum takes, so that it reads as missing when stored as long.
constexpr int32_t ADD_SATURATED_HIGH = MissingValue::LONG_DOT;
// a + b, saturating upward at ADD_SATURATED_HIGH and downward at INT32_MIN.
int32_t add_saturating(int32_t a, int32_t b);
