// The inverse Gaussian distribution with mean m and shape a (density, log
// density, distribution function, tail and the two quantiles, found by a
// grid bracket and Illinois false position), and the log density of the
// inverse-gamma distribution. Arguments in the user's order; every failure,
// missing or non-finite value is ".".
//
// Needs: normal_cdf, normal_log_cdf, num_lngamma, safe_ln, safe_exp,
// safe_sqrt.
#pragma once

constexpr double IGAUSS_INV_SHAPE_MAX = 1e8;
constexpr double IGAUSS_INV_P_EDGE = 1e-10;
constexpr int IGAUSS_SOLVE_STEPS = 1000;

double igaussian_cdf(double m, double a, double x);
double igaussian_tail(double m, double a, double x);
double igaussian_den(double m, double a, double x);
double igaussian_log_den(double m, double a, double x);
double igaussian_inv(double m, double a, double p);
double igaussian_tail_inv(double m, double a, double p);
double inv_gamma_log_den(double a, double b, double x);
