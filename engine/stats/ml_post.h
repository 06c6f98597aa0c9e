// The e() results every built-in likelihood estimator posts after its own
// scalars, and the return code its fit ends with:
//
// - ml_post_fit posts e(ic), e(converged) (1 only for convergence by
//   coefficient or log-likelihood change), e(rank) and the hidden ml_state
//   that replay reads back, in that order; 0 or 950 with the results
//   cleared;
// - ml_post_row posts a 1 x n row: in the e() namespace (ns MATNS_E) under
//   the default names r1 and c1..cn, else in ns as it is; 0 or 950 with the
//   results cleared;
// - ml_fit_rc is 430 for a fit that stopped at the iteration limit or not
//   concave, so that such a fit is never reported as a success, else 0.
//
// Needs: the maximiser's record, e() results, the matrix store and stripes.
#pragma once

#include <vector>

#include "engine/stats/ml_options.h"

int ml_post_fit(const MaximizeOpts &o, double rank);
int ml_post_row(const char *name, const std::vector<double> &v, int ns);
int ml_fit_rc(const MaximizeOpts &o);
