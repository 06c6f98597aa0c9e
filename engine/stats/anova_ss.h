// Sums of squares of anova terms as Wald quadratic forms of hypothesis
// matrices on the coefficients, with the unscaled generalized inverse of
// the cross products:
//
// - the partial hypothesis of a selection: the basis rows of its terms'
//   columns made orthogonal to the rows of every term that contains them;
// - the sequential hypothesis after a term: every estimated coefficient of
//   the later terms (those a dropped column of the earlier terms is aliased
//   onto excepted) is zero; its sum of squares is the model SS they add;
// - the term statistics of the whole design, partial or sequential, each
//   term against the residual or against its error term.
//
// e() posting of the statistics (sstype, rank, term_#, errorterm_#, ss_#,
// df_#, ssdenom_#, dfdenom_#, F_#) clips negative and NaN sums to 0.
//
// Needs: the design, the sweep kernel, e() results.
#pragma once
#include <vector>

#include "engine/stats/anova_design.h"

struct AnovaHypothesis {
    std::vector<double> rows;   // h x k
    int h = 0;
    std::vector<int> tested;    // the coefficient behind each row (partial hypotheses)
};

struct AnovaTermStat {
    double ss = 0, df = 0, F = 0;       // F system missing when not tested
    double ess = 0, edf = 0;            // the error term's, when it has one
};

int anova_partial_hypothesis(const YanovaDesign &d, const TermSelection &s, AnovaHypothesis *H);
// ss and F system missing and df 0 when the hypothesis has rank 0; F also
// when mse is not positive.
int anova_hypothesis_ss(const YanovaDesign &d, const AnovaHypothesis &H, double mse, double *ss, double *F,
                        double *df);
// Residual mean square of the fit, 0 without residual df.
double anova_mse(const YanovaDesign &d);
// Statistics of every term for sums of squares of the given type.
int anova_term_stats(const YanovaDesign &d, int sstype, std::vector<AnovaTermStat> *out);
int anova_ss_post(const YanovaDesign &d);
