// Fisher's exact test of a 2 x 2 table given as integer counts with their
// margins, through the one exact test of tab_assoc.h.
//
// The table is laid out in rows of FISHER_ROW_STRIDE int32 values: cells
// (1,1) (1,2) and the row-1 total, cells (2,1) (2,2) and the row-2 total,
// then the two column totals and the grand total. Posts r(p_exact) (two
// sided) and r(p1_exact) (one sided); prints nothing.
//
// Needs: tab_exact, r() results, the Break flag.
#pragma once
#include <cstdint>

constexpr int FISHER_ROW_STRIDE = 21;

// 0; the Break code when Break is pending; or tab_exact's code.
int fisher_exact_2x2(const int32_t *table);
