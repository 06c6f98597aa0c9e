// Appending one linear constraint to a named constraint matrix ("Rr" for
// the test commands, "Cns" for an estimation's defined constraints). A row
// holds k multipliers, one per coefficient in the order of their names, then
// the right-hand side; the matrix is dense, in the matrix namespace in
// force, one row per constraint in the order they were added.
//
// Needs: the matrix store and its work-array transfers, the matsize
// setting, the engine's allocator and error routines. Showing the set is
// the caller's: it passes the routine that lists the rows.
#pragma once

// Lists rows 0..rows-1 of a matsize-strided constraint work array, numbered
// from 1: 0, the Break code or a failed name lookup's code.
using CnsShowFn = int (*)(const double *work, int rows, void *ctx, bool all_rows);

struct CnsAppendSpec {
    const char *name = nullptr;  // matrix name
    int k = 0;                   // coefficients; 0 <= k < matsize, checked by callers
    bool accumulate = false;     // add below the rows of an existing matrix
    bool display = false;        // show the whole set afterwards
    CnsShowFn show = nullptr;
    void *show_ctx = nullptr;
};

// row holds k + 1 values. 0; 909 (work space), 908 (an existing matrix
// larger than matsize or already matsize rows; unchanged), 950 (store
// refused, no further message) or the display's code (the matrix holds the
// new row). Entries of earlier, narrower rows beyond their columns read 0.
int cns_append_row(const double *row, const CnsAppendSpec *spec, bool all_rows);
