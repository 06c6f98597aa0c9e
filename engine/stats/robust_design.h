// The linearized (sandwich) variance of equation-level scores under a
// survey design: V = D M D, where D is the k x k model variance and M the
// between-PSU covariance of the weighted score totals u = s_e x_j (s_e the
// score of the equation that holds column j, x_j the column's value),
// within strata, with the finite-sample factor (minus parameters), the
// finite population correction (a rate, or PSUs in the population) and a
// subpopulation. Optionally also the simple-random-sampling variance D S D
// for design effects.
//
// Without `fatal`, a stratum with one PSU or too few observations makes V
// zero instead of failing (460 and 461 with it); fpc problems are 462,
// analytic weights summing to zero 463, a non-integer frequency weight
// 401 and a negative weight 402. Break stops every loop (its code).
//
// The survey means and totals (svy_variance.h) share the design helpers
// at the end.
//
// Needs: the parse record (if, in, weight), the dataset cells, the group
// keys, the coefficient-column values.
#pragma once
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/stats/stripe_columns.h"

struct ParseRecord;

struct RobustDesign {
    // In.
    int k = 0;
    int minus = 1;
    int weight_kind = 0;        // WEIGHT_* bit of the weight, 0 unweighted
    int strata_var = 0, psu_var = 0, fpc_var = 0, subpop_var = 0;
    std::vector<int> score_vars;                  // one per equation
    std::vector<std::pair<int, int>> eq_ranges;   // first and last column of each equation
    std::vector<StripeColumn> columns;            // k
    bool fatal = true;
    bool srs_subpop = false;
    bool psu_named = false;
    bool want_srs = false;
    bool zero_weight = false;
    // The sample, in data order until sorted by the keys.
    std::vector<int> obs;
    std::vector<double> w;      // empty unweighted
    // Out.
    int n_sub = 0, n_strata = 0;
    double n_obs = 0, n_clust = 0, sum_w = 0, sum_wsub = 0;
};

// The sample of rec (in range, if, every column, score and design variable
// present, the weight valid). 0, 401, 402 or the Break code.
int rbst_mark_sample(RobustDesign *d, ParseRecord *rec);

// V (k x k, row-major) from D; with want_srs also Vsrs. Sorts the sample
// by stratum and PSU. An empty sample prints "no observations" and leaves
// V and Vsrs empty. Codes as above.
int rbst_compute(RobustDesign *d, const std::vector<double> &D, std::vector<double> *V,
                 std::vector<double> *Vsrs);

// Shared with the survey estimates.

// A stratum or PSU identifier is present at obs: a non-empty string or a
// number below "." (var 0: no such variable, always present).
bool rbst_key_present(int var, int obs);
// Orders obs stably by stratum, then PSU (either variable may be 0): perm
// gets the old position of each new one; stratum and psu the run number of
// each position (a PSU also ends where its stratum does; without a PSU
// variable every observation is one). 0 or 909.
int rbst_design_order(int strata_var, int psu_var, std::vector<int> *obs, std::vector<size_t> *perm,
                      std::vector<int> *stratum, std::vector<int> *psu);
// m += a v v' over the lower triangle of the k x k row-major m.
void rbst_lower_add(std::vector<double> *m, const std::vector<double> &v, double a, int k);
void rbst_lower_scale(std::vector<double> *m, double f, int k);
// Copies the lower triangle onto the upper.
void rbst_mirror(std::vector<double> *m, int k);

// The fpc at obs against the previous one in the same stratum (prev NaN for
// none): 0, or 462 with its message.
int rbst_fpc_check_same(double *prev, int fpc_var, int obs);
// Multiplies *factor by the fpc term for n sampled units: 1 - n/f for a
// population count f > 1, 1 - f for a rate. *kind_state remembers the
// kind of the strata seen (0 none, 1 rates, 2 counts); a mix, or a count
// below n, is 462.
int rbst_fpc_factor(double *factor, int *kind_state, double f, double n);
// "stratum with only one PSU detected" and the like: the words joined by
// blanks, in the error class; returns 460.
int rbst_one_unit(bool stratum, const char *unit);
// "number of obs must be greater than # for robust variance computation"; 461.
int rbst_too_few_obs(int minus);
