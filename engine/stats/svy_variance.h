// Design-based estimates of means, totals and ratios of several variables,
// for one group or for each of nby groups, with their linearized variance
// under strata, PSUs, a finite population correction and sampling weights;
// optionally the simple-random-sampling variance (design effects), a
// stratified delete-one-PSU jackknife form for means, and a mode that only
// counts the design.
//
// Estimates are laid out by variable, then group: element (g - 1) + nby j
// for variable j and group g. The variables are three contiguous ranges:
// means, totals, ratios (pairs numerator, denominator; each pair leaves
// one estimate). A group without weight, or a ratio with a zero
// denominator, gives the estimate 1e99 with a zero row and column in the
// variance and errcode 3 or 4 instead of failing.
//
// Fewer than two units (in a stratum) is 460 with its message; fpc faults
// 462; a negative weight 402; a jackknife weight outside [0, 1] 459; a
// group value that is not 0..nby 198.
//
// Needs: the parse record (if, in, weight), the dataset cells, the group
// keys and fpc helpers of robust_design.h.
#pragma once
#include <vector>

struct ParseRecord;

constexpr double SVY_NO_ESTIMATE = 1e99;

struct SvyDesign {
    // In.
    int strata_var = 0, psu_var = 0, fpc_var = 0, by_var = 0;
    bool no_variance = false, jackknife = false;
    bool want_srs = false, srs_subpop = false;
    int nby = 1;
    std::vector<int> vars;
    int mean_first = 0, mean_last = -1;
    int total_first = 0, total_last = -1;
    int ratio_first = 0, ratio_last = -1;
    // Out.
    int k = 0;
    int count = 0, n_sub = 0, n_strata = 0, n_psu = 0, errcode = 0;
    double n_pop = 0, n_subpop = 0;
    std::vector<double> group_obs, group_sumw;   // nby > 1
    std::vector<double> est;                     // k
    std::vector<double> V, Vsrs;                 // k x k
};

// Marks the sample of rec, forms the estimates and their variance. 0 with
// an empty sample after "no observations" (count 0), or the codes above.
int svy_compute(SvyDesign *d, ParseRecord *rec);
