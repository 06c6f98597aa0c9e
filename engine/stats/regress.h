// _regress: linear regression by least squares.
//
//   _regress [depvar [indepvars]] [if] [in] [weight] [, noconstant
//            robust cluster(varname) hc2 hc3 level(#) beta noheader notable]
//
// The fit centres the data about the (weighted) means when a constant is
// fitted, sweeps the centred cross products (collinear regressors are
// omitted with a note and keep a zero coefficient), and takes the residual
// sum of squares from a second pass. e(V) is the variance mse*(X'WX)^-1, or
// the sandwich under robust, cluster(), hc2 or hc3. Without a variable list
// the last regression is shown again.
//
// Needs: the estimation sample and posting, the robust variance, the Wald
// test of the model, the regression header and the coefficient table.
#pragma once

int regress_cmd(int mode);
// The display of the current regression results (also the replay): 0, 301.
struct CoefTableOpts;
// display: the table's display options (NULL: none given).
int regress_display(bool header, bool table, bool beta, const CoefTableOpts *display = nullptr);
