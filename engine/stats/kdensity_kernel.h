// Kernel density sums: the eight weighting functions K(u) and the internal
// commands the density programs call,
//
//   _KDE  varname [if] [in] [weight], at(var) kde(var) width(#) [kernel]
//   _KDE2 (same syntax)
//
// which store at every observation j the sum over the marked sample of
// K((x_i - at_j)/h) w_i divided by W h (_KDE), or of K^2 w_i divided by
// W h^2 (_KDE2); with iweights W is 1. An evaluation point at or above "."
// gets ".". The kde variable keeps what was written before a Break.
//
// Needs: the parse record and option readers, the weight rules, the dataset.
#pragma once

using kde_kernel_fn = double (*)(double u);

double kde_k_epanechnikov(double u);
double kde_k_epan2(double u);
double kde_k_biweight(double u);
double kde_k_cosine(double u);
double kde_k_gaussian(double u);
double kde_k_parzen(double u);
double kde_k_rectangle(double u);
double kde_k_triangle(double u);

int kde_cmd(int mode);
int kde2_cmd(int mode);
