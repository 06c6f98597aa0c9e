#include "engine/expr/rng_bits.h"

namespace {

template <class U>
void bits_to_string(U value, int len, char *dst) {
    for (int i = 0; i < len; ++i) dst[len - 1 - i] = ((value >> i) & 1u) ? '1' : '0';
}

}  // namespace

void bits32_to_string(uint32_t value, char *dst) { bits_to_string(value, RNG_BITS32_LEN, dst); }
void bits64_to_string(uint64_t value, char *dst) { bits_to_string(value, RNG_BITS64_LEN, dst); }
