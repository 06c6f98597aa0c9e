// The Newton-Raphson maximiser shared by the built-in likelihood
// estimators: step halving when the objective gets worse, convergence by
// coefficient change (with the scaled-gradient test), by log-likelihood
// change or at the iteration limit, and the iteration log.
//
// The evaluator returns f = minus the log likelihood, its gradient g and its
// Hessian H (k x k, row-major, leading dimension k). On return b holds the
// estimates, H the inverse Hessian (the conventional variance) and the
// record the maximum, the iteration count and the state: a fit that hit the
// iteration limit, or whose Hessian could not be inverted at the end
// (not concave), is never reported as converged.
//
// Needs: the sweep kernel, the output primitives, number formats.
#pragma once

#include "engine/stats/ml_options.h"

using MlEvaluator = int (*)(MaximizeOpts *o, const double *b, double *f, double *g, double *H, int mode);

// 0, 430 (missing likelihood after a step, or more than 50 halvings), the
// evaluator's code or the Break state.
int maximize_loglik(MaximizeOpts *o, MlEvaluator eval, double *b, double *g, double *H);
