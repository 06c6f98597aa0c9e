// Predictions after results whose coefficients are not one row of
// regressors of a built-in single-equation model:
//
//   after mlogit:  predict [type] newvar [if] [in] [, pr xb stdp stddp
//                  outcome(eq) equation(eq[,eq]) nooffset]
//   after clogit:  predict [type] newvar [if] [in] [, pc1 pu0 xb stdp
//                  nooffset]
//   after results posted by ereturn post (qreg among them):
//                  predict [type] newvar [if] [in] [, xb stdp stddp
//                  residuals equation(eq[,eq]) nooffset]
//
// An equation is named as #n (the n-th), by its name, or after mlogit by
// the outcome value; the base outcome of mlogit is the one after the last
// equation, with a linear prediction of 0. pr (the default after mlogit) is
// the probability of the outcome; stddp needs two equations and gives the
// standard error of the difference of their linear predictions. After
// clogit, pc1 (the default) is the probability of a positive outcome given
// one positive outcome in the group, pu0 that probability when the
// group's fixed effect is 0.
//
// Needs: the posted results, the new-variable set-up of predict,
// coefficient terms, the outcome labels.
#pragma once

// Whether predict_multi_cmd handles the last estimation results.
bool predict_multi_handles();

// The rest of the predict command line after those results.
int predict_multi_cmd();
