// The sort tie-break generator: a multiplicative congruential generator of
// its own (x = 68969 x mod 2^31), separate from the user's random-number
// streams, with which the sorts shuffle equal keys reproducibly. set
// sortseed seeds it; query shows its seed.
//
// Needs: `mem_alloc` (engine/system/memory.h) and the error output of
// engine/interp.
#pragma once
#include <cstdint>

// Seed at start-up.
constexpr int SORTSEED_DEFAULT = 1001;

// Advances the seed; returns lo + trunc(span * x / (2^31 - 2) + 0.5).
int sortseed_next();
// Advances the seed by n steps at once, as n calls of sortseed_next would.
void sortseed_skip(uint64_t n);
// Range of the following draws; the seed is not touched.
void sortseed_range(int lo, int hi);
int sortseed_get();
// 0 is taken as 1001, a negative value as its magnitude.
void sortseed_set(int v);
// set sortseed's word: the part before the first "X" must be a number
// whose nearest integer fits an int. 0, 198 ("invalid sortseed") or 909.
int sortseed_parse(const char *text);
// The seed as "%d" in a block from mem_alloc (the caller frees it with
// std::free); NULL when memory is short.
char *sortseed_text();
