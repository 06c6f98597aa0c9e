// The conditional (fixed-effects) logistic likelihood shared by _clogit and
// _clogit_lf: the groups of a sample, sorted and screened, and the log
// likelihood at a coefficient vector with its gradient, information matrix
// and per-row scores.
//
// A group with k positive outcomes among its n rows contributes
// w (sum of xb over the positives - ln sum over all k-subsets of
// exp(sum of xb over the subset)). With one positive the sum is that of the
// exponentials; with several it is built by the subset-sum recursion over
// the rows (O(n k) per group and derivative). The predictors are centred on
// the group means and scaled by the group maximum, so every exponential is
// at most 1; a subset sum that still overflows stops the computation with
// 1400 and a message naming the group size and positive count.
//
// Needs: the estimation sample, the dataset store (group values), the
// output primitives, number formats.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/stats/est_sample.h"

// The groups kept for the likelihood: rows of the sample in group order,
// negatives before positives within a group.
struct ClogitData {
    std::vector<int32_t> row;     // sample row of each kept row
    std::vector<int32_t> start;   // first kept row of each group, then the end
    std::vector<uint8_t> pos;     // per kept row: positive outcome
    std::vector<double> gw;       // per group: its weight (1 without weights)
    int k = 0;                    // covariates
    bool multi = false;           // some group has several positives
    double ll_free = 0;           // log likelihood with all coefficients 0, no offset
    double n_kept = 0;            // kept rows, weighted under fweights
    double groups = 0;            // kept groups, weighted under fweights
};

// Drops from the sample the rows whose group value is missing (or, for a
// string variable, empty). 2000 (reported) when none is left.
int clogit_sample_groups(EstSample *s, int group_var);

// Sorts the sample rows by (group value, outcome, observation) unless
// sorted, and keeps the groups where the outcome varies. With warn the notes
// on multiple positive outcomes and dropped groups are printed. 0, 407 after
// its message (weights differ within a group), 2000 after "outcome does not
// vary in any group", or the Break code.
int clogit_prepare(const EstSample &s, int group_var, bool sorted, bool warn, ClogitData *d);

// The log likelihood at beta and, by level (1: gradient, 2: also the
// information, k x k, minus the Hessian), its derivatives; scores (one per
// sample row, outcome minus the probability of being among the positives)
// when not null. 0, 1400 after the overflow message, or the Break code.
int clogit_loglik(const EstSample &s, const ClogitData &d, const double *beta, int level, double *ll,
                  double *grad, double *info, double *scores);
