// The random-number functions of expressions on the engine's two uniform
// generators: the generator choice, uniform draws on a range and uniform
// integers, the sort tie-break draw of __sys_rndobs, and one entry through
// which the evaluator runs every random-number opcode built here.
//
// Generator selector: 0 by the settings (set rng kiss32 / mt64; under
// default KISS32 below user version 14, MT64 from 14 on), 1 KISS32, 2 MT64.
// The kernels never fail: bad arguments give system missing ".".
//
// Random variates are answered through rng_variates.h.
//
// Needs: KISS32 (rng_kiss32.h), MT64 and the sort tie-break generator
// (engine/system), the old congruential generator `lcg_uniform`
// (math_kernels.h), the settings `rng_setting`, `userversion` and
// `version_in_force`, and the numeric limits.
#pragma once

// Selector values.
constexpr int RNG_BY_SETTING = 0;
constexpr int RNG_USE_KISS32 = 1;
constexpr int RNG_USE_MT64 = 2;

// True when selector gen resolves to the Mersenne Twister.
bool rng_choose_mt64(int gen);
// One uniform (0,1) draw from the selected generator; selector 0 falls back
// to the old 31-bit generator under versions before 3.2.
double rng_uniform01(int gen);
// The old generator's draw (uniform0(), runiform0()).
double uniform0_draw();

// Uniform on (a,b): (a + b u) - a u from one draw.
double rng_runiform(double a, double b, int gen);
// A uniform whole-number step from a up to b (floor(a) when the floors
// agree); ranges beyond +-2^53 give ".".
double rng_runiformint(double a, double b, int gen);
inline double runiform_kernel(double a, double b, int gen) { return rng_runiform(a, b, gen); }
inline double runiformint_kernel(double a, double b, int gen) { return rng_runiformint(a, b, gen); }

// A random integer lo..hi from the sort tie-break generator; "." when
// hi < lo or either lies outside 1..2147483620.
double rng_sys_rndobs(double lo, double hi);
// Always ".".
double rng_sys_kiss64(double a, double b);

// The evaluator's entry: the number of numeric arguments of opcode op when
// it is a random-number opcode run here, else -1.
int rng_expr_arity(int op);
// The value of opcode op for its arguments in the order the user wrote
// them (args[0] the first); only for opcodes with rng_expr_arity >= 0.
double rng_expr_value(int op, const double *args);
// n successive values of a random-number opcode that takes no arguments
// into out[0..n), drawn as n calls of rng_expr_value would draw them; false,
// nothing drawn, for any other opcode.
bool rng_expr_fill(int op, double *out, int n);
