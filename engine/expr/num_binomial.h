// The binomial and negative binomial distribution functions of expressions,
// through the incomplete beta ratio: for X ~ Binomial(n, pi), P(X <= k) =
// 1 - I_pi(k + 1, n - k) and P(X >= k) = I_pi(k, n - k + 1); for the
// failures X before the n-th success, P(X <= k) = I_p(n, k + 1). Point
// probabilities are differences taken on the side of the mean; the
// inverses solve for the success probability with the incomplete beta
// inverses. Every failure is ".".
//
// binomial_cdf and binomial_tail expect n and k already floored (their
// handlers floor them); the other kernels floor n (binomial) and k
// themselves.
//
// Needs: the beta-family kernels (num_beta_dist.h), floor_double, safe_ln,
// safe_exp.
#pragma once

constexpr double BINOMIAL_N_MAX = 1e17;
constexpr double BINOMIAL_PMF_N_MAX = 1e6;
constexpr double NBINOMIAL_COUNT_LIMIT = 9007199254740992.0;  // 2^53
constexpr double NBINOMIAL_PMF_N_MAX = 1e6;
constexpr double NBINOMIAL_PMF_K_MAX = 1e10;

double binomial_cdf(double n, double k, double p);
double binomial_tail(double n, double k, double p);
double binomial_pmf(double n, double k, double p);
double binomial_inv(double n, double k, double p);
double binomial_tail_inv(double n, double k, double p);
// invbinomial() below version 10.
double binomial_inv_early(double n, double k, double p);

double nbinomial_cdf(double n, double k, double p);
double nbinomial_tail(double n, double k, double p);
double nbinomial_pmf(double n, double k, double p);
double nbinomial_inv(double n, double k, double q);
double nbinomial_tail_inv(double n, double k, double q);
