// The Poisson distribution functions of expressions, through the gamma
// ratios: P(K <= k) = Q(k + 1, m), P(K >= k) = P(k, m), the point
// probability as a difference taken in the tail that holds k, and the
// inverses in the mean m. The count k is floored first.
//
// Kernels take the user's order; every failure is ".".
//
// Needs: the gamma distribution kernels (num_gamma_dist.h), floor_double,
// safe_exp.
#pragma once

constexpr double POISSON_MEAN_MIN = 1e-10;
constexpr double POISSON_COUNT_LIMIT = 9007199254740992.0;  // 2^53
constexpr double POISSON_PROB_MEAN_MAX = 1e8;
constexpr double POISSON_PROB_COUNT_MAX = 1e9;

double poisson_cdf(double m, double k);
double poisson_tail(double m, double k);
double poisson_prob(double m, double k);
double poisson_inv(double k, double p);
double poisson_tail_inv(double k, double p);
