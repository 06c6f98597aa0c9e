// Radix sort of key and observation pairs. See sort_radix.h.
#include "engine/data/sort_radix.h"

#include <cstring>

namespace {

// Digits of 12 bits for large parts (fewer passes), of 10 or 8 where
// counting 4096 buckets would cost more than the pairs themselves. The
// middle width keeps parts of a few thousand pairs from leaving leaves of
// dozens, which insertion sorts slowly.
constexpr int WIDE_BITS = 12;
constexpr int MIDDLE_BITS = 10;
constexpr int NARROW_BITS = 8;
constexpr size_t WIDE_MIN = size_t{1} << 14;
constexpr size_t MIDDLE_MIN = size_t{1} << 11;
// Parts this small are finished by insertion: for random keys the digits
// above leave a few dozen pairs per part.
constexpr size_t INSERTION_MAX = 64;

// While sorting, each pair's double holds its key's bits (sort_radix_key),
// so that the digits are read without converting again each time; the
// leaves turn them back into doubles (-0 comes back as 0, which compares
// the same).
inline uint64_t bits_of(const SortPair &p) {
    uint64_t u;
    std::memcpy(&u, &p.x, sizeof u);
    return u;
}

inline double double_of(uint64_t u) {
    u = (u >> 63) ? u & ~(uint64_t{1} << 63) : ~u;
    double x;
    std::memcpy(&x, &u, sizeof x);
    return x;
}

// Puts the key bits in place and returns the bits in which some key differs
// from the first.
uint64_t to_key_bits(SortPair *a, size_t n) {
    const uint64_t u0 = sort_radix_key(a[0].x);
    uint64_t d = 0;
    for (size_t k = 0; k < n; ++k) {
        const uint64_t u = sort_radix_key(a[k].x);
        d |= u ^ u0;
        std::memcpy(&a[k].x, &u, sizeof u);
    }
    return d;
}

uint64_t differing_bits(const SortPair *a, size_t n) {
    const uint64_t u0 = bits_of(a[0]);
    uint64_t d = 0;
    for (size_t k = 1; k < n; ++k) d |= bits_of(a[k]) ^ u0;
    return d;
}

// Insertion from src into out (which may be src), keys turned back into
// doubles: a pair moves only past larger keys, so equal keys keep their
// order. true when two keys compare equal.
bool insertion_sort(const SortPair *src, SortPair *out, size_t n) {
    uint64_t key[INSERTION_MAX];
    for (size_t k = 0; k < n; ++k) {
        const SortPair p = src[k];
        const uint64_t u = bits_of(p);
        size_t j = k;
        for (; j > 0 && key[j - 1] > u; --j) {
            key[j] = key[j - 1];
            out[j] = out[j - 1];
        }
        key[j] = u;
        out[j] = SortPair{double_of(u), p.obs};
    }
    for (size_t k = 1; k < n; ++k)
        if (key[k] == key[k - 1] && out[k].x == out[k].x) return true;
    return false;
}

// Pairs of one key, put in out as doubles; true when they compare equal
// (NaN never does).
bool equal_keys(const SortPair *src, SortPair *out, size_t n) {
    const double x = double_of(bits_of(src[0]));
    for (size_t k = 0; k < n; ++k) out[k] = SortPair{x, src[k].obs};
    return n > 1 && x == x;
}

}  // namespace

namespace sort_radix_detail {

bool sort_part(SortPair *src, SortPair *other, size_t n, uint64_t diff, bool to_other);

}  // namespace sort_radix_detail

namespace {

using sort_radix_detail::sort_part;

// Spreads the n pairs in src into other by the BITS-wide digit that ends at
// the top bit of diff, then sorts each bucket on its own with the two
// arrays' roles swapped. Scattering keeps the order of pairs within a
// bucket, so equal keys keep theirs.
template <int BITS>
bool spread(SortPair *src, SortPair *other, size_t n, uint64_t diff, bool to_other) {
    constexpr int BUCKETS = 1 << BITS;
    const int shift = sort_radix_shift(diff, BITS);
    uint32_t count[BUCKETS] = {};
    for (size_t k = 0; k < n; ++k) ++count[(bits_of(src[k]) >> shift) & (BUCKETS - 1)];
    uint32_t start[BUCKETS], next[BUCKETS];
    uint32_t at = 0;
    for (int b = 0; b < BUCKETS; ++b) {
        start[b] = next[b] = at;
        at += count[b];
    }
    for (size_t k = 0; k < n; ++k) other[next[(bits_of(src[k]) >> shift) & (BUCKETS - 1)]++] = src[k];
    // Keys in different buckets differ, so only a bucket can hold equal ones.
    bool ties = false;
    for (int b = 0; b < BUCKETS; ++b) {
        const size_t c = count[b];
        SortPair *part = other + start[b], *room = src + start[b];
        if (c <= INSERTION_MAX) {
            if (c) ties |= insertion_sort(part, to_other ? part : room, c);
            continue;
        }
        ties |= sort_part(part, room, c, differing_bits(part, c), !to_other);
    }
    return ties;
}

}  // namespace

namespace sort_radix_detail {

// Sorts the n pairs in src, whose keys share the bits above those in diff.
// The result goes to other when to_other, else back to src. true when two
// keys compare equal.
bool sort_part(SortPair *src, SortPair *other, size_t n, uint64_t diff, bool to_other) {
    if (diff == 0) return equal_keys(src, to_other ? other : src, n);
    if (n >= WIDE_MIN) return spread<WIDE_BITS>(src, other, n, diff, to_other);
    if (n >= MIDDLE_MIN) return spread<MIDDLE_BITS>(src, other, n, diff, to_other);
    return spread<NARROW_BITS>(src, other, n, diff, to_other);
}

bool sort_bucket(SortPair *part, SortPair *room, size_t n) {
    if (n <= INSERTION_MAX) return insertion_sort(part, part, n);
    return sort_part(part, room, n, differing_bits(part, n), false);
}

}  // namespace sort_radix_detail

bool sort_radix_pairs(SortPair *e, SortPair *tmp, size_t n) {
    if (n == 0) return false;
    const uint64_t diff = to_key_bits(e, n);
    if (n <= INSERTION_MAX) return insertion_sort(e, e, n);
    return sort_part(e, tmp, n, diff, false);
}
