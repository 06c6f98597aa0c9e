// Wald tests of linear hypotheses about the current coefficients:
//
//   _test coeflist                 each coefficient is 0
//   _test exp = exp [, accumulate notest]   one linear equation
//   _test (exp = exp) (exp = exp) ...       several at once
//
// where an exp is a sum of terms [number *] coefficient name or number. The
// rows [R | r] are kept as "Rr" in the estimation namespace so that
// accumulate can add to them; the statistic W = (Rb - r)'(R V R')^-(Rb - r)
// is shown as F(q, df_r) = W/q when the results have residual degrees of
// freedom, else as chi2(q); collinear constraints are dropped with a note.
// r(F) or r(chi2), r(df), r(df_r), r(p), r(drop) are posted.
//
// Needs: the current results ("_b", "VCE", the coefficient names, e(df_r)),
// the sweep kernel, the tokenizer, r() results, the F and chi2 tails.
#pragma once
#include <cstdint>
#include <vector>

// W and the rank of R V R' for q rows of R (q x k) and r; dropped gets one
// flag per row. 0 or the Break state.
int wald_quadratic(const std::vector<double> &R, const std::vector<double> &r, int q, const double *b,
                   const double *V, int k, double *W, int *rank, std::vector<uint8_t> *dropped);

// The test of all coefficients but the constant (last when has_cons) whose
// variance is not 0: W and its rank.
void wald_test_model(const double *b, const double *V, int k, bool has_cons, double *W, int *rank);

int test_cmd(int anova);
