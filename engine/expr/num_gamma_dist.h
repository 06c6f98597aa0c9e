// The gamma and chi-squared distribution functions of expressions: the
// regularized incomplete gamma ratios P(a, x) and Q(a, x) with their edge
// values, their inverses in x, the three-parameter gamma density, and the
// chi-squared functions at shape df/2 and argument x/2.
//
// Shapes lie in [1e-10, 1e17] (degrees of freedom in [2e-10, 2e17]); every
// invalid or missing argument, failure of the ratio, and failed or broken
// search gives ".". chi2_cdf and chi2_tail take (x, df), the reverse of the
// user's order; the rest take the user's order. The inverses bisect (see
// num_search.h) and poll.
//
// Needs: incomplete_gamma_ratio (num_gamma_ratio.h), num_lngamma,
// safe_ln and safe_exp, num_bisect.
#pragma once

constexpr double GAMMA_SHAPE_MIN = 1e-10;
constexpr double GAMMA_SHAPE_MAX = 1e17;
constexpr double CHI2_DF_MIN = 2e-10;
constexpr double CHI2_DF_MAX = 2e17;

double gamma_p(double a, double x);
double gamma_p_tail(double a, double x);
double gamma_p_inv(double a, double p);
double gamma_p_tail_inv(double a, double p);
double gamma_density(double a, double b, double g, double x);
double chi2_cdf(double x, double df);
double chi2_tail(double x, double df);
double chi2_inv(double df, double p);
double chi2_tail_inv(double df, double p);
double chi2_density(double df, double x);
// invchi(df, p) of early versions: the lower-tail search at 1 - p.
double chi2_tail_inv_legacy(double df, double p);
