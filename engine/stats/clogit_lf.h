// _clogit_lf: the conditional logistic likelihood for an estimator written
// in the command language, evaluated at a given coefficient vector.
//
//   _clogit_lf depvar [indepvars] [if] [in] [weight], group(varname)
//              [offset(varname) lnf(scalar) beta(matrix) grad(matrix)
//              h(matrix) score(newvar) sorted]
//
// beta() is required with covariates and must have one column per
// covariate. lnf() receives the log likelihood (missing until it is
// computed), grad() the gradient row, h() the negative Hessian and score()
// a new variable with each observation's score in the kept groups. Groups
// are screened and noted as by _clogit; sorted promises that the data are
// already in group and outcome order. Nothing is posted in r() or e().
//
// Needs: the estimation sample, the conditional likelihood, named matrices
// and scalars.
#pragma once

int clogit_lf_cmd(int mode);
