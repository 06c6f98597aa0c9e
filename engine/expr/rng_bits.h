// The binary-digit text of one raw generator output, most significant bit
// first, for the kiss32bits() and mt64bits() built-ins. Exactly 32 (64)
// characters '0'/'1' are written and no NUL: the caller's buffer holds at
// least 33 (65) bytes and the caller places the terminator.
#pragma once
#include <cstdint>

constexpr int RNG_BITS32_LEN = 32;
constexpr int RNG_BITS64_LEN = 64;

void bits32_to_string(uint32_t value, char *dst);
void bits64_to_string(uint64_t value, char *dst);
