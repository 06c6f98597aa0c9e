// Radix sort of numeric sort keys paired with their observations.
//
// The order is by key (as the doubles compare, -0 with 0), then by position
// in the input: the same order a stable sort by key gives, so a caller that
// feeds pairs in observation order gets ties broken by observation. NaN
// keys go where their bits put them. Keys come back as they went in, except
// that -0 comes back as 0.
//
// Most significant digit first: each part is spread by the highest digit in
// which its keys differ (digits they all share are skipped), until a part is
// small enough to finish by insertion. For random keys that is two passes
// over the data where least significant digit first takes seven.
//
// Needs nothing but the memory it is given.
#pragma once
#include <cstddef>
#include <cstdint>

// A key and its observation.
struct SortPair {
    double x;
    int obs;
};

// The key's bits as an unsigned number ordered as the doubles compare.
inline uint64_t sort_radix_key(double x) {
    if (x == 0) x = 0.0;  // -0 sorts as 0, as the comparisons have it
    uint64_t u;
    __builtin_memcpy(&u, &x, sizeof u);
    return (u >> 63) ? ~u : (u | (uint64_t{1} << 63));
}

// Sorts e[0..n); tmp holds n pairs of working room. The result is in e.
// true when two of the keys compare equal (ties), as neighbours in e.
bool sort_radix_pairs(SortPair *e, SortPair *tmp, size_t n);
