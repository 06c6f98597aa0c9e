// The weighted sums behind likelihood evaluators, over the columns of one
// or two term lists (each with an optional constant column last):
//
//   ml_vecsum:  g = sum over the sample of f_i x_i
//   ml_matsum:  H = sum of f_i x_i x_i' (symmetric, z null) or f_i x_i z_i'
//
// f_i is the caller's per-observation factor (an evaluator's d_i times the
// weight). An observation with a missing factor or column value adds
// nothing and sets missing_found; the caller decides what the partial
// result means. Omitted columns read 0. With `compensated` the sums are
// Fast2Sum compensated (the factor-variable path), else plain double sums.
//
// Needs: the factor-variable term lists, the compensated sums, Break.
#pragma once
#include <vector>

struct FvToc;

struct MlAccumList {
    const FvToc *toc = nullptr;
    bool constant = false;
    int k() const;
};

struct MlAccumRequest {
    MlAccumList x;
    const MlAccumList *z = nullptr;       // second list of the rectangular sum
    const std::vector<int> *obs = nullptr;
    const std::vector<double> *factor = nullptr;   // one per observation of obs
    bool compensated = false;
    bool missing_found = false;           // out
    double sum_factors = 0;               // out: total of the factors used
};

// out: x.k() elements. 0 or the Break code.
int ml_vecsum(MlAccumRequest *r, double *out);
// out: x.k() rows of z.k() (or x.k()) columns, leading dimension ld; the
// symmetric sum is filled on both sides. 0 or the Break code.
int ml_matsum(MlAccumRequest *r, double *out, int ld);
