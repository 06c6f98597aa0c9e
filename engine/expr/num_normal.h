// The normal distribution: Phi and its logarithm, the density and its
// logarithm (standard and with location and scale), the absolute moments of
// a normal variable, and the inverse of Phi.
//
// Pure functions of doubles. Routines that check their arguments give "."
// for a missing one (never an extended missing value) and for arguments out
// of the domain; normal_density does not check (its callers do). Phi follows
// Cody's ANORM (ACM TOMS 715) and is exactly 0.5 at 0, 1 from 8.572 and 0
// below -37.519; ln Phi keeps its accuracy far into the lower tail through a
// continued fraction of the Mills ratio; the inverse is Wichura's AS 241.
//
// Needs: safe_exp, safe_ln, safe_pow, safe_sqrt (math_kernels.h),
// num_lngamma and lnfactorial (num_gamma.h), round_to_unit (num_round.h).
#pragma once

constexpr double NORMAL_SQRT_2PI = 2.5066282746310007;
constexpr double NORMAL_INV_SQRT_2PI = 0.3989422804014327;

double normal_cdf(double z);
double normal_density(double x);
double normal_density_ms(double x, double m, double s);
double normal_log_density(double x);
double normal_log_density_ms(double x, double m, double s);
double normal_log_cdf(double z);
// ln Phi(z) for z < -37.519.
double normal_log_cdf_tail(double z);
// E|X|^k for X normal with mean m and standard deviation s (_Eabsk).
double normal_abs_moment(double m, double s, double k);
double inv_normal_cdf(double p);
