// The sandwich (Huber/White) variance after a linear fit, optionally by
// cluster: the walk over the observations and the sandwich product behind
// the _huber command.
//
// Each observation brings its regressor row x (k values: 1 for the
// constant, 0 for an omitted coefficient), its score residual r, the factor
// b of the inner product, its weight w and its group g (consecutive
// observations of equal g form a cluster; without groups every observation
// is its own). Unused observations add nothing, but still end a cluster.
// The middle sum is sum over clusters of u u' / d with u = sum of x w r
// over the cluster and d = 1, or the cluster's weight for frequency
// weights without groups; the bread is the inverse of sum x x' w b.
//
// Needs: the sweep inverse.
#pragma once

#include <vector>

struct HuberObs {
    const double *x;  // k regressor values
    double r, b, w, g;
    bool used;
};

struct HuberSums {
    int k = 0;
    std::vector<double> bread;   // k x k, sum of x x' w b (full)
    std::vector<double> middle;  // k x k, the middle sum (full)
    std::vector<double> means;   // k weighted means of the regressors
    double sum_w = 0;
};

// Accumulates obs (in data order). fweight_alone: frequency weights and no
// groups. 0 or the Break code.
int huber_accumulate(int k, const std::vector<HuberObs> &obs, bool fweight_alone, HuberSums *out);

// V = B^-1 M B^-1 (k x k, row-major) from the sums; const_last sweeps the
// last column last. 0 or the sweep's code.
int huber_sandwich(const HuberSums &s, bool const_last, std::vector<double> *V);
