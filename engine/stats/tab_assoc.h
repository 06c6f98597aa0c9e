// Tests and measures of association of a two-way frequency table: Pearson
// and likelihood-ratio chi2, Cramér's V, gamma and Kendall's tau-b with
// their asymptotic standard errors, Fisher's exact test; and the printer of
// one statistic line.
//
// Tables are in display order: rows 0..R-1, columns 0..C-1, row totals in
// column C, column totals in row R, the grand total at (R, C).
//
// Needs: the chi2 tail of engine/expr, the output primitives, r().
#pragma once
#include <vector>

using TabTable = std::vector<std::vector<double>>;

// Statistic line kinds.
constexpr int TAB_STAT_ASE = 0;
constexpr int TAB_STAT_PR = 1;
constexpr int TAB_STAT_PONLY = 3;
constexpr int TAB_STAT_NO_DF = -1;

void tab_stat_line(const char *label, int label_width, int df, double value, double second, int kind);

struct TabChi2 {
    double stat, p;
    int df;
};
TabChi2 tab_chi2(const TabTable &t, int R, int C, bool lr);
double tab_cramers_v(const TabTable &t, int R, int C);
// value and ASE
void tab_gamma(const TabTable &t, int R, int C, double *g, double *ase);
void tab_taub(const TabTable &t, int R, int C, double *tau, double *ase);

// Fisher's exact test by enumeration of the tables with the same margins.
// Two-sided p (tables no more probable than the observed one); for 2 x 2
// tables also the one-sided p in the direction of the observed deviation.
// Returns 0, or 149 after the message when the table has too many rows;
// *p is missing when the enumeration would be too long.
int tab_exact(const TabTable &t, int R, int C, double *p, double *p1);
// The message and code for totals too large for the exact test.
int tab_exact_too_large();
