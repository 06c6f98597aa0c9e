#include "engine/expr/num_weibull.h"

#include <cmath>

#include "engine/expr/math_kernels.h"
#include "engine/system/numeric_limits.h"

namespace {

constexpr double kDot = MissingValue::DOUBLE_DOT;
constexpr double kMaxDouble = MissingValue::DOUBLE_MAX;
constexpr double kMinNormal = 0x1p-1022;
constexpr double kExpSeriesCut = 0.01;
constexpr double kLogSeriesCut = 0.001;

bool bad(double x) { return !std::isfinite(x) || MissingValue::is_missing(x); }
double clean(double x) { return bad(x) ? kDot : x; }
bool in_range(double x) { return x >= -kMaxDouble && x <= kMaxDouble; }
bool positive(double v) { return v > 0 && v <= kMaxDouble; }
bool prob(double p) { return p > 0 && p < 1; }

// 1 - exp(-t), by its series for small t.
double one_minus_exp(double t) {
    if (t > kExpSeriesCut) return 1 - std::exp(-t);
    const double u = -t;
    return -(u + u * u / 2 + u * u * u / 6 + u * u * u * u / 24 + u * u * u * u * u / 120 +
             u * u * u * u * u * u / 720);
}

// ln(1 - p), by its series for small p.
double log_one_minus(double p) {
    if (p > kLogSeriesCut) return std::log(1 - p);
    const double p2 = p * p, p3 = p2 * p;
    return -(p + p2 / 2 + p3 / 3 + p2 * p2 / 4 + p3 * p2 / 5 + p3 * p3 / 6);
}

// a ln(z/b), split into logarithms when z/b would leave the double range.
double ratio_power(double a, double z, double b) {
    if ((b >= 1 && z < b * kMinNormal) || (b <= 1 && z > b * kMaxDouble))
        return a * (std::log(z) - std::log(b));
    return a * std::log(z / b);
}

bool weibull_bad(double a, double b, double g, double x) {
    if (bad(a) || bad(b) || bad(g) || bad(x)) return true;
    return !in_range(g) || !positive(a) || !positive(b) || !in_range(x);
}

bool weibull_bad_p(double a, double b, double g, double p) {
    if (bad(a) || bad(b) || bad(g) || bad(p)) return true;
    return !in_range(g) || !positive(a) || !positive(b) || !prob(p);
}

// b z^a on the log scale for the proportional-hazards form.
double ph_term(double a, double b, double z) { return safe_exp(std::log(b) + a * std::log(z)); }

}  // namespace

double weibull_cdf(double a, double b, double g, double x) {
    if (weibull_bad(a, b, g, x)) return kDot;
    if (x <= g) return 0;
    const double v = safe_exp(ratio_power(a, x - g, b));
    if (num_is_missing(v)) return 1;
    if (v < kMinNormal) return 0;
    return clean(one_minus_exp(v));
}

double weibull_tail(double a, double b, double g, double x) {
    if (weibull_bad(a, b, g, x)) return kDot;
    // Below the location nothing has failed yet: the survivor function is 1.
    if (x <= g) return 1;
    const double v = safe_exp(ratio_power(a, x - g, b));
    if (num_is_missing(v)) return 0;
    if (v < kMinNormal) return 1;
    return clean(std::exp(-v));
}

double weibull_den(double a, double b, double g, double x) {
    if (weibull_bad(a, b, g, x)) return kDot;
    if (x < g) return 0;
    const double z = x - g;
    if (z == 0) {
        if (a == 1) return clean(1 / b);
        return a < 1 ? kDot : 0;
    }
    if (a == 1) return clean(std::exp(-z / b) / b);
    const double v = safe_exp(ratio_power(a, z, b));
    if (num_is_missing(v)) return 0;
    const double e = std::exp(-v);
    if (e == 0 || v == 0) return 0;
    return clean(a * v * e / z);
}

double weibull_inv(double a, double b, double g, double p) {
    if (weibull_bad_p(a, b, g, p)) return kDot;
    if (a == 1) return clean(g - b * log_one_minus(p));
    return clean(g + b * std::exp(std::log(-log_one_minus(p)) / a));
}

double weibull_tail_inv(double a, double b, double g, double p) {
    if (weibull_bad_p(a, b, g, p)) return kDot;
    if (a == 1) return clean(g - b * std::log(p));
    return clean(g + b * std::exp(std::log(-std::log(p)) / a));
}

double weibullph_cdf(double a, double b, double g, double x) {
    if (weibull_bad(a, b, g, x)) return kDot;
    if (x <= g) return 0;
    const double t = ph_term(a, b, x - g);
    if (num_is_missing(t)) return 1;
    return clean(one_minus_exp(t));
}

double weibullph_tail(double a, double b, double g, double x) {
    if (weibull_bad(a, b, g, x)) return kDot;
    if (x <= g) return 1;
    const double t = ph_term(a, b, x - g);
    if (num_is_missing(t)) return 0;
    return clean(std::exp(-t));
}

double weibullph_den(double a, double b, double g, double x) {
    if (weibull_bad(a, b, g, x)) return kDot;
    if (x < g) return 0;
    const double z = x - g;
    if (z == 0) {
        if (a == 1) return b;
        return a < 1 ? kDot : 0;
    }
    if (a == 1) return clean(b * std::exp(-b * z));
    const double t = ph_term(a, b, z);
    if (num_is_missing(t)) return 0;
    const double e = std::exp(-t);
    if (e == 0 || t == 0) return 0;
    return clean(a * t * e / z);
}

static double ph_inv(double a, double b, double g, double u) {
    const double v = ratio_power(1 / a, u, b);
    return clean(g + std::exp(v));
}

double weibullph_inv(double a, double b, double g, double p) {
    if (weibull_bad_p(a, b, g, p)) return kDot;
    if (a == 1) return clean(g - log_one_minus(p) / b);
    return ph_inv(a, b, g, -log_one_minus(p));
}

double weibullph_tail_inv(double a, double b, double g, double p) {
    if (weibull_bad_p(a, b, g, p)) return kDot;
    if (a == 1) return clean(g - std::log(p) / b);
    return ph_inv(a, b, g, -std::log(p));
}

// ---- exponential ----

namespace {

bool expo_bad(double b, double x) {
    if (bad(b) || bad(x)) return true;
    return !positive(b) || !(x >= 0 && x <= kMaxDouble);
}

bool expo_bad_p(double b, double p) { return bad(b) || bad(p) || !positive(b) || !prob(p); }

}  // namespace

double exponential_cdf(double b, double x) {
    if (expo_bad(b, x)) return kDot;
    if (b < 1 && x > b * kMaxDouble) return 1;
    if (b > 1 && x < b * kMinNormal) return 0;
    const double d = x / b;
    if (bad(d)) return 1;
    return clean(one_minus_exp(d));
}

double exponential_tail(double b, double x) {
    if (expo_bad(b, x)) return kDot;
    return clean(safe_exp(-x / b));
}

double exponential_den(double b, double x) {
    if (expo_bad(b, x)) return kDot;
    return clean(safe_exp(-x / b) / b);
}

double exponential_inv(double b, double p) {
    if (expo_bad_p(b, p)) return kDot;
    return clean(-b * log_one_minus(p));
}

double exponential_tail_inv(double b, double p) {
    if (expo_bad_p(b, p)) return kDot;
    return clean(-b * std::log(p));
}

// ---- logistic ----

namespace {

bool logis_bad(double m, double s, double x) {
    if (bad(m) || bad(s) || bad(x)) return true;
    return !in_range(m) || !in_range(x) || !(s > 0);
}

bool logis_bad_p(double m, double s, double p) {
    if (bad(m) || bad(s) || bad(p)) return true;
    return !in_range(m) || !(s > 0) || !(p >= kMinNormal && p < 1);
}

}  // namespace

double logistic_cdf(double m, double s, double x) {
    if (logis_bad(m, s, x)) return kDot;
    const double e = safe_exp((m - x) / s);
    if (num_is_missing(e)) return 0;
    return clean(1 / (1 + e));
}

double logistic_tail(double m, double s, double x) {
    if (logis_bad(m, s, x)) return kDot;
    const double e = safe_exp((x - m) / s);
    if (num_is_missing(e)) return 0;
    return clean(1 / (1 + e));
}

double logistic_den(double m, double s, double x) {
    if (logis_bad(m, s, x)) return kDot;
    const double ad = std::fabs(x - m);
    if (s < 1 && ad > s * kMaxDouble) return 0;
    const double t = -ad / s;
    if (t < -KERNEL_EXP_CUT) return clean(safe_exp(t - std::log(s)));
    const double e = std::exp(t);
    return clean(e / (s * (1 + e) * (1 + e)));
}

double logistic_inv(double m, double s, double p) {
    if (logis_bad_p(m, s, p)) return kDot;
    return clean(m + s * std::log(p / (1 - p)));
}

double logistic_tail_inv(double m, double s, double p) {
    if (logis_bad_p(m, s, p)) return kDot;
    return clean(m - s * std::log(p / (1 - p)));
}
