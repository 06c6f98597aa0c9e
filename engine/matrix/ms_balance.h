// Balancing weights of coefficients: with some factor variables averaged
// over their levels ("balanced"), some fixed at one level and the rest left
// as they are, the weight with which each coefficient enters a margin.
//
//   _ms_balance spec [, strict reweight consvar(name)]
//       spec names factor variables (balanced) and levels (2.a, fixed, used
//       when reweighting). Posts r(mult), the weights, and r(b), the
//       coefficients times their weights, both named by the coefficient
//       names without the balanced factors (a name left without any
//       variable becomes consvar, default _cons).
//
// The three weight operations fill a vector with one weight per element of
// the stripe whose terms are given. Balanced and fixed weights are written
// only where the weight is system missing on entry; reweighting writes
// every weight and leaves out level combinations without observations
// (empty cells). With observed, weights follow the sample's sums of weights
// (given per element, with their total) instead of equal shares.
//
// Needs: the stripe terms, the stripe-element parser, the matrix store,
// r() results.
#pragma once
#include <vector>

#include "engine/matrix/ms_terms.h"

constexpr int MS_REWEIGHT_SPECS_MAX = 8;   // factors of one observed reweighting

struct MarginFactorSpec {
    int term = -1;        // the factor term whose levels it spans; -1 none
    bool fixed = false;
    int level = 0;        // index of the fixed level
    int counter = 0;      // work position while a grid is walked
};

// The sample behind a stripe: a sum of weights per element and their
// total. Without one (known false) every element counts as observed.
struct MsSampleWeights {
    bool known = false;
    std::vector<double> sumw;
    std::vector<double> means;
    double total = 0;
};

// 0, or the Break code.
int ms_weights_balanced(const MsTerms &T, const MsSampleWeights &w, std::vector<MarginFactorSpec> &specs,
                        bool observed, std::vector<double> *weights);
int ms_weights_fixed(const MsTerms &T, const MsSampleWeights &w, std::vector<MarginFactorSpec> &specs,
                     std::vector<double> *weights, bool *all_empty);
// 0, 198 (a factor of the model without a spec), 322 (observed weights
// without a term over all the factors, or too many factors), 909.
int ms_weights_reweight(const MsTerms &T, const MsSampleWeights &w, std::vector<MarginFactorSpec> &specs,
                        bool observed, std::vector<double> *weights, bool *all_empty);

int ms_balance_cmd(int mode);
