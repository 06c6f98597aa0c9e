// Closed-form distribution functions: Weibull in its scale form and its
// proportional-hazards form (with a location g), exponential, and logistic.
// Each family has a distribution function, tail, density and two
// quantiles. Arguments: a shape, b scale (or hazard multiplier), g
// location, m mean, s scale, x point, p probability. Infinite, NaN or
// missing arguments and values outside the domain give "."; so does a
// result that is not a finite non-missing number. Near 0 the forms
// 1 - exp(-t) and ln(1 - p) use their series.
//
// Needs: safe_exp, safe_ln (math_kernels.h).
#pragma once

double weibull_cdf(double a, double b, double g, double x);
double weibull_tail(double a, double b, double g, double x);
double weibull_den(double a, double b, double g, double x);
double weibull_inv(double a, double b, double g, double p);
double weibull_tail_inv(double a, double b, double g, double p);
double weibullph_cdf(double a, double b, double g, double x);
double weibullph_tail(double a, double b, double g, double x);
double weibullph_den(double a, double b, double g, double x);
double weibullph_inv(double a, double b, double g, double p);
double weibullph_tail_inv(double a, double b, double g, double p);

double exponential_cdf(double b, double x);
double exponential_tail(double b, double x);
double exponential_den(double b, double x);
double exponential_inv(double b, double p);
double exponential_tail_inv(double b, double p);

double logistic_cdf(double m, double s, double x);
double logistic_tail(double m, double s, double x);
double logistic_den(double m, double s, double x);
double logistic_inv(double m, double s, double p);
double logistic_tail_inv(double m, double s, double p);
