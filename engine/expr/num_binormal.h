// The bivariate standard normal distribution function P(X <= h, Y <= k)
// with correlation r, from Phi and Owen's power series for T(h, a)
// (the exchange identity when |b| > |h|). Missing or out-of-domain
// arguments give "."; results below 1e-15 are 0; a series that has not
// converged in 30000 terms gives ".".
//
// Needs: normal_cdf, safe_exp, safe_acos.
#pragma once

double binormal(double h, double k, double r);
// The series term used by binormal; ref only scales its stopping rule.
double owen_t_series(double h, double b, double ref);
