// One-at-a-time hashing (see the header).
#include "engine/expr/hash1.h"

#include <cstdint>

uint32_t hash1_accumulate(uint32_t h, int, const void *bytes, int len) {
    const unsigned char *b = static_cast<const unsigned char *>(bytes);
    for (int i = 0; i < len; ++i) {
        h += b[i];
        h += h << 10;
        h ^= h >> 6;
    }
    return h;
}

uint32_t hash1_index(uint32_t h, int size) {
    h += h << 3;
    h ^= h >> 11;
    h += h << 15;
    if (size == 0) return h;
    constexpr uint32_t kMax = 4294967295u;
    if (h == kMax) return static_cast<uint32_t>(size - 1);
    return static_cast<uint32_t>(static_cast<double>(h) * size / kMax);
}
