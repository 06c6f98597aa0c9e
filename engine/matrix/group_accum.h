// Grouped (absorb) accumulation and group keys.
//
// A group key is an observation's value of the group variable: the double
// of a numeric variable (exact equality; equal missing codes are one key),
// the bytes of a str# cell up to its NUL, the whole content of a strL cell.
// A group is a maximal run of consecutive observations, in list order,
// with equal keys; callers that want one run per key order the list with
// group_order_sample first.
//
// accum_group_within forms, over such runs, the weighted cross products of
// the deviations of each column from its group's weighted mean (the within
// transformation): out[i*ld + j] for 0 <= j <= i < nv (lower triangle),
// the column sums and total weight are the caller's. It returns 0, 909
// when a strL key cannot be read, or the Break code; *groups gets the
// number of runs.
//
// Needs: the dataset cells, the string values, the Break poll.
#pragma once
#include <cstddef>
#include <string>

struct GroupKey {
    bool is_text = false;
    double num = 0;
    std::string text;
};

// 0, or 909 when a strL value cannot be read.
int group_key_read(GroupKey *key, int var, int obs);
// 0 when the observation's key equals *key; else -1 or 1 (numeric: 1).
int group_key_compare(const GroupKey *key, int var, int obs);

// Stable reorder of obs (with its weights) so that equal keys are adjacent.
int group_order_sample(int *obs, double *w, size_t n, int var);

int accum_group_within(const int *obs, const double *w, size_t n, const int *vars, int nv,
                       int group_var, double *out, int ld, int *groups);
