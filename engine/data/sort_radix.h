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

namespace sort_radix_detail {
// Sorts part[0..n), keys as bits, into doubles in place; room holds n pairs.
bool sort_bucket(SortPair *part, SortPair *room, size_t n);
}  // namespace sort_radix_detail

// The same order as sort_radix_pairs, for keys read where they lie instead
// of from pairs: the first digit spreads them straight into out, so the
// sort needs no second array of all n pairs, only room for its largest
// part. walk(f) calls f(key, observation) for the n keys in order; diff is
// the bits in which some key's sort_radix_key differs from the first's.
// room(m) gives m pairs of working memory or nullptr. done(at, m) is told
// each part out[at..at+m) as soon as it is in its final order, while it is
// still in the cache. counted, when not null, holds the counts of the first
// digit (sort_radix_first_digit), which then need no walk of their own.
enum SortRadixResult { SORT_RADIX_DISTINCT, SORT_RADIX_TIES, SORT_RADIX_NO_MEMORY };
constexpr int SORT_RADIX_FIRST_BUCKETS = 1 << 12;

// Where the bits-wide digit that ends at diff's top bit starts (0 when
// diff has no bit that high, or none at all).
inline int sort_radix_shift(uint64_t diff, int bits) {
    const int hi = diff ? 63 - __builtin_clzll(diff) : 0;
    return hi >= bits - 1 ? hi - (bits - 1) : 0;
}

// The first digit of n keys that differ in diff: (sort_radix_key(x) >>
// *shift) & *mask, at most SORT_RADIX_FIRST_BUCKETS values.
inline void sort_radix_first_digit(size_t n, uint64_t diff, int *shift, uint32_t *mask) {
    const int bits = n >= (size_t{1} << 14) ? 12 : 8;
    *mask = (uint32_t{1} << bits) - 1;
    *shift = sort_radix_shift(diff, bits);
}

template <class Walk, class Room, class Done>
SortRadixResult sort_radix_walk(const Walk &walk, size_t n, uint64_t diff, const uint32_t *counted,
                                SortPair *out, const Room &room, const Done &done) {
    if (n == 0) return SORT_RADIX_DISTINCT;
    int shift;
    uint32_t mask;
    sort_radix_first_digit(n, diff, &shift, &mask);
    uint32_t count[SORT_RADIX_FIRST_BUCKETS] = {};
    if (counted)
        __builtin_memcpy(count, counted, (mask + 1) * sizeof *count);
    else
        walk([&](double x, int) { ++count[(sort_radix_key(x) >> shift) & mask]; });
    uint32_t next[SORT_RADIX_FIRST_BUCKETS];
    uint32_t at = 0, largest = 0;
    for (uint32_t b = 0; b <= mask; ++b) {
        next[b] = at;
        at += count[b];
        if (count[b] > largest) largest = count[b];
    }
    walk([&](double x, int obs) {
        const uint64_t u = sort_radix_key(x);
        SortPair &p = out[next[(u >> shift) & mask]++];
        __builtin_memcpy(&p.x, &u, sizeof u);
        p.obs = obs;
    });
    SortPair *spare = room(static_cast<size_t>(largest));
    if (!spare) return SORT_RADIX_NO_MEMORY;
    // Keys in different parts differ, so only a part can hold equal ones.
    bool ties = false;
    size_t start = 0;
    for (uint32_t b = 0; b <= mask; ++b) {
        if (count[b]) {
            ties |= sort_radix_detail::sort_bucket(out + start, spare, count[b]);
            done(start, static_cast<size_t>(count[b]));
        }
        start += count[b];
    }
    return ties ? SORT_RADIX_TIES : SORT_RADIX_DISTINCT;
}

template <class Walk, class Room>
SortRadixResult sort_radix_walk(const Walk &walk, size_t n, uint64_t diff, SortPair *out,
                                const Room &room) {
    return sort_radix_walk(walk, n, diff, nullptr, out, room, [](size_t, size_t) {});
}
