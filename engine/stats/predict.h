// _predict: predictions after regress, logit and probit.
//
//   _predict [type] newvar [if] [in] [, xb pr stdp residuals hat
//            cooksd rstandard rstudent nooffset]
//
// xb and stdp are defined wherever the regressors are; pr (the default
// after logit and probit) is the predicted probability; residuals (after
// regress) y - xb. The leverage (hat), Cook's distance and the standardized
// and studentized residuals are computed in the estimation sample from the
// unscaled (X'WX)^-1 with the mean squared error where their formulas
// put it, so a robust variance does not change them.
//
// Needs: the current estimation results, coefficient terms, the dataset
// store, the normal distribution.
#pragma once

int predict_cmd(int mode);

// Name of the estimation-namespace matrix that keeps (X'WX)^-1 of a
// regression.
constexpr char PREDICT_XTX_INVERSE[] = "XtXi";
