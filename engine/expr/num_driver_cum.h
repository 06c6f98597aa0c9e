// The distribution functions and quantile start values of the
// parameter-solving drivers: standard normal, Student's t, noncentral t,
// Poisson, negative binomial and gamma, each writing both tails (cum =
// P(X <= x), ccum = 1 - cum); the standard normal quantile by Newton's
// method from the AS 70 start; and the four-term expansion that starts the
// t quantile. Arguments by address; nothing reports an error: what the
// ratio kernels leave is passed on.
//
// Needs: normal_cdf (num_normal.h), beta_ratio (num_beta_ratio.h),
// gamma_ratio (num_gamma_ratio.h), sf_log_gamma (num_special.h),
// normal_quantile_start (num_elementary.h).
#pragma once

void cum_normal(const double *x, double *cum, double *ccum);
void cum_t(const double *t, const double *df, double *cum, double *ccum);
void cum_noncentral_t(const double *t, const double *df, const double *pnonc, double *cum, double *ccum);
void cum_poisson(const double *s, const double *xlam, double *cum, double *ccum);
// S failures before success number xn, success probability pr, ompr = 1 - pr.
void cum_negative_binomial(const double *s, const double *xn, const double *pr, const double *ompr, double *cum,
                           double *ccum);
void cum_gamma(const double *x, const double *a, double *cum, double *ccum);
// z with Phi(z) = p; the smaller of p and q = 1 - p decides the tail.
double normal_quantile(const double *p, const double *q);
double t_quantile_start(const double *p, const double *q, const double *df);
