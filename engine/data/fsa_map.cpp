// Observation-to-segment map. See fsa_map.h.
#include "engine/data/fsa_map.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/interp/errors.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/scope_guard.h"
#include "engine/syntax/size_text.h"
#include "engine/system/memory.h"

namespace {

constexpr uint32_t PAGE_BYTES = FSA_PAGE_ROWS * sizeof(uint16_t);

uint32_t pages_for(uint32_t rows) {
    uint32_t e = rows ? rows : 1;
    return static_cast<uint32_t>((static_cast<uint64_t>(e) + FSA_PAGE_ROWS - 1) >> FSA_PAGE_SHIFT);
}

void nomem_message(const DsaStore *s, uint32_t pages_now, uint32_t pages_more) {
    error(909);
    const OutputStateGuard saved;
    out_class = OUT_ERROR;
    char size[32], line[64];
    out_tagl("{p 4 4 2}\n");
    out_tagl("Kelvo ran out of room to track where\n");
    out_tagl("observations are stored.\n");
    out_tagl("Right now, Kelvo has\n");
    fmt_size_kmg(size, pages_now * PAGE_BYTES);
    out_tagl(size);
    out_tagl("\n");
    out_tagl("bytes allocated to track observations.\n");
    out_tagl("Kelvo requested an extra\n");
    fmt_size_kmg(size, pages_more * PAGE_BYTES);
    out_tagl(size);
    out_tagl("\n");
    out_tagl("bytes\n");
    if (pages_more > 1) {
        std::snprintf(line, sizeof line, "(in %u\n", pages_more);
        out_tagl(line);
        fmt_size_kmg(size, PAGE_BYTES);
        out_tagl(size);
        out_tagl("\n");
        out_tagl("pieces)\n");
    }
    out_tagl("and the operating system said no.\n");
    out_tagl("Kelvo is currently tracking\n");
    std::snprintf(line, sizeof line, "%u\n", s->fsa.No);
    out_tagl(line);
    out_tagl("observations and was asked to track\n");
    std::snprintf(line, sizeof line, "%u.\n", s->No);
    out_tagl(line);
    out_tagl("You are up against the memory limits of\n");
    out_tagl("this computer.\n");
    out_tagl("{p_end}\n");
}

}  // namespace

int fsa_init(DsaStore *s) {
    fsa_clear(s);
    auto **dir = static_cast<uint16_t **>(mem_alloc(FSA_DIR_SLOTS * sizeof(uint16_t *)));
    if (!dir) return 1;
    std::memset(dir, 0, FSA_DIR_SLOTS * sizeof(uint16_t *));
    dir[0] = static_cast<uint16_t *>(mem_alloc(PAGE_BYTES));
    if (!dir[0]) {
        std::free(dir);
        return 1;
    }
    s->fsa.dir = dir;
    s->fsa.dir_alloc = FSA_DIR_SLOTS;
    s->fsa.block = 1;
    return 0;
}

void fsa_clear(DsaStore *s) { s->fsa = FsaMap{}; }

void fsa_destroy(DsaStore *s) {
    if (s->fsa.dir) {
        for (uint32_t p = 0; p < s->fsa.dir_alloc; p++) std::free(s->fsa.dir[p]);
        std::free(s->fsa.dir);
    }
    fsa_clear(s);
}

int fsa_set_blocks(DsaStore *s, uint32_t pages) {
    FsaMap &m = s->fsa;
    if (!m.dir || pages > m.dir_alloc) {
        if (s->noisy) nomem_message(s, m.block, pages > m.block ? pages - m.block : 0);
        return 909;
    }
    while (m.block > pages) {
        m.block--;
        std::free(m.dir[m.block]);
        m.dir[m.block] = nullptr;
    }
    uint32_t had = m.block;
    while (m.block < pages) {
        uint16_t *page = static_cast<uint16_t *>(mem_alloc(PAGE_BYTES));
        if (!page) {
            while (m.block > had) {
                m.block--;
                std::free(m.dir[m.block]);
                m.dir[m.block] = nullptr;
            }
            if (s->noisy) nomem_message(s, had, pages - had);
            return 909;
        }
        m.dir[m.block++] = page;
    }
    return 0;
}

int fsa_reserve(DsaStore *s, uint32_t rows) {
    uint32_t pages = pages_for(rows);
    return pages > s->fsa.block ? fsa_set_blocks(s, pages) : 0;
}

void fsa_fill(DsaStore *s, uint32_t page, uint32_t first, uint32_t last) {
    uint16_t *entries = s->fsa.dir[page];
    uint32_t per = s->n_per_S;
    uint32_t i = first;
    while (i <= last) {
        uint32_t seg = per ? i / per : 0;
        uint32_t run_end = per ? std::min(last, (seg + 1) * per - 1) : last;
        std::fill(entries + (i & FSA_PAGE_MASK), entries + (run_end & FSA_PAGE_MASK) + 1,
                  static_cast<uint16_t>(seg));
        if (run_end == last) break;
        i = run_end + 1;
    }
}

int fsa_update_to(DsaStore *s, uint32_t rows, int /*flag*/) {
    FsaMap &m = s->fsa;
    if (m.n_per_S == s->n_per_S && m.No == rows) return 0;
    uint32_t e = rows ? rows : 1;
    uint32_t first;
    if (m.n_per_S != s->n_per_S) first = 0;
    else if (rows > m.No) first = m.No;
    else first = e;   // nothing to fill
    int rc = fsa_set_blocks(s, pages_for(rows));
    if (rc) return rc;
    for (uint32_t i = first; i < e;) {
        uint32_t page = i >> FSA_PAGE_SHIFT;
        uint32_t page_last = std::min(e - 1, (page << FSA_PAGE_SHIFT) + FSA_PAGE_MASK);
        fsa_fill(s, page, i, page_last);
        i = page_last + 1;
        if (i == 0) break;
    }
    m.n_per_S = s->n_per_S;
    m.No = rows;
    return 0;
}

int fsa_update(DsaStore *s) { return fsa_update_to(s, s->No, 0); }
