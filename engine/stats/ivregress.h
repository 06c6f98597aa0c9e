// Two-stage least squares inside _regress:
//
//   _regress y x1 x2 (x1 z1 z2) ...
//
// The parenthesized group lists the instruments; a regressor also listed
// there is exogenous, the others are instrumented. The regressors are
// reordered (instrumented first, then exogenous), projected on the
// instruments through A = (Z'Z)^- Z'X of the centred data, and the second
// stage sweeps the projected cross products; the residuals use the actual
// regressors. Robust and cluster variances take the projected regressors as
// their design. Too few instruments fail with r(481).
//
// Needs: the estimation sample, the sweep kernel, the robust variance, the
// Wald test of the model.
#pragma once
#include <string>
#include <vector>

#include "engine/stats/est_sample.h"

struct IvGroup {
    bool present = false;
    std::string inner;      // the group's text without the parentheses
};

// Finds the instrument group in the command text and rewrites the text with
// the group's members in place of the group, so that the standard parse
// reads y, the regressors, then the instruments. 0 or 198.
int ivregress_split(const char *text, std::string *rewritten, IvGroup *g);

// The number of variables the group's text names: 0 or a code.
int ivregress_group_count(const IvGroup &g, int *count);

struct IvFit {
    std::vector<double> b, G, V;   // G: the unscaled inverse of the projected cross products
    double rss = 0, tss = 0, mss = 0, mse = 0;
    double df_r = 0, df_m = 0, r2 = 0, r2_a = 0, F = 0;
    int rank = 0;
    EstSample projected;           // the design of a robust variance
};

// s holds y, the p regressors then the g group members (names in
// s.names); on return s is reduced to y and the reordered regressors.
// 0, 481, or the Break state.
int ivregress_fit(EstSample *s, int n_group, IvFit *f);
