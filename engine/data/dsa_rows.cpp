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

size_t map_len(uint64_t bytes) {
    return static_cast<size_t>(std::max<uint64_t>((bytes + PAGE - 1) / PAGE * PAGE, PAGE));
}

unsigned char *block_map(uint64_t bytes) {
    if (bytes > SIZE_MAX / 2) return nullptr;
    const size_t len = map_len(bytes);
    void *p = mmap(nullptr, len, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    if (p == MAP_FAILED) return nullptr;
    return static_cast<unsigned char *>(p);
}

// Null when the larger block is refused (the old one stays as it was); a
// smaller one is never refused.
unsigned char *block_remap(unsigned char *p, uint64_t old_bytes, uint64_t new_bytes) {
    if (new_bytes > SIZE_MAX / 2) return nullptr;
    const size_t a = map_len(old_bytes), b = map_len(new_bytes);
    if (a == b) return p;
    void *q = mremap(p, a, b, MREMAP_MAYMOVE);
    if (q == MAP_FAILED) return b < a ? p : nullptr;
    if (b > a) madvise(static_cast<unsigned char *>(q) + a, b - a, POPULATE_ADVICE);
    return static_cast<unsigned char *>(q);
}

void block_unmap(unsigned char *p, uint64_t bytes) { munmap(p, map_len(bytes)); }

// Room for rows a new block starts with, so that one observation at a time
// does not reallocate per observation.
constexpr uint32_t FIRST_BLOCK_ROWS = 64;

uint32_t block_rows(const DsaStore *s, uint32_t k) {
    return k + 1 < s->seg_used ? s->n_per_S : s->row_cap - k * s->n_per_S;
}

// Rows of block k that hold observations (the others need no move).
uint32_t rows_in_use(const DsaStore *s, uint32_t k) {
    const uint64_t first = static_cast<uint64_t>(k) * s->n_per_S;
    if (s->No <= first) return 0;
    return static_cast<uint32_t>(std::min<uint64_t>(s->No - first, block_rows(s, k)));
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

// Block k from stride a to b once its rows moved narrower.
void shrink_block(DsaStore *s, uint32_t k, uint32_t a, uint32_t b) {
    const uint64_t rows = block_rows(s, k);
    s->seg[k] = block_remap(s->seg[k], rows * a, rows * b);
}

int refuse(DsaStore *s, uint64_t bytes) {
    if (s->noisy) dsa_nomem_paragraph(s, static_cast<uint32_t>(std::min<uint64_t>(bytes, 0xFFFFFFFFu)));
    return 909;
}

int widen(DsaStore *s, uint32_t b) {
    const uint32_t a = s->width;
    for (uint32_t k = 0; k < s->seg_used; ++k) {
        const uint64_t rows = block_rows(s, k);
        unsigned char *p = block_remap(s->seg[k], rows * a, rows * b);
        if (!p) {
            // The blocks already widened go back to stride a in place.
            for (uint32_t j = 0; j < k; ++j) {
                restride(s->seg[j], rows_in_use(s, j), b, a, s->lrec);
                shrink_block(s, j, b, a);
            }
            return refuse(s, rows * b);
        }
        s->seg[k] = p;
        restride(p, rows_in_use(s, k), a, b, s->lrec);
    }
    s->width = b;
    return 0;
}

void narrow(DsaStore *s, uint32_t b) {
    for (uint32_t k = 0; k < s->seg_used; ++k) {
        restride(s->seg[k], rows_in_use(s, k), s->width, b, s->lrec);
        shrink_block(s, k, s->width, b);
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
            unsigned char *p = block_remap(s->seg[last], uint64_t{held} * s->width, want * s->width);
            if (!p) return refuse(s, want * s->width);
            s->seg[last] = p;
            s->row_cap += static_cast<uint32_t>(want) - held;
            continue;
        }
        if (s->seg_used == s->seg_slots) {
            const uint32_t slots = std::max<uint32_t>(16, s->seg_slots * 2);
            void *t = std::realloc(s->seg, slots * sizeof(unsigned char *));
            if (!t) return refuse(s, slots * sizeof(unsigned char *));
            s->seg = static_cast<unsigned char **>(t);
            s->seg_slots = slots;
        }
        const uint32_t want = std::min(s->n_per_S, std::max(rows - s->row_cap, FIRST_BLOCK_ROWS));
        unsigned char *p = block_map(uint64_t{want} * s->width);
        if (!p) return refuse(s, uint64_t{want} * s->width);
        s->seg[s->seg_used++] = p;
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
    const uint32_t need_blocks = static_cast<uint32_t>(
        (std::max<uint64_t>(s->No, 1) + s->n_per_S - 1) / std::max<uint32_t>(s->n_per_S, 1));
    while (s->seg_used > need_blocks) {
        const uint32_t k = s->seg_used - 1;
        block_unmap(s->seg[k], uint64_t{block_rows(s, k)} * s->width);
        s->row_cap -= block_rows(s, k);
        s->seg[k] = nullptr;
        s->seg_used = k;
    }
    const uint32_t lrec = std::max<uint32_t>(s->lrec, 1);
    if (s->No == 0) {
        if (lrec < s->width) narrow(s, lrec);
        return;
    }
    if (s->width > 16 && s->width / 4 > lrec) {
        const uint32_t b = std::max<uint32_t>(16, (2 * lrec + 7) / 8 * 8);
        if (b < s->width) narrow(s, b);
    }
}

void dsa_rows_free(DsaStore *s) {
    for (uint32_t k = 0; k < s->seg_used; ++k) block_unmap(s->seg[k], uint64_t{block_rows(s, k)} * s->width);
    std::free(s->seg);
    s->seg = nullptr;
    s->seg_used = s->seg_slots = s->row_cap = 0;
    s->width = 1;
}
