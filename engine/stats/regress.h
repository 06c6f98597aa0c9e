// _regress: linear regression by least squares.
//
//   _regress [depvar [indepvars]] [if] [in] [weight] [, noconstant
//            hascons tsscons mse1 dof(#) robust cluster(varname) hc2 hc3
//            score(newvar) absorb(varname) fe level(#) beta eform(text)
//            depname(name) noheader notable plus]
//
// The fit centres the data about the (weighted) means when a constant is
// fitted, sweeps the centred cross products (collinear regressors are
// omitted with a note and keep a zero coefficient), and takes the residual
// sum of squares from a second pass. e(V) is the variance mse*(X'WX)^-1, or
// the sandwich under robust, cluster(), hc2 or hc3. absorb() fits the
// slopes within the categories of one variable (its group means swept out,
// their degrees of freedom taken from the residual ones). Without a
// variable list the last regression is shown again.
//
// Needs: the estimation sample and posting, the robust variance, the Wald
// test of the model, the regression header and the coefficient table.
#pragma once

int regress_cmd(int mode);
// The display of the current regression results (also the replay): 0, 301.
struct CoefTableOpts;
// eform: the title of exponentiated coefficients, null or empty for none;
// plus leaves the table open for rows the caller adds; display: the
// table's display options (null: none given).
int regress_display(bool header, bool table, bool beta, const char *eform = nullptr, bool plus = false,
                    const CoefTableOpts *display = nullptr);
