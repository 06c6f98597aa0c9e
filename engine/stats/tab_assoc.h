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

// Fisher's exact test (fisher_exact.h): two-sided p, and for 2 x 2 tables the
// one-sided p; ws_mult and nolog are the exact(#) and nolog options. Returns
// 0 or the code of fisher_exact_rxc; *p and *p1 are missing unless set.
int tab_exact(const TabTable &t, int R, int C, int ws_mult, bool nolog, double *p, double *p1);
// The message and code for totals too large for the exact test.
int tab_exact_too_large();
