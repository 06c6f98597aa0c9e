// Cross-product accumulation and its matrix accum front end:
//
//   matrix accum A = varlist [if] [in] [weight] [, noconstant deviations
//                                                 absorb(groupvar)]
//
// accumulates X'WX over the observations of the sample (in range, if true,
// no missing value in the variables or the weight), with a constant column
// last unless noconstant. Column sums and the total weight are compensated
// sums (Fast2Sum); aweights are scaled to mean 1, with a note of their sum.
// The result is stored as a packed symmetric plain matrix named by the
// variables and _cons, and r(N) is posted. With absorb() the cross
// products are those of deviations from each group's weighted means
// (the constant row keeps the plain sums) and r(k_absorb) is the number
// of groups.
//
// accum_crossprod is the shared accumulator behind correlate: over the
// sample of a parsed variable list it fills a (k+1) x (k+1) matrix (row
// stride ld) with the constant as row and column 0: [0][0] the count
// (unweighted, aweights) or the sum of the weights, [i][0] = [0][i] the
// weighted column sums, [i][j] the weighted cross-products, or in
// deviations mode the cross-products of deviations from the weighted means.
// aweights are scaled to mean 1. It prints the "(obs=" line and, on
// request, the means table. 2000 when fewer than two observations (or a
// zero weight total under iweights) remain; 908 for too many columns.
//
// Needs: the parse record, the dataset, the matrix store and stripes.
#pragma once
#include <cstdint>

struct ParseRecord;

struct AccumOpts {
    uint8_t show_obs;      // print "(obs=N)"
    uint8_t use_formats;   // means table in the variables' display formats
    uint8_t means_table;   // print means, standard deviations, minima, maxima
    uint8_t deviations;    // cross-products about the weighted means
    uint8_t no_sumwgt_line;
    int32_t reserved;      // matsize rows the caller keeps for itself
};
void accum_opts_init(AccumOpts *o);
int accum_crossprod(ParseRecord *rec, const AccumOpts *o, double *m, int ld);
// Whether observation obs is in the sample accum_crossprod uses (the range
// is the caller's): 1 or 0, or minus the weight's error code.
int accum_row_in_sample(ParseRecord *rec, int obs);

// After sum_new = sum_old + x: adds the exact rounding error of that
// addition to *err.
void fast2sum_err_add(double *err, double sum_new, double sum_old, double x);

int accum_cmd();
