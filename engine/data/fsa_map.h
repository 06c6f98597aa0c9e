// Observation-to-segment map of a store: the segment of every row, so that
// cell access needs no division. Pages of 2^19 16-bit segment numbers (1 MiB)
// under a directory of 4096 pages (2^31 rows). After an update the entry of
// every row i < _No_ is i / n_per_S.
#pragma once
#include <cstdint>

#include "engine/data/dsa_store.h"

constexpr int FSA_PAGE_SHIFT = 19;
constexpr uint32_t FSA_PAGE_ROWS = 1u << FSA_PAGE_SHIFT;
constexpr uint32_t FSA_PAGE_MASK = FSA_PAGE_ROWS - 1;
constexpr uint32_t FSA_DIR_SLOTS = 4096;

int fsa_init(DsaStore *s);
void fsa_clear(DsaStore *s);
void fsa_destroy(DsaStore *s);
int fsa_set_blocks(DsaStore *s, uint32_t pages);
int fsa_reserve(DsaStore *s, uint32_t rows);
void fsa_fill(DsaStore *s, uint32_t page, uint32_t first, uint32_t last);
int fsa_update(DsaStore *s);
int fsa_update_to(DsaStore *s, uint32_t rows, int flag);

// Segment of row i (valid after an update that covers i).
inline uint32_t fsa_segment(const DsaStore *s, uint32_t i) {
    return s->fsa.dir[i >> FSA_PAGE_SHIFT][i & FSA_PAGE_MASK];
}
