// The distribution functions built on the incomplete beta ratio I_x(a, b):
// the F distribution with its inverses, Student's t (the distribution
// function from the library, the tails and inverses through the ratio and
// T^2 ~ F(1, df)), and I_x itself with its complement and inverses. The
// inverses bisect (num_search.h) and poll; every failure is ".".
//
// Shapes lie in [1e-10, 1e17], degrees of freedom in [2e-10, 2e17]. Kernel
// parameter orders are those the other callers rely on: f_cdf and f_tail
// take (f, df1, df2); t_tail, t_prob_two_tailed, t_tail_inv and
// t_inv_two_tailed take (t or p, df); the rest the user's order.
//
// Needs: incomplete_beta_ratio (num_beta_ratio.h), bm_t_cdf
// (num_library_dist.h), num_bisect, safe_sqrt.
#pragma once

constexpr double BETA_SHAPE_MIN = 1e-10;
constexpr double BETA_SHAPE_MAX = 1e17;
constexpr double BETA_DF_MIN = 2e-10;
constexpr double BETA_DF_MAX = 2e17;
constexpr double T_ARG_MAX = 8e307;

double f_cdf(double f, double df1, double df2);
double f_tail(double f, double df1, double df2);
double f_inv(double df1, double df2, double p);
double f_tail_inv(double df1, double df2, double p);

double t_cdf(double df, double t);
double t_tail(double t, double df);
double t_prob_two_tailed(double t, double df);
double t_inv(double df, double p);
double t_tail_inv(double p, double df);
// invt() of version 6 and earlier: t >= 0 with P(|T| <= t) = p.
double t_inv_two_tailed(double p, double df);

double ibeta_lower(double a, double b, double x);
double ibeta_upper(double a, double b, double x);
double ibeta_inv(double a, double b, double p);
double ibeta_tail_inv(double a, double b, double p);

// I_x(a, b) by the ratio for shapes in [1e-10, 1e17] and 0 < x < 1 (y =
// 1 - x given separately), or "." on its error; which 0 gives I, 1 gives
// 1 - I.
double beta_ratio_value(double a, double b, double x, double y, int which);
