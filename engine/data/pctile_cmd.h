// _pctile: percentiles or quantiles of one numeric variable, with or without
// weights, posted as r(r1), r(r2), ... The data are never moved: an index
// of the usable observations in a working long variable is ordered by value
// and the values are read through it.
//
// Definitions: the default one (the mean of two neighbours when N p / s is
// an integer), altdef (interpolation at (N + 1) p / s) and the weighted one
// (cumulated weight against p W, one forward pass for ascending points).
// Every read stays within ordered cells 1..N.
//
// Needs: the parse record and options, the observation sort, the expression
// evaluator (weights), the r() results.
#pragma once

struct ParseRecord;

// Overwrites p[0..k) (in the scale s, ascending) with their quantiles of
// variable var, read through cells 1..N of idx, which hold the usable
// observations in ascending order of value. W: the total weight when rec
// carries a weight. 0 or the break or weight code.
int pctile_kernel(ParseRecord *rec, int var, int idx, int N, bool altdef, double s, double W, int k,
                  double *p);

int pctile_cmd(int mode);
