// The missing-aware math kernels: domain edges, cut-offs and exactness.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/expr/math_kernels.h"
#include "engine/system/numeric_limits.h"

namespace {

constexpr double DOT = MissingValue::DOUBLE_DOT;
const double A = MissingValue::of_double(1);  // .a
const double B = MissingValue::of_double(2);  // .b

struct Case1 {
    const char *what;
    double (*fn)(double);
    double x;
    double expect;  // DOT: system missing
};

void check(const char *what, double got, double expect) {
    if (MissingValue::is_missing(expect) || std::isnan(expect)) {
        EXPECT_EQ(std::bit_cast<uint64_t>(got), std::bit_cast<uint64_t>(expect)) << what;
    } else {
        EXPECT_DOUBLE_EQ(got, expect) << what;
    }
}

TEST(MathKernels, OneArgumentTable) {
    const double pi = 3.141592653589793;
    const Case1 cases[] = {
        {"exp(709)", safe_exp, 709, std::exp(709.0)},
        {"exp(709.5)", safe_exp, 709.5, DOT},
        {"exp(-709.5)", safe_exp, -709.5, 0},
        {"exp(.)", safe_exp, DOT, DOT},
        {"sqrt(-1)", safe_sqrt, -1, DOT},
        {"sqrt(4)", safe_sqrt, 4, 2},
        {"ln(0)", safe_ln, 0, DOT},
        {"ln(-1)", safe_ln, -1, DOT},
        {"sin(1e18)", safe_sin, 1e18, std::sin(1e18)},
        {"sin(-1e18)", safe_sin, -1e18, std::sin(-1e18)},
        {"sin(2e18)", safe_sin, 2e18, DOT},
        {"cos(.)", safe_cos, DOT, DOT},
        {"tan(2e18)", safe_tan, 2e18, DOT},
        {"asin(1)", safe_asin, 1, pi / 2},
        {"asin(-1)", safe_asin, -1, -pi / 2},
        {"asin(1.0000001)", safe_asin, 1.0000001, DOT},
        {"acos(-1)", safe_acos, -1, pi},
        {"acos(1)", safe_acos, 1, 0},
        {"acos(.)", safe_acos, DOT, DOT},
        {"atan(.)", safe_atan, DOT, DOT},
        {"cosh(-710)", safe_cosh, -710, DOT},
        {"cosh(710)", safe_cosh, 710, DOT},
        {"cosh(709)", safe_cosh, 709, std::cosh(709.0)},
        {"cosh(709.5)", safe_cosh, 709.5, std::cosh(709.5)},
        {"cosh(-709.5)", safe_cosh, -709.5, DOT},
        {"sinh(.)", safe_sinh, DOT, DOT},
        {"tanh(0)", safe_tanh, 0, 0},
        {"tanh(-1000)", safe_tanh, -1000, -1},
        {"tanh(1000)", safe_tanh, 1000, 1},
        {"asinh(1e200)", safe_asinh, 1e200, std::log(1e200) + std::log(2.0)},
        {"asinh(-1e200)", safe_asinh, -1e200, -(std::log(1e200) + std::log(2.0))},
        {"asinh(0)", safe_asinh, 0, 0},
        {"acosh(0.5)", safe_acosh, 0.5, DOT},
        {"acosh(1)", safe_acosh, 1, 0},
        {"acosh(1e200)", safe_acosh, 1e200, std::log(1e200) + std::log(2.0)},
        {"atanh(1)", safe_atanh, 1, DOT},
        {"atanh(-1)", safe_atanh, -1, DOT},
        {"atanh(.)", safe_atanh, DOT, DOT},
        {"logit(0)", safe_logit, 0, DOT},
        {"logit(1)", safe_logit, 1, DOT},
        {"logit(.5)", safe_logit, 0.5, 0},
        {"invlogit(0)", safe_invlogit, 0, 0.5},
        {"invlogit(800)", safe_invlogit, 800, 1},
        {"invlogit(-800)", safe_invlogit, -800, 0},
        {"cloglog(1e-17)", safe_cloglog, 1e-17, DOT},
        {"cloglog(1)", safe_cloglog, 1, DOT},
        {"invcloglog(710)", safe_invcloglog, 710, DOT},
        {"invcloglog(700)", safe_invcloglog, 700, 1},
        {"factorial(0)", safe_factorial, 0, 1},
        {"factorial(5)", safe_factorial, 5, 120},
        {"factorial(168)", safe_factorial, 168, DOT},
        {"factorial(2.5)", safe_factorial, 2.5, DOT},
        {"factorial(-1)", safe_factorial, -1, DOT},
        {"binexp(1)", binary_exponent, 1, 0},
        {"binexp(0.75)", binary_exponent, 0.75, -1},
        {"binexp(0)", binary_exponent, 0, -1023},
        {"eps(1)", scaled_epsilon, 1, 2.220446049250313e-16},
        {"eps(-2)", scaled_epsilon, -2, 4.440892098500626e-16},
        {"sign(-0.5)", expr_sign, -0.5, -1},
        {"sign(.)", expr_sign, DOT, DOT},
        {"abs(.a)", expr_abs, A, DOT},
        {"abs(-3)", expr_abs, -3, 3},
        {"log10(0)", expr_log10, 0, DOT},
        {"log10(1000)", expr_log10, 1000, std::log(1000.0) / std::log(10.0)},
        {"int(-2.7)", expr_int, -2.7, -2},
        {"int(2.7)", expr_int, 2.7, 2},
        {"int(-3)", expr_int, -3, -3},
        {"int(.b)", expr_int, B, B},
        {"floor(-0.5)", expr_floor, -0.5, -1},
        {"ceil(.a)", expr_ceil, A, A},
        {"lnfactorial(3)", expr_lnfactorial, 3, std::log(6.0)},
        {"lnfactorial(3.000001)", expr_lnfactorial, 3.000001, std::log(6.0)},
        {"lnfactorial(2.5)", expr_lnfactorial, 2.5, DOT},
        {"float(.a)", expr_float, A, A},
        {"float(0.1)", expr_float, 0.1, static_cast<double>(0.1f)},
    };
    for (const Case1 &c : cases) check(c.what, c.fn(c.x), c.expect);
    EXPECT_TRUE(std::isfinite(safe_factorial(167)));
}

TEST(MathKernels, PowerRules) {
    struct Case {
        double a, b, expect;
    };
    const Case cases[] = {
        {0, 0, 1},       {0, -1, DOT},    {0, 2, 0},
        {2, 10, 1024},   {-2, 3, -8},     {-8, 1.0 / 3, DOT},
        {10, 400, DOT},  {10, -400, 0},   {2, -1, 0.5},
        {2, -2, 0.25},   {2, 0.5, std::exp(0.5 * std::log(2.0))},
        {-2, 100, std::exp(100 * std::log(2.0))},
        {1e308, 2, DOT},
    };
    for (const Case &c : cases) check("pow", safe_pow(c.a, c.b), c.expect);
    // Beyond the integer range the logarithm is used: negative and inexact.
    double r = safe_pow(-2, 65);
    EXPECT_LT(r, 0);
    EXPECT_NEAR(r, -3.689e19, 1e16);
    fpe_flag = 1;
    check("pow with fpe", safe_pow(2, 3), DOT);
    fpe_flag = 0;
}

TEST(MathKernels, TwoAndMoreArguments) {
    check("mod(-1,3)", expr_mod(-1, 3), 2);
    check("mod(5,0)", expr_mod(5, 0), DOT);
    check("mod(5,-2)", expr_mod(5, -2), DOT);
    check("mod(.,3)", expr_mod(DOT, 3), DOT);
    check("mod(7.5,2)", expr_mod(7.5, 2), 1.5);
    check("atan2(.,1)", safe_atan2(DOT, 1), DOT);
    check("hypot(3,4)", expr_hypot(3, 4), 5);
    check("hypot(0,0)", expr_hypot(0, 0), 0);
    EXPECT_NEAR(expr_hypot(1e300, 1e300), 1.4142135623730951e300, 1e286);

    const double a1[] = {DOT, 2, 5};
    check("max(.,2,5)", expr_maxmin(a1, 3, true), 5);
    const double a2[] = {DOT, DOT};
    check("min(.,.)", expr_maxmin(a2, 2, false), DOT);
    const double a3[] = {3, 3};
    check("max(3,3)", expr_maxmin(a3, 2, true), 3);
    const double a4[] = {4, A, -1};
    check("min(4,.a,-1)", expr_maxmin(a4, 3, false), -1);

    check("autocode(2.5,4,0,10)", expr_autocode(2.5, 4, 0, 10), 2.5);
    check("autocode(11,4,0,10)", expr_autocode(11, 4, 0, 10), 10);
    check("autocode(-3,4,0,10)", expr_autocode(-3, 4, 0, 10), 2.5);
    check("autocode(.,4,0,10)", expr_autocode(DOT, 4, 0, 10), DOT);
    check("autocode(.a,4,0,10)", expr_autocode(A, 4, 0, 10), A);
    check("autocode(5,1000,0,10)", expr_autocode(5, 1000, 0, 10), DOT);

    struct R {
        double x, unit, expect;
    };
    const R rounds[] = {
        {2.5, 1, 3},   {-2.5, 1, -2}, {-0.6, 1, -1}, {-0.4, 1, 0},
        {7, 0, 7},     {A, 0, A},     {3, DOT, DOT}, {3, B, DOT},
        {A, 1, A},     {A, 2, A},     {A, B, DOT},   {5, -2, 4},
    };
    for (const R &c : rounds) check("round", expr_round(c.x, c.unit), c.expect);
    EXPECT_NEAR(expr_round(1234.5678, 0.01), 1234.57, 1e-9);
}

TEST(MathKernels, SelectionHelpers) {
    const double c3[] = {DOT, 1, 2}, c4[] = {DOT, 1, 2, 3}, c0[] = {0, 1, 2};
    check("cond(.,1,2)", expr_cond(c3, 3), 1);
    check("cond(.,1,2,3)", expr_cond(c4, 4), 3);
    check("cond(0,1,2)", expr_cond(c0, 3), 2);
    struct L {
        double x;
        double expect_recode, expect_irecode;
    };
    const L cuts[] = {{5, 6, 2}, {7, 6, 3}, {1, 2, 0}, {2, 2, 0}, {DOT, DOT, DOT}, {A, A, DOT}};
    for (const L &c : cuts) {
        const double args[] = {c.x, 2, 4, 6};
        check("recode", expr_recode(args, 4), c.expect_recode);
        check("irecode", expr_irecode(args, 4), c.expect_irecode);
    }
    const double down[] = {3, 4, 2};
    check("recode descending", expr_recode(down, 3), DOT);
    check("irecode descending", expr_irecode(down, 3), DOT);
    const double in1[] = {A, 1, A}, in2[] = {2, 1, 3};
    check("inlist(.a,1,.a)", expr_inlist(in1, 3), 1);
    check("inlist(2,1,3)", expr_inlist(in2, 3), 0);
    check("inrange(5,.,3)", expr_inrange(5, DOT, 3), 0);
    check("inrange(5,3,.)", expr_inrange(5, 3, DOT), 1);
    check("inrange(.,1,9)", expr_inrange(DOT, 1, 9), 0);
    check("inrange(5,.,.)", expr_inrange(5, DOT, DOT), 1);
    check("clip(5,6,4)", expr_clip(5, 6, 4), DOT);
    check("clip(5,.,3)", expr_clip(5, DOT, 3), 3);
    check("clip(5,7,.)", expr_clip(5, 7, DOT), 7);
    check("clip(.a,1,2)", expr_clip(A, 1, 2), A);
    check("chop(2.9999999,0.001)", expr_chop(2.9999999, 0.001), 3);
    check("chop(2.5,0.1)", expr_chop(2.5, 0.1), 2.5);
    check("chop(2.5,-1)", expr_chop(2.5, -1), DOT);
}

TEST(MathKernels, CongruentialGenerator) {
    int32_t saved = lcg_state;
    lcg_state = 1001;
    double u = lcg_uniform();
    uint32_t expect = (1001u * 69069u) & 0x7FFFFFFFu;
    EXPECT_EQ(static_cast<uint32_t>(lcg_state), expect);
    EXPECT_DOUBLE_EQ(u, expect / 2147483648.0);
    EXPECT_NEAR(u, 0.0322, 1e-4);
    lcg_seed(0);
    EXPECT_EQ(lcg_state, 1001);
    lcg_seed(-4);
    EXPECT_EQ(lcg_state, 5);
    lcg_state = saved;
}

}  // namespace
