// The studentized range distribution: the distribution function of the
// range of cc standard normal means divided by an independent estimate of
// their standard deviation on df degrees of freedom, and of the maximum of
// rr such ranges; and its inverse. Two-level Gauss-Legendre quadrature with
// compensated sums (AS 190 in its layout of intervals); the inverse is a
// secant iteration from the Jennett-Lund/AS 190.2 starting value.
//
// Arguments: cc an integer >= 2, rr an integer >= 1, df >= 2 (missing:
// infinite), q the statistic, p a probability. Invalid arguments give ".";
// q < 0 gives 0 and p = 0 gives 0. Nothing is cached between calls.
//
// Needs: normal_cdf, normal_density, inv_normal_cdf, gamma_density,
// t_tail_inv, safe_ln, the Gauss-Legendre rules of num_quadrature.h.
#pragma once

// Quadrature orders of the expression functions; an order below
// SRANGE_MIN_ORDER given to the core routines means these.
constexpr int SRANGE_OUTER_ORDER = 16;
constexpr int SRANGE_INNER_ORDER = 12;
constexpr int SRANGE_MIN_ORDER = 3;

double srange_prob(double cc, double rr, double df, double q);
double srange_invprob(double cc, double rr, double df, double p);
double tukey_prob(double cc, double df, double q);
double tukey_invprob(double cc, double df, double p);
double srange_cdf(double cc, double rr, double df, double q, int n_outer, int n_inner);
double srange_invprob_n(double cc, double rr, double df, double p, int n_outer, int n_inner);
