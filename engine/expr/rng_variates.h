// Random variates of the expression language and of the programming
// language's samplers: the fill kernels rv_fill_* write n draws to out[0],
// out[stride], ... from one stream (RNG_BY_SETTING, RNG_USE_KISS32 or
// RNG_USE_MT64, rng_functions.h); the one-draw functions rv_* call them
// with n = 1.
//
// Parameters that are missing, not finite or outside the distribution's
// domain make every written value "."; so does a draw that is not finite.
// Discrete draws are exact: the Poisson and binomial samplers are Hoermann's
// transformed rejection (PTRS, BTRS) for large means and inversion from the
// mode otherwise; the hypergeometric is inversion from the mode. Gamma draws
// are Marsaglia and Tsang's; beta and t are built from gamma draws on the
// log scale so that small shapes do not underflow. Normal, logistic,
// Weibull and exponential draws invert the distribution function.
//
// Every RV_POLL_DRAWS draws a kernel counts one poll step and stops at
// Break, leaving the rest of out unwritten; it then returns false.
//
// Needs: the uniform streams (rng_functions.h, rng_kiss32.h,
// engine/system/mt64.h), the distribution kernels it inverts, num_lngamma,
// num_poll_break.
#pragma once

constexpr int RV_POLL_DRAWS = 500;
// Counts (binomial n, hypergeometric N) and the Poisson mean are kept where
// every draw is an exact whole double.
constexpr double RV_COUNT_MAX = 9007199254740992.0;  // 2^53
constexpr double RV_POISSON_MEAN_MAX = 1e15;
// A standard deviation below this gives the mean itself.
constexpr double RV_SD_TINY = 1e-307;

bool rv_fill_normal(double m, double s, int n, double *out, int stride, int stream);
bool rv_fill_logistic(double m, double s, int n, double *out, int stride, int stream);
bool rv_fill_weibull(double a, double b, double g, int n, double *out, int stride, int stream);
bool rv_fill_weibullph(double a, double b, double g, int n, double *out, int stride, int stream);
bool rv_fill_exponential(double b, int n, double *out, int stride, int stream);
bool rv_fill_igaussian(double m, double a, int n, double *out, int stride, int stream);
bool rv_fill_beta(double a, double b, int n, double *out, int stride, int stream);
bool rv_fill_gamma(double a, double b, int n, double *out, int stride, int stream);
bool rv_fill_t(double df, int n, double *out, int stride, int stream);
bool rv_fill_poisson(double m, int n, double *out, int stride, int stream);
bool rv_fill_binomial(double n, double p, int count, double *out, int stride, int stream);
bool rv_fill_nbinomial(double n, double p, int count, double *out, int stride, int stream);
bool rv_fill_hypergeometric(double N, double K, double n, int count, double *out, int stride, int stream);

double rv_normal(double m, double s, int stream);
double rv_logistic(double m, double s, int stream);
double rv_weibull(double a, double b, double g, int stream);
double rv_weibullph(double a, double b, double g, int stream);
double rv_exponential(double b, int stream);
double rv_igaussian(double m, double a, int stream);
double rv_beta(double a, double b, int stream);
double rv_gamma(double a, double b, int stream);
double rv_chi2(double df, int stream);
double rv_t(double df, int stream);
double rv_poisson(double m, int stream);
double rv_binomial(double n, double p, int stream);
double rv_nbinomial(double n, double p, int stream);
double rv_hypergeometric(double N, double K, double n, int stream);

// The expression door: the number of arguments of a random-variate opcode
// (-1 for any other), and its value for the arguments as written.
int rv_expr_arity(int op);
double rv_expr_value(int op, const double *args);
