// Hypergeometric point and cumulative probabilities, and the expected
// reciprocal of a positive hypergeometric or binomial count.
//
// hypergeom_prob and hypergeom_cdf take (N, K, n, k), floored: a sample of
// n from N items of which K have the attribute, X the count with it.
// Point probabilities come from a direct product for N <= 10000 and from
// ln Gamma otherwise; the cumulative sums the shorter tail from the point
// probability with a scaled, compensated recurrence. The cumulative accepts
// N <= 100000 only.
//
// e1overk_hyp and e1overk_bin take whole (N, K, n) and give E[1/X | X >= 1];
// their loops poll and stop with "." on Break. Every failure is ".".
//
// Needs: num_lngamma, safe_exp, safe_ln, round_to_unit, num_poll_break.
#pragma once

constexpr double HYPERGEOM_PROB_N_LIMIT = 9007199254740992.0;  // 2^53
constexpr double HYPERGEOM_CDF_N_MAX = 100000;
constexpr double HYPERGEOM_DIRECT_N_MAX = 10000;

double hypergeom_prob(double N, double K, double n, double k);
double hypergeom_cdf(double N, double K, double n, double k);
double e1overk_hyp(double N, double K, double n);
double e1overk_bin(double N, double K, double n);
