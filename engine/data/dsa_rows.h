// Where a store's rows are kept: row r at seg[r / n_per_S] + (r mod n_per_S)
// * width, room for row_cap rows in seg_used blocks of n_per_S rows (the last
// may hold fewer). The stride grows geometrically past lrec, so adding
// variables one at a time moves the rows only a logarithmic number of times;
// the rows' block count never depends on the stride, so the map of rows to
// blocks never has to be rebuilt.
//
// None of this is reported: describe, memory, c() values, _dsasys and the
// history follow the store's accounted layout (lwidth, ln_per_S, S), which
// keeps its own policy and messages. A refusal of memory here is 909 after
// the memory paragraph (when noisy) and leaves every row where it was.
#pragma once
#include <cstdint>

#include "engine/data/dsa_store.h"

// Rows a block holds; a power of two so that 2^32 rows need no more blocks
// than the map's 16-bit entries can name.
constexpr uint32_t DSA_ROWS_PER_BLOCK = 1u << 16;

// Room for rows rows of at least lrec bytes each.
int dsa_rows_fit(DsaStore *s, uint32_t lrec, uint32_t rows);
// After a removal: narrows a stride far above lrec (the rows move); never
// fails (pages that cannot be given back stay).
void dsa_rows_trim(DsaStore *s);
// Gives back the blocks past _No_ and the pages past the rows, when the
// store gives its memory back (the downsize).
void dsa_rows_release(DsaStore *s);
// Frees every block (the store's shutdown).
void dsa_rows_free(DsaStore *s);
