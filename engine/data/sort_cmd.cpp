#include "engine/data/sort_cmd.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/data/ds_changes.h"
#include "engine/data/dsa_cells.h"
#include "engine/data/dsa_growth.h"
#include "engine/data/dsa_shrink.h"
#include "engine/data/dsa_store.h"
#include "engine/data/sort_radix.h"
#include "engine/data/sort_scratch.h"
#include "engine/data/strl.h"
#include "engine/data/type_fit.h"
#include "engine/interp/break_poll.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/options.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/scope_guard.h"
#include "engine/interp/var_lookup.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/reference_paths.h"
#include "engine/system/sort_tiebreak.h"
#include "engine/system/temp_files.h"

namespace {

// Observations since the last Break poll.
int poll_count = 0;

constexpr int32_t STABLE_LONG_LIMIT = 2147483620;
constexpr int INDEX_NAME_SIZE = 200;

// Break was seen: the sorts give up between steps.
struct Poll {
    bool stopped = false;
    bool step() {
        break_poll(&poll_count);
        if (out_break) stopped = true;
        return stopped;
    }
};

// One sort key. Numeric keys are read once into a column of doubles indexed
// by observation (the stored missing codes order . < .a < ... < .z above
// every number), so comparisons are plain double compares.
struct Key {
    int var;
    StorageType type;
    std::vector<double> num;  // numeric keys: value of observation i at [i]
};

int cmp_double(double a, double b) { return a < b ? -1 : (a > b ? 1 : 0); }

int cmp_str_cells(const unsigned char *a, const unsigned char *b, int width) {
    for (int k = 0; k < width; ++k) {
        if (a[k] != b[k]) return a[k] < b[k] ? -1 : 1;
        if (a[k] == 0) return 0;
    }
    return 0;
}

void strl_bytes(const DsaStore *s, int v, int i, const unsigned char **data, int32_t *len) {
    Dsablob *ref = nullptr;
    GSO *g = nullptr;
    dsa_get_strl_gso_or_null(&ref, &g, s, v, i);
    if (!g || gso_is_code(g)) {
        *data = nullptr;
        *len = 0;
        return;
    }
    *data = gso_data(g);
    int32_t n = g->storlen;
    if (g->type == GSO_TEXT && n > 0 && (*data)[n - 1] == 0) --n;
    *len = n;
}

int cmp_strl(const DsaStore *s, int v, int a, int b) {
    const unsigned char *pa, *pb;
    int32_t la, lb;
    strl_bytes(s, v, a, &pa, &la);
    strl_bytes(s, v, b, &pb, &lb);
    const int32_t n = la < lb ? la : lb;
    if (n > 0) {
        const int c = std::memcmp(pa, pb, static_cast<size_t>(n));
        if (c) return c < 0 ? -1 : 1;
    }
    return la < lb ? -1 : (la > lb ? 1 : 0);
}

// Compares observations by every key in order; `stable` adds the original
// observation number (the element itself) as the last key.
struct MultiCompare {
    const DsaStore *s;
    const std::vector<Key> *keys;
    bool stable;
    int operator()(int a, int b) const {
        for (const Key &k : *keys) {
            int c;
            if (!k.num.empty()) c = cmp_double(k.num[a], k.num[b]);
            else if (vartype_is_str(k.type))
                c = cmp_str_cells(dsa_cell_ptr(s, k.var, a), dsa_cell_ptr(s, k.var, b), k.type);
            else c = cmp_strl(s, k.var, a, b);
            if (c) return c;
        }
        return stable ? (a < b ? -1 : (a > b ? 1 : 0)) : 0;
    }
};

// The common case, one numeric key: no loop over keys, no dispatch.
struct OneNumCompare {
    const double *x;
    bool stable;
    int operator()(int a, int b) const {
        const double xa = x[a], xb = x[b];
        if (xa < xb) return -1;
        if (xa > xb) return 1;
        return stable ? (a < b ? -1 : (a > b ? 1 : 0)) : 0;
    }
};

// Quicksort of e[a..b] with the pivot at b; runs equal to the pivot are
// gathered and not sorted again. The scheme fixes the order of ties.
template <class T, class Cmp>
void quicksort(T *e, int a, int b, const Cmp &cmp, Poll *poll) {
    for (;;) {
        if (poll && poll->step()) return;
        if (a >= b) return;
        const T pivot = e[b];
        int i = a - 1, j = b, r = 0;
        for (;;) {
            if (poll && poll->step()) return;
            ++i;
            while ((r = cmp(e[i], pivot)) < 0) ++i;
            --j;
            while (j > i && cmp(e[j], pivot) > 0) --j;
            if (i >= j) break;
            std::swap(e[i], e[j]);
        }
        if (r > 0 || i == b) {
            std::swap(e[i], e[b]);
            quicksort(e, a, i - 1, cmp, poll);
            a = i + 1;
            continue;
        }
        int x = i;
        while (x + 1 <= b - 1 && cmp(e[x + 1], e[i]) == 0) ++x;
        if (x + 1 != b) std::swap(e[x + 1], e[b]);
        quicksort(e, x + 2, b, cmp, poll);
        int c = i - 1;
        while (c > a && cmp(e[c], e[i]) == 0) --c;
        b = c;
    }
}

// n transpositions over [lo, hi] drawn from the tie-break generator.
// The draws are made SHUFFLE_AHEAD transpositions early (in the same order)
// so that the elements can be fetched before they are swapped: the swaps are
// the same, memory latency overlaps.
constexpr int SHUFFLE_AHEAD = 32;  // a power of two
template <class T>
void shuffle(T *e, int lo, int hi, int n) {
    sortseed_range(lo, hi);
    if (reference_paths_on()) {
        for (int k = 0; k < n; ++k) {
            const int i = sortseed_next();
            const int j = sortseed_next();
            std::swap(e[i], e[j]);
        }
        return;
    }
    int ring[SHUFFLE_AHEAD][2];
    auto draw = [&](int slot) {
        ring[slot][0] = sortseed_next();
        ring[slot][1] = sortseed_next();
        __builtin_prefetch(&e[ring[slot][0]], 1);
        __builtin_prefetch(&e[ring[slot][1]], 1);
    };
    for (int k = 0; k < n && k < SHUFFLE_AHEAD; ++k) draw(k);
    for (int k = 0; k < n; ++k) {
        const int slot = k & (SHUFFLE_AHEAD - 1);
        const int i = ring[slot][0], j = ring[slot][1];
        if (k + SHUFFLE_AHEAD < n) draw(slot);
        std::swap(e[i], e[j]);
    }
}

// idx[k] names the observation that belongs at k: move the rows along the
// permutation's cycles through the scratch row, each row once. Short rows
// of a fixed size copy without a library call.
template <size_t L>
void permute_fixed(DsaStore *s, int *idx, int first, int last) {
    unsigned char scratch[L];
    for (int a = first; a <= last; ++a) {
        if (idx[a] == a) continue;
        std::memcpy(scratch, dsa_row_ptr(s, static_cast<uint32_t>(a)), L);
        int cur = a;
        for (;;) {
            const int next = idx[cur];
            idx[cur] = cur;
            unsigned char *to = dsa_row_ptr(s, static_cast<uint32_t>(cur));
            if (next == a) {
                std::memcpy(to, scratch, L);
                break;
            }
            std::memcpy(to, dsa_row_ptr(s, static_cast<uint32_t>(next)), L);
            cur = next;
        }
    }
}

// Short rows of the range are first copied out in order, so each row
// written afterwards costs one read from a plain buffer; longer rows, or
// when the buffer cannot be had, move along the cycles.
constexpr size_t GATHER_ROW_MAX = 64;
constexpr size_t GATHER_BYTES_MAX = size_t{1} << 30;

// Where the row that belongs at k comes from: an index vector, or the
// observation numbers of sorted pairs.
struct FromIndex {
    const int *idx;
    int operator()(int k) const { return idx[k]; }
};
struct FromPairs {
    const SortPair *e;
    int operator()(int k) const { return e[k].obs; }
};

// Copies rows first..last out into buf and writes row k from buf's entry
// from(k), walking each segment's rows by stride instead of a lookup per row.
template <size_t L, class From>
void permute_gather(DsaStore *s, const From &from, int first, int last, unsigned char *buf,
                    size_t row_len = L) {
    // A fixed L lets the copies compile to plain moves.
    const size_t len = L ? L : row_len;
    const size_t width = s->width;
    unsigned char *out = buf;
    for (int k = first; k <= last;) {
        const int n = dsa_row_run(s, k, last);
        const unsigned char *row = dsa_row_ptr(s, static_cast<uint32_t>(k));
        for (int m = 0; m < n; ++m, row += width, out += len) std::memcpy(out, row, len);
        k += n;
    }
    // The rows come from all over buf: each is asked for a few rows ahead
    // so that the fetches overlap.
    constexpr int AHEAD = 48;
    for (int k = first; k <= last;) {
        const int n = dsa_row_run(s, k, last);
        unsigned char *row = dsa_row_ptr(s, static_cast<uint32_t>(k));
        for (int m = 0; m < n; ++m, ++k, row += width) {
            if (k + AHEAD <= last)
                __builtin_prefetch(buf + static_cast<size_t>(from(k + AHEAD) - first) * len);
            std::memcpy(row, buf + static_cast<size_t>(from(k) - first) * len, len);
        }
    }
}

// Room for rows first..last when they are short enough to be gathered:
// spare (spare_bytes long, memory the caller no longer needs) when they fit,
// else the sorts' second buffer. nullptr when the rows are moved along
// cycles instead.
unsigned char *gather_room(int first, int last, uint32_t len, unsigned char *spare,
                           size_t spare_bytes) {
    const size_t n = static_cast<size_t>(last - first) + 1;
    if (len > GATHER_ROW_MAX || n * len > GATHER_BYTES_MAX) return nullptr;
    if (spare && spare_bytes >= n * len) return spare;
    return static_cast<unsigned char *>(sort_scratch_get(SORT_SCRATCH_TEMP, n * len));
}

template <class From>
void gather(DsaStore *s, const From &from, int first, int last, uint32_t len,
            unsigned char *room) {
    switch (len) {
    case 8: return permute_gather<8>(s, from, first, last, room);
    case 16: return permute_gather<16>(s, from, first, last, room);
    case 24: return permute_gather<24>(s, from, first, last, room);
    case 32: return permute_gather<32>(s, from, first, last, room);
    default: break;
    }
    permute_gather<0>(s, from, first, last, room, len);
}

bool try_gather(DsaStore *s, int *idx, int first, int last, uint32_t len,
                unsigned char *spare, size_t spare_bytes) {
    unsigned char *room = gather_room(first, last, len, spare, spare_bytes);
    if (!room) return false;
    gather(s, FromIndex{idx}, first, last, len, room);
    return true;
}

void apply_permutation(DsaStore *s, int *idx, int first, int last, unsigned char *spare = nullptr,
                       size_t spare_bytes = 0) {
    const uint32_t len = s->lrec;
    if (first >= last || s->K == 0 || len == 0) return;
    if (try_gather(s, idx, first, last, len, spare, spare_bytes)) {
        for (int k = first; k <= last; ++k) idx[k] = k;
        return;
    }
    switch (len) {
    case 4: return permute_fixed<4>(s, idx, first, last);
    case 8: return permute_fixed<8>(s, idx, first, last);
    case 16: return permute_fixed<16>(s, idx, first, last);
    case 24: return permute_fixed<24>(s, idx, first, last);
    case 32: return permute_fixed<32>(s, idx, first, last);
    default: break;
    }
    unsigned char *scratch = dsa_row_ptr(s, 0);
    for (int a = first; a <= last; ++a) {
        if (idx[a] == a) continue;
        std::memcpy(scratch, dsa_row_ptr(s, static_cast<uint32_t>(a)), len);
        int cur = a;
        for (;;) {
            const int next = idx[cur];
            idx[cur] = cur;
            if (next == a) {
                std::memcpy(dsa_row_ptr(s, static_cast<uint32_t>(cur)), scratch, len);
                break;
            }
            std::memcpy(dsa_row_ptr(s, static_cast<uint32_t>(cur)),
                        dsa_row_ptr(s, static_cast<uint32_t>(next)), len);
            cur = next;
        }
    }
}

void reverse_rows(DsaStore *s, int first, int last, Poll *poll) {
    for (int j = 0; j < (last - first + 1) / 2; ++j) {
        if (poll->step()) return;
        dsa_swap_obs(s, first + j, last - j);
    }
}

// Reads the key columns; false when memory is short.
bool load_keys(DsaStore *s, const int32_t *vars, int nkeys, int first, int last,
               std::vector<Key> *keys) {
    keys->clear();
    keys->reserve(static_cast<size_t>(nkeys));
    for (int k = 0; k < nkeys; ++k) {
        Key key;
        key.var = vars[k];
        key.type = s->typ[key.var - 1];
        if (vartype_is_numeric(key.type)) {
            try {
                key.num.assign(static_cast<size_t>(last) + 1, 0.0);
            } catch (...) {
                return false;
            }
            double *x = key.num.data();
            if (vartype_modernize(key.type) == ST_DOUBLE) {
                for (int i = first; i <= last; ++i)
                    std::memcpy(&x[i], dsa_cell_ptr(s, key.var, i), sizeof(double));
            } else {
                for (int i = first; i <= last; ++i) x[i] = dsa_get_num(s, key.var, i);
            }
        }
        keys->push_back(std::move(key));
    }
    return true;
}

// Scan for order over consecutive observations: 0 not monotone, -1
// ascending (or constant), +1 descending; *differs when any pair differed.
template <class Cmp>
int scan_order(int first, int last, const Cmp &cmp, bool *differs, Poll *poll) {
    int d = 0;
    *differs = false;
    for (int s = first; s < last; ++s) {
        if (poll->step()) return 0;
        const int c = cmp(s, s + 1);
        if (c == 0) continue;
        *differs = true;
        if (d == 0) d = c;
        else if (c != d) return 0;
    }
    return d == 0 ? -1 : d;
}

template <class Cmp>
int sort_with(DsaStore *s, int first, int last, const Cmp &cmp, bool *moved) {
    Poll poll;
    bool differs = false;
    const int order = scan_order(first, last, cmp, &differs, &poll);
    *moved = false;
    if (poll.stopped) return out_break;
    if (differs && s->srt) s->srt[0] = 0;
    if (order == -1) return 0;
    *moved = true;
    if (order == 1) {
        reverse_rows(s, first, last, &poll);
        return poll.stopped ? out_break : 0;
    }
    int *idx = static_cast<int *>(
        sort_scratch_get(SORT_SCRATCH_INDEX, (static_cast<size_t>(last) + 1) * sizeof(int)));
    if (!idx) return error(909);
    for (int k = first; k <= last; ++k) idx[k] = k;
    shuffle(idx, first, last, last - first + 1);
    quicksort(idx, first, last, cmp, &poll);
    if (poll.stopped) return out_break;
    apply_permutation(s, idx, first, last);
    return 0;
}

// One numeric key: the key travels with its observation number, so the
// quicksort reads neighbouring memory instead of jumping through an index.
// The steps on the pairs are those on index entries, so ties end the same.
using KeyObs = SortPair;

struct KeyObsCompare {
    bool stable;
    int operator()(const KeyObs &a, const KeyObs &b) const {
        if (a.x < b.x) return -1;
        if (a.x > b.x) return 1;
        return stable ? (a.obs < b.obs ? -1 : (a.obs > b.obs ? 1 : 0)) : 0;
    }
};

// The tie-break generator advanced as the shuffle of first..last would
// have advanced it.
void skip_shuffle_draws(int first, int last) {
    const size_t n = static_cast<size_t>(last - first + 1);
    sortseed_range(first, last);
    if (reference_paths_on()) {
        for (size_t k = 0; k < 2 * n; ++k) sortseed_next();
    } else {
        sortseed_skip(2 * static_cast<uint64_t>(n));
    }
}

// Whether sorted[first..last] holds two neighbouring keys that compare equal.
bool has_tie(const KeyObs *sorted, int first, int last) {
    for (int k = first; k < last; ++k)
        if (sorted[k].x == sorted[k + 1].x) return true;
    return false;
}

// Sorted pairs with ties, for the shuffle and the quicksort: *ranked gets,
// in observation order, words (rank of the key) << 32 | observation, in
// which equal keys have equal ranks and ranks order as the keys do, so the
// shuffle and the quicksort move half as many bytes and take the same
// steps; or, when that cannot be had (or on the reference paths), *ranked
// is empty and dest[first..last] the pairs in observation order.
void rank_sorted(const KeyObs *sorted, KeyObs *dest, int first, int last, uint64_t **ranked) {
    if (!reference_paths_on())
        *ranked = static_cast<uint64_t *>(sort_scratch_get(
            SORT_SCRATCH_RANKED, (static_cast<size_t>(last) + 1) * sizeof(uint64_t)));
    if (uint64_t *w = *ranked) {
        uint64_t rank = 0;
        bool ordered = true;
        for (int m = first; m <= last && ordered; ++m) {
            // NaN compares equal to every key, which no rank can copy.
            ordered = !std::isnan(sorted[m].x);
            if (m > first && sorted[m].x != sorted[m - 1].x) ++rank;
            w[sorted[m].obs] = rank << 32 | static_cast<uint32_t>(sorted[m].obs);
        }
        if (ordered) return;
        *ranked = nullptr;
    }
    for (int m = first; m <= last; ++m) dest[sorted[m].obs] = sorted[m];
}

// When no two keys are equal, or ties are broken by observation (stable),
// the order is the same whichever way it is found: the pairs are sorted by
// radix and the tie-break generator advances as the shuffle would have
// advanced it. false when keys tie, the generator untouched: then *ranked
// and e are as rank_sorted leaves them.
// row_len: the rows' length, so that the buffer is taken large enough to
// gather the rows afterwards without being mapped again.
bool sort_pairs_without_ties(KeyObs *e, int first, int last, bool stable, uint32_t row_len,
                             uint64_t **ranked) {
    const size_t n = static_cast<size_t>(last - first + 1);
    const size_t entry = row_len <= GATHER_ROW_MAX ? std::max<size_t>(row_len, sizeof(KeyObs))
                                                   : sizeof(KeyObs);
    KeyObs *tmp = static_cast<KeyObs *>(
        sort_scratch_get(SORT_SCRATCH_TEMP, (static_cast<size_t>(last) + 1) * entry));
    if (!tmp) return false;
    // The sort tells whether keys tie, so that the pairs need no look for one.
    if (sort_radix_pairs(e + first, tmp + first, n) && !stable && has_tie(e, first, last)) {
        rank_sorted(e, tmp, first, last, ranked);
        if (!*ranked) std::memcpy(e + first, tmp + first, n * sizeof(KeyObs));
        return false;
    }
    skip_shuffle_draws(first, last);
    return true;
}

// Few distinct keys (heavy ties) are ranked through a small hash table of
// the distinct values, one pass in observation order, instead of sorting
// all pairs to find the ranks.
constexpr size_t FEW_KEYS_MAX = 4096;
constexpr int FEW_KEYS_BITS = 14;  // table of 2^14 slots, at most a quarter full
constexpr size_t FEW_KEYS_TABLE = size_t{1} << FEW_KEYS_BITS;

// Fills w[first..last] as the ranked words of rank_sorted; each(f) calls
// f(key, observation) for first..last in order until f returns false, and
// returns false when stopped. false, w undefined, when keys are NaN, more
// than FEW_KEYS_MAX distinct, or all distinct (no ties).
template <class Each>
bool rank_few_keys(const Each &each, int first, int last, uint64_t *w) {
    struct Slot {
        uint64_t bits;
        int32_t id;
    };
    std::vector<Slot> table(FEW_KEYS_TABLE, Slot{0, -1});
    std::vector<double> value;
    value.reserve(FEW_KEYS_MAX);
    const bool all = each([&](double x, int k) {
        // NaN compares equal to every key, which no rank can copy.
        if (std::isnan(x)) return false;
        if (x == 0) x = 0.0;  // -0 ties with 0
        uint64_t u;
        std::memcpy(&u, &x, sizeof u);
        size_t h = static_cast<size_t>((u * 0x9E3779B97F4A7C15ull) >> (64 - FEW_KEYS_BITS));
        for (;;) {
            Slot &slot = table[h];
            if (slot.id < 0) {
                if (value.size() == FEW_KEYS_MAX) return false;
                slot = Slot{u, static_cast<int32_t>(value.size())};
                value.push_back(x);
                break;
            }
            if (slot.bits == u) break;
            h = (h + 1) & (FEW_KEYS_TABLE - 1);
        }
        w[k] = static_cast<uint64_t>(table[h].id) << 32 | static_cast<uint32_t>(k);
        return true;
    });
    if (!all) return false;
    const size_t distinct = value.size();
    if (distinct == static_cast<size_t>(last - first + 1)) return false;
    std::vector<uint32_t> by_value(distinct), rank(distinct);
    for (size_t d = 0; d < distinct; ++d) by_value[d] = static_cast<uint32_t>(d);
    std::sort(by_value.begin(), by_value.end(),
              [&](uint32_t a, uint32_t b) { return value[a] < value[b]; });
    for (size_t r = 0; r < distinct; ++r) rank[by_value[r]] = static_cast<uint32_t>(r);
    for (int k = first; k <= last; ++k)
        w[k] = static_cast<uint64_t>(rank[w[k] >> 32]) << 32 | (w[k] & 0xFFFFFFFFu);
    return true;
}

// The ties of a one-key sort: shuffle and quicksort of the ranked words
// (or, when ranked is null, of the pairs e in observation order), then the
// rows moved. spare: memory free to hold rows on their way.
void sort_ties(DsaStore *s, int first, int last, KeyObs *e, uint64_t *ranked, bool stable,
               unsigned char *spare, size_t spare_bytes, int *rc_out) {
    Poll poll;
    if (uint64_t *w = ranked) {
        auto by_rank = [](uint64_t a, uint64_t b) {
            return (a >> 32) < (b >> 32) ? -1 : ((a >> 32) > (b >> 32) ? 1 : 0);
        };
        shuffle(w, first, last, last - first + 1);
        quicksort(w, first, last, by_rank, &poll);
    } else {
        const KeyObsCompare cmp{stable};
        shuffle(e, first, last, last - first + 1);
        quicksort(e, first, last, cmp, &poll);
    }
    if (poll.stopped) {
        *rc_out = out_break;
        return;
    }
    int *idx;
    if (ranked) {
        // The words' own memory takes the permutation: int k lies within
        // word k / 2, read before it is overwritten (bytes are copied, so
        // the two views of the memory do not alias).
        auto *bytes = reinterpret_cast<unsigned char *>(ranked);
        for (int k = first; k <= last; ++k) {
            uint64_t word;
            std::memcpy(&word, bytes + static_cast<size_t>(k) * sizeof word, sizeof word);
            const auto obs = static_cast<int32_t>(word & 0xFFFFFFFFu);
            std::memcpy(bytes + static_cast<size_t>(k) * sizeof obs, &obs, sizeof obs);
        }
        idx = reinterpret_cast<int *>(bytes);
    } else {
        // Short rows are gathered by the pairs' observation numbers straight
        // into the radix sort's buffer, which is free again by now.
        const uint32_t len = s->lrec;
        if (s->K == 0 || len == 0) return;
        if (unsigned char *room = gather_room(first, last, len, nullptr, 0)) {
            gather(s, FromPairs{e}, first, last, len, room);
            return;
        }
        idx = static_cast<int *>(
            sort_scratch_get(SORT_SCRATCH_INDEX, (static_cast<size_t>(last) + 1) * sizeof(int)));
        if (!idx) {
            *rc_out = error(909);
            return;
        }
        for (int k = first; k <= last; ++k) idx[k] = e[k].obs;
    }
    apply_permutation(s, idx, first, last, spare, spare_bytes);
}

// Calls f(key, observation) for a double variable's cells first..last in
// order, walking each segment by stride, until f returns false; false when
// stopped.
template <class F>
bool each_double_cell(const DsaStore *s, int var, int first, int last, const F &f) {
    const size_t width = s->width;
    for (int k = first; k <= last;) {
        const int n = dsa_row_run(s, k, last);
        const unsigned char *cell = dsa_cell_ptr(s, var, k);
        for (int m = 0; m < n; ++m, ++k, cell += width) {
            double x;
            std::memcpy(&x, cell, sizeof x);
            if (!f(x, k)) return false;
        }
    }
    return true;
}

// A sample of the keys first..last -- the first keys, and keys spread
// evenly over the range: the bits in which it differs from the first key,
// and whether its keys both rise and fall in observation order (then the
// keys are surely out of order and the rows will move).
struct KeySample {
    uint64_t diff = 0;
    bool unordered = false;
};

KeySample sample_keys(const DsaStore *s, int var, int first, int last) {
    constexpr size_t SAMPLE = 4096;
    const size_t n = static_cast<size_t>(last - first + 1);
    auto key = [&](size_t j) {
        double x;
        std::memcpy(&x, dsa_cell_ptr(s, var, first + static_cast<int>(j)), sizeof x);
        return sort_radix_key(x);
    };
    const uint64_t u0 = key(0);
    uint64_t d = 0;
    bool rises = false, falls = false;
    auto take = [&](uint64_t u, uint64_t prev) {
        d |= u ^ u0;
        rises |= u > prev;
        falls |= u < prev;
    };
    uint64_t prev = u0;
    for (size_t j = 1; j < n && j < SAMPLE; ++j) {
        const uint64_t u = key(j);
        take(u, prev);
        prev = u;
    }
    if (n > SAMPLE) {
        prev = u0;
        for (size_t j = 1; j < SAMPLE; ++j) {
            const uint64_t u = key((n - 1) / (SAMPLE - 1) * j);
            take(u, prev);
            prev = u;
        }
    }
    return KeySample{d, rises && falls};
}

// A double key with short rows, read where it lies: the radix sort's first
// digit spreads the keys from the rows straight into the buffer that then
// holds the rows on their way, so no array of all pairs is filled besides
// it -- fresh memory is what a large sort pays for most on a first touch.
// 1 when memory is short or the rows too long to gather (the caller takes
// the pairs path, which repeats the scan).
int sort_double_rows(DsaStore *s, int first, int last, int var, bool stable, bool *moved,
                     int *rc_out) {
    const uint32_t len = s->lrec;
    const size_t n = static_cast<size_t>(last - first + 1);
    if (len == 0 || len > GATHER_ROW_MAX || n * len > GATHER_BYTES_MAX) return 1;
    *moved = false;
    *rc_out = 0;
    // The scan for order (as on the pairs: equal keys are in order when
    // stable), and the bits in which keys differ for the radix. Once the
    // keys are known to be out of order, the scan also counts the radix
    // sort's first digit -- for the digit that a sample of the keys points
    // to, right unless the sample missed the highest differing bit -- so
    // that the sort need not read all the keys once more to count them.
    Poll poll;
    const KeyObsCompare cmp{stable};
    bool differs = false, decided = false;
    int d = 0;
    uint64_t u0 = 0, diff = 0;
    KeyObs prev{0, 0};
    const KeySample sample = sample_keys(s, var, first, last);
    int guess_shift;
    uint32_t guess_mask;
    sort_radix_first_digit(n, sample.diff, &guess_shift, &guess_mask);
    // The buffer: sorted pairs, then the rows on their way; the permutation
    // behind them. When the keys are surely out of order, its fresh pages
    // are taken while the scan reads the keys.
    const size_t rows_bytes =
        ((static_cast<size_t>(last) + 1) * std::max<size_t>(len, sizeof(KeyObs)) + 7) & ~size_t{7};
    const size_t buf_bytes = rows_bytes + (static_cast<size_t>(last) + 1) * sizeof(int);
    auto settle = on_scope_exit([] { sort_scratch_settle(); });
    if (sample.unordered) {
        if (!sort_scratch_get(SORT_SCRATCH_TEMP, buf_bytes)) return 1;
        sort_scratch_fault_ahead(SORT_SCRATCH_TEMP);
    }
    uint32_t counted[SORT_RADIX_FIRST_BUCKETS] = {};
    int counted_from = last + 1;
    each_double_cell(s, var, first, last, [&](double x, int k) {
        const uint64_t u = sort_radix_key(x);
        if (k == first) u0 = u;
        diff |= u ^ u0;
        if (decided) {
            ++counted[(u >> guess_shift) & guess_mask];
            return true;
        }
        const KeyObs cur{x, k};
        if (k > first) {
            if (poll.step()) return false;
            const int c = cmp(prev, cur);
            if (c != 0) {
                differs = true;
                if (d == 0) {
                    d = c;
                } else if (c != d) {
                    d = 0;
                    decided = true;
                    counted_from = k + 1;
                }
            }
        }
        prev = cur;
        return true;
    });
    if (poll.stopped) {
        *rc_out = out_break;
        return 0;
    }
    const bool monotone = !decided && (d != 0 || !differs);
    if (differs && s->srt) s->srt[0] = 0;
    if (monotone && d != 1) return 0;  // ascending or constant
    *moved = true;
    if (monotone) {
        reverse_rows(s, first, last, &poll);
        *rc_out = poll.stopped ? out_break : 0;
        return 0;
    }
    auto *buf = static_cast<unsigned char *>(sort_scratch_get(SORT_SCRATCH_TEMP, buf_bytes));
    if (!buf) return 1;
    sort_scratch_fault_ahead(SORT_SCRATCH_TEMP);
    if (!stable) {
        auto *w = static_cast<uint64_t *>(sort_scratch_get(
            SORT_SCRATCH_RANKED, (static_cast<size_t>(last) + 1) * sizeof(uint64_t)));
        auto each = [&](const auto &f) { return each_double_cell(s, var, first, last, f); };
        if (w && rank_few_keys(each, first, last, w)) {
            sort_ties(s, first, last, nullptr, w, stable, nullptr, 0, rc_out);
            return 0;
        }
    }
    auto *sorted = reinterpret_cast<KeyObs *>(buf);
    auto walk = [&](const auto &f) {
        each_double_cell(s, var, first, last, [&](double x, int k) {
            f(x, k);
            return true;
        });
    };
    auto room = [](size_t m) {
        return static_cast<KeyObs *>(sort_scratch_get(SORT_SCRATCH_PAIRS, m * sizeof(KeyObs)));
    };
    // The permutation is taken from each part as soon as it is sorted, while
    // its pairs are still in the cache.
    int *idx = reinterpret_cast<int *>(buf + rows_bytes);
    auto done = [&](size_t at, size_t m) {
        const KeyObs *part = sorted + first + at;
        int *to = idx + first + at;
        for (size_t j = 0; j < m; ++j) to[j] = part[j].obs;
    };
    int shift;
    uint32_t mask;
    sort_radix_first_digit(n, diff, &shift, &mask);
    const bool counts_hold = shift == guess_shift && mask == guess_mask;
    if (counts_hold && counted_from > first)
        each_double_cell(s, var, first, counted_from - 1, [&](double x, int) {
            ++counted[(sort_radix_key(x) >> shift) & mask];
            return true;
        });
    const SortRadixResult r = sort_radix_walk(walk, n, diff, counts_hold ? counted : nullptr,
                                              sorted + first, room, done);
    if (r == SORT_RADIX_NO_MEMORY) return 1;
    if (r == SORT_RADIX_TIES && !stable && has_tie(sorted, first, last)) {
        KeyObs *e = room(static_cast<size_t>(last) + 1);
        if (!e) {
            *rc_out = error(909);
            return 0;
        }
        uint64_t *ranked = nullptr;
        rank_sorted(sorted, e, first, last, &ranked);
        sort_ties(s, first, last, e, ranked, stable, buf, rows_bytes, rc_out);
        return 0;
    }
    skip_shuffle_draws(first, last);
    gather(s, FromIndex{idx}, first, last, len, buf);
    return 0;
}

// Reads the key straight into the pairs (no separate key column); the scan
// for order runs over the pairs while they are still in observation order.
// 1 when the pairs could not be allocated (the caller takes the index path).
int sort_one_numeric(DsaStore *s, int first, int last, int var, bool stable, bool *moved,
                     int *rc_out) {
    if (vartype_modernize(s->typ[var - 1]) == ST_DOUBLE && !reference_paths_on() &&
        sort_double_rows(s, first, last, var, stable, moved, rc_out) == 0)
        return 0;
    KeyObs *e = static_cast<KeyObs *>(
        sort_scratch_get(SORT_SCRATCH_PAIRS, (static_cast<size_t>(last) + 1) * sizeof(KeyObs)));
    if (!e) return 1;
    *moved = false;
    *rc_out = 0;
    if (vartype_modernize(s->typ[var - 1]) == ST_DOUBLE) {
        const size_t width = s->width;
        for (int k = first; k <= last;) {
            const int n = dsa_row_run(s, k, last);
            const unsigned char *cell = dsa_cell_ptr(s, var, k);
            for (int m = 0; m < n; ++m, ++k, cell += width) {
                std::memcpy(&e[k].x, cell, sizeof(double));
                e[k].obs = k;
            }
        }
    } else {
        for (int k = first; k <= last; ++k) e[k] = KeyObs{dsa_get_num(s, var, k), k};
    }
    Poll poll;
    bool differs = false;
    const KeyObsCompare cmp{stable};
    int d = 0;
    for (int k = first; k < last; ++k) {
        if (poll.step()) break;
        const int c = cmp(e[k], e[k + 1]);
        if (c == 0) continue;
        differs = true;
        if (d == 0) {
            d = c;
        } else if (c != d) {
            d = 0;
            break;
        }
    }
    if (poll.stopped) {
        *rc_out = out_break;
        return 0;
    }
    const bool monotone = d != 0 || !differs;
    if (differs && s->srt) s->srt[0] = 0;
    if (monotone && d != 1) return 0;  // ascending or constant
    *moved = true;
    if (monotone) {
        reverse_rows(s, first, last, &poll);
        *rc_out = poll.stopped ? out_break : 0;
        return 0;
    }
    uint64_t *ranked = nullptr;
    if (!stable && !reference_paths_on()) {
        auto *w = static_cast<uint64_t *>(sort_scratch_get(
            SORT_SCRATCH_RANKED, (static_cast<size_t>(last) + 1) * sizeof(uint64_t)));
        auto each = [&](const auto &f) {
            for (int k = first; k <= last; ++k)
                if (!f(e[k].x, k)) return false;
            return true;
        };
        if (w && rank_few_keys(each, first, last, w)) ranked = w;
    }
    // The pairs' memory, already in place, holds the rows on their way.
    auto *spare = reinterpret_cast<unsigned char *>(e);
    const size_t spare_bytes = (static_cast<size_t>(last) + 1) * sizeof(KeyObs);
    if (ranked || !sort_pairs_without_ties(e, first, last, stable, s->lrec, &ranked)) {
        sort_ties(s, first, last, e, ranked, stable, spare, spare_bytes, rc_out);
        return 0;
    }
    // Short rows are gathered by the pairs' observation numbers straight
    // into the radix sort's buffer, which is free again by now.
    const uint32_t len = s->lrec;
    if (s->K == 0 || len == 0) return 0;
    if (unsigned char *room = gather_room(first, last, len, nullptr, 0)) {
        gather(s, FromPairs{e}, first, last, len, room);
        return 0;
    }
    int *idx = static_cast<int *>(
        sort_scratch_get(SORT_SCRATCH_INDEX, (static_cast<size_t>(last) + 1) * sizeof(int)));
    if (!idx) {
        *rc_out = error(909);
        return 0;
    }
    for (int k = first; k <= last; ++k) idx[k] = e[k].obs;
    apply_permutation(s, idx, first, last, spare, spare_bytes);
    return 0;
}

void set_sort_list(DsaStore *s, const int32_t *vars, int n) {
    const uint32_t need = static_cast<uint32_t>(n) + 1;
    if (s->srt_alloc < need && dsa_resize_srt(s, static_cast<int>(need - s->srt_alloc)) != 0)
        return;
    if (!s->srt) return;
    for (int k = 0; k < n; ++k) s->srt[k] = static_cast<int16_t>(vars[k]);
    s->srt[n] = 0;
    cur_tables.srt = s->srt;
}

int sort_range_stable(bool stable) {
    DsaStore *s = dsa_current;
    ParseRecord *rec = &cmd_parse;
    const int first = rec->in_first, last = rec->in_last;
    if (!s || rec->nvars < 1 || first > last) return 0;
    if (first == last) {
        if (first == 1 && last == dsa_N(s)) set_sort_list(s, rec->vl_vr, rec->nvars);
        return 0;
    }
    bool moved = false;
    int rc = 0;
    const bool one_numeric = rec->nvars == 1 && vartype_is_numeric(s->typ[rec->vl_vr[0] - 1]);
    if (!one_numeric || sort_one_numeric(s, first, last, rec->vl_vr[0], stable != 0, &moved, &rc)) {
        std::vector<Key> keys;
        if (!load_keys(s, rec->vl_vr, rec->nvars, first, last, &keys)) return error(909);
        if (keys.size() == 1 && !keys[0].num.empty())
            rc = sort_with(s, first, last, OneNumCompare{keys[0].num.data(), stable}, &moved);
        else
            rc = sort_with(s, first, last, MultiCompare{s, &keys, stable}, &moved);
    }
    if (rc) return rc;
    if (first == 1 && last == dsa_N(s)) set_sort_list(s, rec->vl_vr, rec->nvars);
    return 0;
}

}  // namespace

int sort_range(int stable, int /*kernel*/) {
    // Every kernel reaches the same order (the shuffle and quicksort steps
    // are the same whatever they move); the index vector moves rows once.
    return sort_range_stable(stable != 0);
}

int sort_keys_entry(int stable, int kernel) {
    ParseRecord *rec = &cmd_parse;
    if (rec->in_first == rec->in_last) stable = 0;
    if (stable && rec->nvars + 1 >= rec->vl_capacity) return error(103);
    const int rc = sort_range(stable, kernel);
    if (rc == 0) ++ds_sort_count;
    return rc;
}

int sort_cmd(int /*mode*/) {
    ParseRecord *rec = &cmd_parse;
    parse_record_reset_specs(rec);
    rec->varlist_spec = CLAUSE_REQUIRED;
    rec->vl_existing = 1;
    rec->in_spec = CLAUSE_OPTIONAL;
    rec->if_spec = CLAUSE_NOT_ALLOWED;
    rec->options_spec = CLAUSE_OPTIONAL;
    rec->by_spec = CLAUSE_NOT_ALLOWED;
    if (int rc = parse_std_syntax(&cmd_tok, rec)) return rc;
    const int stable = opt_switch(&cmd_tok, rec, "stable", 5, 0);
    char index_name[INDEX_NAME_SIZE];
    opt_words(&cmd_tok, rec, "index", 5, index_name, sizeof index_name, 1);
    int kernel = SORT_KERNEL_AUTO;
    if (opt_switch(&cmd_tok, rec, "_ivec", 5, 0)) kernel = SORT_KERNEL_IVEC;
    else if (opt_switch(&cmd_tok, rec, "_ivar", 5, 0)) kernel = SORT_KERNEL_IVAR;
    else if (opt_switch(&cmd_tok, rec, "_swap", 5, 0)) kernel = SORT_KERNEL_SWAP;
    if (index_name[0] && (rec->has_in || stable)) return error(198);
    if (int rc = opt_check_leftover(&cmd_tok, rec)) return rc;
    if (index_name[0]) return sort_by_order_index(index_name, true);
    return sort_keys_entry(stable, kernel);
}

int order_index_create(char *name_out) {
    DsaStore *s = dsa_current;
    tempname_next(name_out);
    const int N = dsa_N(s);
    const bool wide = N > STABLE_LONG_LIMIT;
    if (int rc = var_add(name_out, wide ? ST_DOUBLE : ST_LONG)) return rc;
    const int v = cur_K;
    for (int i = 1; i <= N; ++i) {
        if (wide) dsa_set_num(s, v, i, i);
        else dsa_set_i32(s, v, i, i);
    }
    return 0;
}

int sort_by_order_index(const char *name, bool keep_break) {
    DsaStore *s = dsa_current;
    const int saved_break = keep_break ? -1 : set_break_enabled(0);
    auto restore = on_scope_exit([saved_break] {
        if (saved_break >= 0) set_break_enabled(saved_break);
    });
    const int v = var_find(name);
    if (v <= 0 || v > cur_K) return err_variable_not_found(name);
    const int N = dsa_N(s);
    // Positions named by the index, checked to be a permutation of 1..N.
    std::unique_ptr<int[]> idx(new (std::nothrow) int[static_cast<size_t>(N) + 1]);
    std::unique_ptr<int[]> where(new (std::nothrow) int[static_cast<size_t>(N) + 1]);
    if (!idx || !where) return error(909);
    for (int i = 0; i <= N; ++i) where[i] = 0;
    bool identity = true, valid = true;
    for (int i = 1; i <= N; ++i) {
        const double c = dsa_get_num(s, v, i);
        if (!(c >= 1 && c <= N) || where[static_cast<int>(c)] != 0) {
            valid = false;
            break;
        }
        where[static_cast<int>(c)] = i;
        if (static_cast<int>(c) != i) identity = false;
    }
    if (valid) {
        if (!identity) {
            for (int k = 1; k <= N; ++k) idx[k] = where[k];
            apply_permutation(s, idx.get(), 1, N);
            if (s->srt) s->srt[0] = 0;
        }
        return 0;
    }
    // Not a permutation: sort by the index's values.
    ParseRecord *rec = &cmd_parse;
    rec->vl_vr[0] = v;
    rec->nvars = 1;
    rec->in_first = 1;
    rec->in_last = N;
    return sort_range(0, SORT_KERNEL_AUTO);
}

int obs_sort_by_var(ParseRecord * /*pr*/, int var, int idxvar, int first, int last) {
    DsaStore *s = dsa_current;
    if ((s->srt && s->srt[0] == var) || first >= last) return 0;
    const int keys[2] = {var, 0};
    return obs_sort_by_keys(keys, idxvar, first, last, false);
}

int obs_sort_by_keys(const int *keys, int idxvar, int first, int last, bool check_sorted) {
    DsaStore *s = dsa_current;
    int nkeys = 0;
    while (keys[nkeys]) ++nkeys;
    if (check_sorted && s->srt) {
        bool same = true;
        for (int k = 0; k < nkeys && same; ++k)
            if (s->srt[k] != keys[k]) same = false;
        if (same) return 0;
    }
    if (first >= last) return 0;
    const int N = dsa_N(s);
    std::vector<int32_t> vars(keys, keys + nkeys);
    std::vector<Key> kv;
    if (!load_keys(s, vars.data(), nkeys, 1, N, &kv)) return error(909);
    MultiCompare cmp{s, &kv, false};
    std::vector<int> e(static_cast<size_t>(last) + 1);
    for (int p = first; p <= last; ++p) e[p] = dsa_get_i32(s, idxvar, p);
    Poll poll;
    int h = 0;
    bool mono = true;
    for (int p = first; p < last; ++p) {
        if (poll.step()) return out_break;
        const int c = cmp(e[p], e[p + 1]);
        if (c == 0) continue;
        if (h == 0) h = c;
        else if (c != h) {
            mono = false;
            break;
        }
    }
    if (mono) {
        if (h == 1)
            for (int p = first, q = last; p < q; ++p, --q) std::swap(e[p], e[q]);
    } else {
        shuffle(e.data(), first, last, (last - first) / 2);
        quicksort(e.data(), first, last, cmp, &poll);
        if (poll.stopped) return out_break;
    }
    for (int p = first; p <= last; ++p) dsa_set_i32(s, idxvar, p, e[p]);
    return 0;
}

void int_sort(int *v, int n) {
    if (n < 2) return;
    int p = 1;
    while (p < n && v[p] == v[0]) ++p;
    if (p == n) return;
    const bool up = v[p] > v[0];
    bool mono = true;
    for (int k = p; k < n; ++k)
        if (up ? v[k] < v[k - 1] : v[k] > v[k - 1]) {
            mono = false;
            break;
        }
    if (mono) {
        if (!up)
            for (int a = 0, b = n - 1; a < b; ++a, --b) std::swap(v[a], v[b]);
        return;
    }
    shuffle(v, 0, n - 1, n);
    auto cmp = [](int a, int b) { return a < b ? -1 : (a > b ? 1 : 0); };
    quicksort(v, 0, n - 1, cmp, static_cast<Poll *>(nullptr));
}

int int_sort_unique(int *v, int n) {
    if (n <= 0) return 0;
    int_sort(v, n);
    int m = 1;
    for (int k = 1; k < n; ++k)
        if (v[k] != v[m - 1]) v[m++] = v[k];
    return m;
}
