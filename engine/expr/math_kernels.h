// Missing-aware math kernels of the expression language.
//
// Short functions on doubles that never fail and never print: an argument
// outside the domain, and a result that would be infinite, not a number or
// at or above the missing value ".", give system missing instead. The
// evaluator calls them for the elementary functions and the power operator;
// other subsystems call the same kernels so that one domain rule holds
// everywhere. safe_sqrt, safe_ln and safe_pow take a missing argument as a
// large number: callers turn missing arguments into "." first.
//
// Needs: the numeric limits (engine/system/numeric_limits.h).
#pragma once
#include <cstdint>

constexpr double KERNEL_EXP_CUT = 709.0;     // beyond it exponentials give "." or 0
constexpr double KERNEL_TRIG_CUT = 1e18;     // sin, cos and tan refuse larger arguments
constexpr int KERNEL_POW_INT_MAX = 64;       // integer powers by repeated products
constexpr int KERNEL_FACTORIAL_MAX = 167;
constexpr int KERNEL_FACTORIAL_TABLE = 60;

// Set by a floating-point-exception handler; nothing raises such signals in
// this build, so it stays 0 unless a caller sets it.
extern int fpe_flag;

double safe_sqrt(double x);
double safe_ln(double x);
double safe_exp(double x);
double safe_pow(double a, double b);
double safe_sin(double x);
double safe_cos(double x);
double safe_tan(double x);
double safe_asin(double x);
double safe_acos(double x);
double safe_atan(double x);
double safe_atan2(double y, double x);
double safe_sinh(double x);
double safe_cosh(double x);
double safe_tanh(double x);
double safe_asinh(double x);
double safe_acosh(double x);
double safe_atanh(double x);
double safe_logit(double x);
double safe_invlogit(double x);
double safe_cloglog(double x);
double safe_invcloglog(double x);
double expr_hypot(double a, double b);
double safe_factorial(double x);
double scaled_epsilon(double x);
double binary_exponent(double x);

// The old congruential generator: state = state * 69069 mod 2^31, result
// state / 2^31. The seed setting stores |n| with its lowest bit set (1001
// for 0).
extern int32_t lcg_state;
double lcg_uniform();
void lcg_seed(int64_t n);

// Functions of the expression language built on the kernels.
double expr_mod(double x, double y);           // never negative; "." for y <= 0
double expr_maxmin(const double *args, int n, bool want_max);  // args in written order
double expr_autocode(double x, double n, double x0, double x1);
double expr_sign(double x);
double expr_abs(double x);
double expr_log10(double x);
double expr_int(double x);     // toward zero; a missing x unchanged
double expr_floor(double x);   // missing unchanged
double expr_ceil(double x);    // missing unchanged
double expr_round(double x, double unit);  // to a multiple of unit; missing x unchanged
double expr_lnfactorial(double x);
double expr_float(double x);   // to float precision; missing unchanged

// Selection and comparison helpers; args[0] is the first argument as
// written, n the number of arguments.
double expr_cond(const double *args, int n);      // (x, a, b) or (x, a, b, c)
double expr_recode(const double *args, int n);    // (x, x1, ..., xn)
double expr_irecode(const double *args, int n);   // (x, x1, ..., xn)
double expr_inlist(const double *args, int n);    // (z, a, b, ...)
double expr_inrange(double z, double a, double b);
double expr_clip(double x, double a, double b);
double expr_chop(double x, double n);
// reldif with equal values (missing ones included) giving 0 from version 8.
double expr_reldif_versioned(double x, double y);
