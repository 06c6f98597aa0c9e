#include "engine/expr/math_kernels.h"

#include <bit>
#include <cmath>
#include <cstdlib>

#include "engine/expr/num_convert.h"
#include "engine/expr/num_gamma.h"
#include "engine/expr/num_round.h"
#include "engine/system/numeric_limits.h"
#include "engine/system/settings.h"

int fpe_flag = 0;
int32_t lcg_state = 1001;

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kLn2 = 0.6931471805599453;

inline double dot() { return system_missing; }
// Missing in the kernels' sense: at or above "." or not a number.
// Infinity, NaN and values at or above "." all become ".".
inline double guard(double r) { return num_is_missing_or_nan(r) || std::isinf(r) ? dot() : r; }

// sqrt of the largest non-missing double; above it x*x overflows.
double root_max() { return std::sqrt(num_maxdouble); }

// Repeated products for integer powers keep 2^10 exactly 1024.
double int_power(double base, int n) {
    double r = base;
    for (int i = 1; i < n; ++i) r *= base;
    return num_is_missing_or_nan(r) || std::isinf(r) ? dot() : r;
}

double exp_cut(double g) {
    if (std::isnan(g) || g > KERNEL_EXP_CUT) return dot();
    if (g < -KERNEL_EXP_CUT) return 0;
    return std::exp(g);
}

bool factorial_ready = false;
double factorial_table[KERNEL_FACTORIAL_TABLE];

double machine_eps = 1.0;

}  // namespace

double safe_sqrt(double x) { return x < 0 ? dot() : std::sqrt(x); }

double safe_ln(double x) { return x <= 0 || std::isnan(x) ? dot() : std::log(x); }

double safe_exp(double x) { return exp_cut(x); }

double safe_pow(double a, double b) {
    if (b == 0) return 1;
    if (a == 0) return b > 0 ? 0 : dot();
    if (b >= 1 && b <= KERNEL_POW_INT_MAX) {
        if (fpe_flag) return dot();
        if (b == std::floor(b)) return int_power(a, static_cast<int>(b));
    } else if (b >= -KERNEL_POW_INT_MAX && b <= -1) {
        if (fpe_flag) return dot();
        if (b == std::floor(b)) {
            double r = 1 / a;
            if (num_is_missing_or_nan(r) || std::isinf(r)) return dot();
            if (b == -1) return r;
            return int_power(r, static_cast<int>(-b));
        }
    }
    if (a > 0) return exp_cut(b * std::log(a));
    if (b != std::floor(b)) return dot();
    double r = exp_cut(b * std::log(-a));
    if (num_is_missing_or_nan(r)) return dot();
    return std::floor(b / 2) != b / 2 ? -r : r;
}

double safe_sin(double x) {
    return x < -KERNEL_TRIG_CUT || !(x <= KERNEL_TRIG_CUT) ? dot() : std::sin(x);
}

double safe_cos(double x) {
    return x < -KERNEL_TRIG_CUT || !(x <= KERNEL_TRIG_CUT) ? dot() : std::cos(x);
}

double safe_tan(double x) {
    if (x < -KERNEL_TRIG_CUT || !(x <= KERNEL_TRIG_CUT)) return dot();
    double c = std::cos(x);
    return c == 0 ? dot() : std::sin(x) / c;
}

double safe_asin(double x) {
    if (x == 1) return kPi / 2;
    if (x == -1) return -kPi / 2;
    if (num_is_missing_or_nan(x)) return dot();
    double c = safe_sqrt(1 - x * x);
    if (num_is_missing_or_nan(c)) return dot();
    double q = x / c;
    return num_is_missing_or_nan(q) || std::isinf(q) ? dot() : std::atan(q);
}

double safe_acos(double x) {
    if (x == 1) return 0;
    if (x == -1) return kPi;
    if (num_is_missing_or_nan(x)) return dot();
    double c = safe_sqrt(1 - x * x);
    if (num_is_missing_or_nan(c)) return dot();
    double q = x / c;
    return num_is_missing_or_nan(q) || std::isinf(q) ? dot() : kPi / 2 - std::atan(q);
}

double safe_atan(double x) { return num_is_missing_or_nan(x) ? dot() : std::atan(x); }

double safe_atan2(double y, double x) { return num_is_missing_or_nan(y) || num_is_missing_or_nan(x) ? dot() : std::atan2(y, x); }

double safe_sinh(double x) {
    if (num_is_missing_or_nan(x) || x < -KERNEL_EXP_CUT) return dot();
    return guard(std::sinh(x));
}

double safe_cosh(double x) {
    if (num_is_missing_or_nan(x) || x < -KERNEL_EXP_CUT) return dot();
    return guard(std::cosh(x));
}

double safe_tanh(double x) {
    if (num_is_missing_or_nan(x)) return dot();
    if (x < 0) {
        double e = 2 * x < -KERNEL_EXP_CUT ? 0 : std::exp(2 * x);
        return (e - 1) / (e + 1);
    }
    if (x > 0) {
        double e = -2 * x < -KERNEL_EXP_CUT ? 0 : std::exp(-2 * x);
        return (1 - e) / (e + 1);
    }
    return 0;
}

double safe_asinh(double x) {
    if (num_is_missing_or_nan(x)) return dot();
    double l = root_max();
    double r;
    if (x > l)
        r = std::log(x) + kLn2;
    else if (x < -l)
        r = -(std::log(std::fabs(x)) + kLn2);
    else if (x >= 0)
        r = std::log(x + std::sqrt(x * x + 1));
    else
        r = -std::log(std::fabs(x) + std::sqrt(x * x + 1));
    return guard(r);
}

double safe_acosh(double x) {
    if (num_is_missing_or_nan(x) || x < 1) return dot();
    double r = x > root_max() ? std::log(x) + kLn2 : std::log(x + std::sqrt(x * x - 1));
    return guard(r);
}

double safe_atanh(double x) {
    if (!(x > -1 && x < 1)) return dot();
    double l = safe_ln((1 + x) / (1 - x));
    return num_is_missing_or_nan(l) ? dot() : 0.5 * l;
}

double safe_logit(double x) {
    if (!(x > 0 && x < 1)) return dot();
    return std::log(x / (1 - x));
}

double safe_invlogit(double x) {
    if (num_is_missing_or_nan(x)) return dot();
    if (x < 0) {
        double e = x < -KERNEL_EXP_CUT ? 0 : std::exp(x);
        return e / (e + 1);
    }
    if (x > 0) {
        double e = x > KERNEL_EXP_CUT ? 0 : std::exp(-x);
        return 1 / (e + 1);
    }
    return 0.5;
}

double safe_cloglog(double x) {
    if (!(x > 0 && x < 1)) return dot();
    double d = safe_ln(1 - x);
    if (num_is_missing_or_nan(d) || -d <= 0) return dot();
    return std::log(-d);
}

double safe_invcloglog(double x) {
    if (num_is_missing_or_nan(x)) return dot();
    double e = safe_exp(x);
    if (num_is_missing_or_nan(e)) return dot();
    double r = -e < -KERNEL_EXP_CUT ? 0 : std::exp(-e);
    return 1 - r;
}

// Moler and Morrison's iteration: no squares of the operands, so no
// overflow where the result itself is representable.
double expr_hypot(double a, double b) {
    if (num_is_missing_or_nan(a) || num_is_missing_or_nan(b)) return dot();
    double p = std::fmax(std::fabs(a), std::fabs(b));
    double q = std::fmin(std::fabs(a), std::fabs(b));
    if (p == 0) return 0;
    double r = (q / p) * (q / p);
    while (4 + r != 4) {
        double s = r / (4 + r);
        double u = 1 + 2 * s;
        p = u * p;
        r = r * (s / u) * (s / u);
    }
    return p;
}

double safe_factorial(double x) {
    if (!(x >= 0 && x <= KERNEL_FACTORIAL_MAX) || x != std::floor(x)) return dot();
    if (!factorial_ready) {
        factorial_table[0] = 1;
        for (int i = 1; i < KERNEL_FACTORIAL_TABLE; ++i)
            factorial_table[i] = factorial_table[i - 1] * i;
        factorial_ready = true;
    }
    if (x < KERNEL_FACTORIAL_TABLE) return factorial_table[static_cast<int>(x)];
    double r = factorial_table[KERNEL_FACTORIAL_TABLE - 1];
    for (int k = KERNEL_FACTORIAL_TABLE; k <= static_cast<int>(x); ++k) r *= k;
    return r;
}

double scaled_epsilon(double x) {
    if (num_is_missing_or_nan(x)) return dot();
    if (machine_eps == 1.0) {
        volatile double t = 4.0 / 3.0 - 1;
        machine_eps = std::fabs(3 * t - 1);
    }
    return std::fabs(x) * machine_eps;
}

double binary_exponent(double x) {
    if (num_is_missing_or_nan(x)) return dot();
    uint64_t bits = std::bit_cast<uint64_t>(x);
    return static_cast<double>(static_cast<int>((bits >> 52) & 0x7FF) - 1023);
}

double lcg_uniform() {
    uint32_t s = static_cast<uint32_t>(lcg_state) * 69069u;
    lcg_state = static_cast<int32_t>(s & 0x7FFFFFFFu);
    return std::ldexp(static_cast<double>(lcg_state), -31);
}

void lcg_seed(int64_t n) {
    if (n == 0) {
        lcg_state = 1001;
        return;
    }
    uint64_t m = static_cast<uint64_t>(n < 0 ? -n : n);
    lcg_state = static_cast<int32_t>((m & 0x7FFFFFFFu) | 1u);
}

double expr_mod(double x, double y) {
    if (num_is_missing_or_nan(x) || num_is_missing_or_nan(y) || y <= 0) return dot();
    double r = x - y * std::floor(x / y);
    if (r < 0) r += y;
    return r;
}

double expr_maxmin(const double *args, int n, bool want_max) {
    double r = dot();
    bool have = false;
    for (int i = 0; i < n; ++i) {
        double v = args[i];
        if (num_is_missing_or_nan(v)) continue;
        if (!have || (want_max ? v > r : v < r)) {
            r = v;
            have = true;
        }
    }
    return r;
}

double expr_autocode(double x, double n, double x0, double x1) {
    if (!(n > 0 && n < 1000) || !(x0 < x1) || num_is_missing_or_nan(x0) || num_is_missing_or_nan(x1)) return dot();
    if (num_is_missing_or_nan(x)) return std::isnan(x) ? dot() : x;
    double step = (x1 - x0) / n;
    double cut = x0;
    for (int k = 1; k < n; ++k) {
        cut += step;
        if (cut >= x) return cut;
    }
    return x1;
}

double expr_sign(double x) {
    if (num_is_missing_or_nan(x)) return dot();
    return x > 0 ? 1 : (x < 0 ? -1 : x);
}

double expr_abs(double x) {
    if (num_is_missing_or_nan(x)) return dot();
    return x < 0 ? -x : x;
}

double expr_log10(double x) {
    double l = safe_ln(x);
    if (num_is_missing_or_nan(l)) return dot();
    return l / safe_ln(10);
}

double expr_int(double x) {
    if (num_is_missing_or_nan(x)) return std::isnan(x) ? dot() : x;
    return trunc_double(x);
}

double expr_floor(double x) { return num_is_missing_or_nan(x) ? (std::isnan(x) ? dot() : x) : floor_double(x); }

double expr_ceil(double x) { return num_is_missing_or_nan(x) ? (std::isnan(x) ? dot() : x) : -floor_double(-x); }

double expr_round(double x, double unit) {
    if (std::isnan(x) && unit != 0) return dot();
    return round_to_unit(x, unit);
}

double expr_lnfactorial(double x) { return lnfactorial(x); }

double expr_float(double x) { return float_round_trip(x); }

double expr_cond(const double *args, int n) {
    double x = args[0];
    if (n >= 4 && num_is_missing_or_nan(x)) return args[3];
    return x == 0 ? args[2] : args[1];
}

namespace {

bool cuts_ascend(const double *args, int n) {
    for (int i = 2; i < n; ++i)
        if (args[i] < args[i - 1]) return false;
    return true;
}

}  // namespace

double expr_recode(const double *args, int n) {
    double x = args[0];
    if (num_is_missing_or_nan(x)) return std::isnan(x) ? dot() : x;
    if (!cuts_ascend(args, n)) return dot();
    for (int i = 1; i < n; ++i)
        if (x <= args[i]) return args[i];
    return args[n - 1];
}

double expr_irecode(const double *args, int n) {
    double x = args[0];
    if (num_is_missing_or_nan(x) || !cuts_ascend(args, n)) return dot();
    for (int i = 1; i < n; ++i)
        if (x <= args[i]) return i - 1;
    return n - 1;
}

double expr_inlist(const double *args, int n) {
    for (int i = 1; i < n; ++i)
        if (args[i] == args[0]) return 1;
    return 0;
}

double expr_inrange(double z, double a, double b) {
    if (num_is_missing_or_nan(z)) return 0;
    bool low = !num_is_missing_or_nan(a), high = !num_is_missing_or_nan(b);
    if (!low && !high) return 1;
    if (!high) return z >= a ? 1 : 0;
    if (!low) return z <= b ? 1 : 0;
    return a <= z && z <= b ? 1 : 0;
}

double expr_clip(double x, double a, double b) {
    if (num_is_missing_or_nan(x)) return std::isnan(x) ? dot() : x;
    bool low = !num_is_missing_or_nan(a), high = !num_is_missing_or_nan(b);
    if (!low && !high) return x;
    if (low && high && b < a) return dot();
    if (!high) return std::fmax(x, a);
    if (!low) return std::fmin(x, b);
    return x < a ? a : (x > b ? b : x);
}

double expr_chop(double x, double n) {
    if (num_is_missing_or_nan(x)) return std::isnan(x) ? dot() : x;
    if (num_is_missing_or_nan(n) || n < 0) return dot();
    double r = expr_round(x, 1);
    double d = r - x;
    return (d > 0 && d < n) || (d < 0 && d > -n) ? r : x;
}

double expr_reldif_versioned(double x, double y) {
    // Missing values are plain doubles, so equal codes compare equal.
    if (version_in_force >= 800 && x == y) return 0;
    if (num_is_missing_or_nan(x) || num_is_missing_or_nan(y)) return dot();
    return std::fabs(x - y) / (std::fabs(y) + 1);
}
