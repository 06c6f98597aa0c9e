// tabulate with two variables: the cross-table of frequencies and the other
// cell items (expected, chi2 contributions, row, column and cell
// percentages) in blocks of columns that fit the line, a key box, and the
// tests and measures of association. Posts r(N), r(r), r(c) and the
// statistics.
//
// Needs: tab_blocks.h, tab_assoc.h, the option readers, r().
#pragma once

int tab_twoway(int *post_flag);
