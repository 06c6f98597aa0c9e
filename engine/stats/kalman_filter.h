// _kalman1 yhat mse llf : y F M2 Q A H Xi M7 R P [if] [in] [, stateonly p0 primeiter(#)]
//
// A Kalman filter for one observation equation over a time-set dataset:
// y_t = a x_t + H' xi_t + w_t (Var w = R), xi_(t+1) = F xi_t + v (Var v = Q).
// At each selected observation it stores the one-step forecast of y, its
// mean squared error and the observation's log-likelihood contribution
// (0 where y or an exogenous value is missing, which also skips the
// update), predicting the state once per time unit of each gap. The
// exogenous variables are the column names of A ("_cons" the constant).
// On success Xi and P are replaced by the state and covariance after the
// last selected observation; on failure the matrices are left alone and the
// variables keep what was written. The second and seventh matrices are
// read and ignored.
//
// Needs: the time-series settings, the matrix store and stripes, the sweep
// inverse, the parse record.
#pragma once

int kalman1_cmd(int mode);
