// The one-at-a-time hash of byte strings: accumulate bytes into h, then the
// final mix mapped onto a table of size buckets.
//
// Needs: nothing.
#pragma once
#include <cstdint>

// Mode 2 takes the bytes as stored (the only mode the engine uses).
constexpr int HASH1_BYTES_AS_STORED = 2;

uint32_t hash1_accumulate(uint32_t h, int mode, const void *bytes, int len);
// trunc(mix(h) * size / 4294967295), size - 1 for the largest h; size 0
// gives the mixed value itself.
uint32_t hash1_index(uint32_t h, int size);
