// Where a store's rows are kept. See dsa_rows.h.
#include "engine/data/dsa_rows.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <sys/mman.h>

#include "engine/data/dsa_memory.h"

namespace {

// Blocks are mappings of their own, so that a block grows or shrinks by
// remapping its pages rather than copying them. The rows are written as soon
// as a block grows, so its new pages are taken at once: one call instead of
// a fault per page.
constexpr uint64_t PAGE = 4096;
#ifdef MADV_POPULATE_WRITE
constexpr int POPULATE_ADVICE = MADV_POPULATE_WRITE;
#else
constexpr int POPULATE_ADVICE = 23;   // Linux 5.14; older kernels refuse it, harmlessly
#endif

// Room a new block starts with beyond the rows asked for, so that one
// observation at a time does not remap per observation: this many rows, or
// fewer when they would pass FIRST_BLOCK_BYTES.
constexpr uint32_t FIRST_BLOCK_ROWS = 64;
constexpr uint32_t FIRST_BLOCK_BYTES = 1u << 20;

size_t map_len(uint64_t bytes) {
    return static_cast<size_t>(std::max<uint64_t>((bytes + PAGE - 1) / PAGE * PAGE, PAGE));
}

uint32_t block_rows(const DsaStore *s, uint32_t k) {
    return k + 1 < s->seg_used ? s->n_per_S : s->row_cap - k * s->n_per_S;
}

// Rows of block k that hold observations (the others need no move).
uint32_t rows_in_use(const DsaStore *s, uint32_t k) {
    const uint64_t first = static_cast<uint64_t>(k) * s->n_per_S;
    if (s->No <= first) return 0;
    return static_cast<uint32_t>(std::min<uint64_t>(s->No - first, block_rows(s, k)));
}

// Block k holds at least bytes; false when the larger block is refused (the
// old one stays as it was).
bool block_reserve(DsaStore *s, uint32_t k, uint64_t bytes) {
    if (bytes <= s->seg_bytes[k]) return true;
    if (bytes > SIZE_MAX / 2) return false;
    const size_t a = s->seg_bytes[k], b = map_len(bytes);
    void *q = mremap(s->seg[k], a, b, MREMAP_MAYMOVE);
    if (q == MAP_FAILED) return false;
    madvise(static_cast<unsigned char *>(q) + a, b - a, POPULATE_ADVICE);
    s->seg[k] = static_cast<unsigned char *>(q);
    s->seg_bytes[k] = b;
    return true;
}

// Block k gives back its pages past bytes (a refusal keeps them).
void block_release(DsaStore *s, uint32_t k, uint64_t bytes) {
    const size_t b = map_len(bytes);
    if (b >= s->seg_bytes[k]) return;
    void *q = mremap(s->seg[k], s->seg_bytes[k], b, 0);
    if (q == MAP_FAILED) return;
    s->seg[k] = static_cast<unsigned char *>(q);
    s->seg_bytes[k] = b;
}

// The next stride for rows of need bytes: exact while there are no rows to
// move (a file read straight into the rows then finds no padding), else
// doubled so that K added variables move the rows O(log K) times.
uint32_t next_stride(const DsaStore *s, uint32_t need) {
    if (need < 1) need = 1;
    if (s->No == 0) return need;
    uint64_t w = std::max<uint64_t>({need, 2ull * s->width, 16});
    w = (w + 7) / 8 * 8;
    return static_cast<uint32_t>(std::min<uint64_t>(w, 0xFFFFFFFFu / 2));
}

// Rows of block p from stride a to stride b, in place: wider rows are moved
// from the last down so that none is overwritten before it moves, narrower
// ones from the first up.
void restride(unsigned char *p, uint32_t rows, uint32_t a, uint32_t b, uint32_t len) {
    if (len == 0 || rows < 2) return;
    if (b > a) {
        for (uint32_t m = rows - 1; m >= 1; --m)
            std::memmove(p + static_cast<size_t>(m) * b, p + static_cast<size_t>(m) * a, len);
    } else {
        for (uint32_t m = 1; m < rows; ++m)
            std::memmove(p + static_cast<size_t>(m) * b, p + static_cast<size_t>(m) * a, len);
    }
}

int refuse(DsaStore *s, uint64_t bytes) {
    if (s->noisy) dsa_nomem_paragraph(s, static_cast<uint32_t>(std::min<uint64_t>(bytes, 0xFFFFFFFFu)));
    return 909;
}

int widen(DsaStore *s, uint32_t b) {
    const uint32_t a = s->width;
    for (uint32_t k = 0; k < s->seg_used; ++k) {
        const uint64_t bytes = uint64_t{block_rows(s, k)} * b;
        if (!block_reserve(s, k, bytes)) {
            // The blocks already widened go back to stride a in place.
            for (uint32_t j = 0; j < k; ++j) restride(s->seg[j], rows_in_use(s, j), b, a, s->lrec);
            return refuse(s, bytes);
        }
        restride(s->seg[k], rows_in_use(s, k), a, b, s->lrec);
    }
    s->width = b;
    return 0;
}

// Narrower rows, and the pages past them given back.
void narrow(DsaStore *s, uint32_t b) {
    for (uint32_t k = 0; k < s->seg_used; ++k) {
        restride(s->seg[k], rows_in_use(s, k), s->width, b, s->lrec);
        block_release(s, k, uint64_t{block_rows(s, k)} * b);
    }
    s->width = b;
}

int add_rows(DsaStore *s, uint32_t rows) {
    while (s->row_cap < rows) {
        const uint32_t last = s->seg_used ? s->seg_used - 1 : 0;
        const uint32_t held = s->seg_used ? block_rows(s, last) : s->n_per_S;
        if (held < s->n_per_S) {
            const uint64_t want = std::min<uint64_t>(
                s->n_per_S, std::max<uint64_t>(rows - static_cast<uint64_t>(last) * s->n_per_S, 2ull * held));
            if (!block_reserve(s, last, want * s->width)) return refuse(s, want * s->width);
            s->row_cap += static_cast<uint32_t>(want) - held;
            continue;
        }
        if (s->seg_used == s->seg_slots) {
            const uint32_t slots = std::max<uint32_t>(16, s->seg_slots * 2);
            void *t = std::realloc(s->seg, slots * sizeof(unsigned char *));
            if (t) s->seg = static_cast<unsigned char **>(t);
            void *u = t ? std::realloc(s->seg_bytes, slots * sizeof(size_t)) : nullptr;
            if (!u) return refuse(s, slots * sizeof(size_t));
            s->seg_bytes = static_cast<size_t *>(u);
            s->seg_slots = slots;
        }
        const uint32_t first = std::clamp<uint32_t>(FIRST_BLOCK_BYTES / s->width, 1, FIRST_BLOCK_ROWS);
        const uint32_t want = std::min(s->n_per_S, std::max(rows - s->row_cap, first));
        const uint64_t bytes = uint64_t{want} * s->width;
        void *p = bytes <= SIZE_MAX / 2 ? mmap(nullptr, map_len(bytes), PROT_READ | PROT_WRITE,
                                               MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0)
                                        : MAP_FAILED;
        if (p == MAP_FAILED) return refuse(s, bytes);
        s->seg[s->seg_used] = static_cast<unsigned char *>(p);
        s->seg_bytes[s->seg_used++] = map_len(bytes);
        s->row_cap += want;
    }
    return 0;
}

}  // namespace

int dsa_rows_fit(DsaStore *s, uint32_t lrec, uint32_t rows) {
    if (lrec > s->width) {
        if (int rc = widen(s, next_stride(s, lrec))) return rc;
    }
    // Row 0 is written even before a store has observations.
    return add_rows(s, std::max<uint32_t>(rows, 1));
}

void dsa_rows_trim(DsaStore *s) {
    const uint32_t lrec = std::max<uint32_t>(s->lrec, 1);
    // Without rows the stride changes by itself; the blocks keep their pages
    // for the next rows until the store gives memory back.
    if (s->No == 0) s->width = lrec;
    else if (s->width > 16 && s->width / 4 > lrec)
        narrow(s, std::max<uint32_t>(16, (2 * lrec + 7) / 8 * 8));
}

void dsa_rows_release(DsaStore *s) {
    const uint32_t need_blocks = static_cast<uint32_t>(
        (std::max<uint64_t>(s->No, 1) + s->n_per_S - 1) / std::max<uint32_t>(s->n_per_S, 1));
    while (s->seg_used > need_blocks) {
        const uint32_t k = s->seg_used - 1;
        munmap(s->seg[k], s->seg_bytes[k]);
        s->row_cap -= block_rows(s, k);
        s->seg[k] = nullptr;
        s->seg_used = k;
    }
    for (uint32_t k = 0; k < s->seg_used; ++k) block_release(s, k, uint64_t{block_rows(s, k)} * s->width);
}

void dsa_rows_free(DsaStore *s) {
    for (uint32_t k = 0; k < s->seg_used; ++k) munmap(s->seg[k], s->seg_bytes[k]);
    std::free(s->seg);
    std::free(s->seg_bytes);
    s->seg = nullptr;
    s->seg_bytes = nullptr;
    s->seg_used = s->seg_slots = s->row_cap = 0;
    s->width = 1;
}
