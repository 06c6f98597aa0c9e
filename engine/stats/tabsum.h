// Grouped summary cells of tabulate's summarize() option and of oneway:
// per combination of one or two grouping variables the weighted count, mean
// and within-cell sum of squares of the summarized variable (compensated
// sums, squared deviations about the final cell means), their statistics,
// and the one-way and two-way summary tables.
//
// Weights: w' = w / mean weight, so the w' of the used observations sum to
// their number; freq is the sum of the raw weights.
//
// Needs: weighted_sums.h, tab_blocks.h, the dataset store, the output
// primitives and number formats.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/stats/weighted_sums.h"

// Cells in use at most.
constexpr int TABSUM_MAX_CELLS = 375;

struct TabSumOptions {
    bool show_table = false, means = false, standard = false, freq = false, obs = false;
    bool anova = false, missing = false, wrap = false, label = true, aweight = true;
    bool bonferroni = false, sidak = false, scheffe = false;
    bool run_anova = false;
};

// A grouping value: a number or a string, by the variable's type.
struct TabSumKey {
    double n1 = 0, n2 = 0;
    std::string s1, s2;
};

struct TabSumCell {
    TabSumKey key;
    CompSum wx, ss, w;
    int32_t count = 0;
    int32_t rep_obs = 0;
    // Filled by tabsum_cell_stats for the analysis of variance.
    double mean = 0, SS = 0, n = 0;
};

struct TabSumUse {
    int32_t obs;
    double x, w;  // value and raw weight
    int cell;     // index into cells once they are final
};

struct TabSumTable {
    int gvar1 = 0, gvar2 = 0, summ_var = 0;
    bool str1 = false, str2 = false;
    bool missing = false, weighted = false, aweight = true;
    double total_weight = 0, mean_weight = 1;
    int32_t n_obs = 0;
    std::vector<TabSumCell> cells;  // ascending by grouping values
    std::vector<TabSumUse> used;
};

struct TabSumStats {
    double mean, sd, freq, obs, ss, n;
};

int tabsum_accumulate(TabSumTable *t);
// Statistics of the observations of the cells for which pick is true.
TabSumStats tabsum_group_stats(const TabSumTable &t, const std::vector<bool> &pick);
TabSumStats tabsum_cell_stats(const TabSumTable &t, const TabSumCell &c);

// Cell statistics (stored back into the cells), totals and, when
// show_table, the one-way table. *within_ss: the sum of the cells' SS.
int tabsum_oneway_table(TabSumTable *t, const TabSumOptions &o, TabSumStats *totals, double *within_ss);
int tabsum_twoway_table(TabSumTable *t, const TabSumOptions &o);
