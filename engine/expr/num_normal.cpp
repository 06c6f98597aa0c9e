#include "engine/expr/num_normal.h"

#include <cmath>

#include "engine/expr/math_kernels.h"
#include "engine/expr/num_gamma.h"
#include "engine/expr/num_round.h"
#include "engine/system/numeric_limits.h"

namespace {

constexpr double kDot = MissingValue::DOUBLE_DOT;
constexpr double kFirstRangeEnd = 0.67448975;
constexpr double kSecondRangeEnd = 5.656854249492381;  // sqrt(32)
constexpr double kLowerCut = -37.519;
constexpr double kUpperCut = 8.572;
constexpr double kLogCdfZero = 38;
constexpr double kTinyArg = 1.11e-16;
constexpr double kMillsRescale = 1e30;
constexpr int kMillsTermMax = 10000;   // the fraction settles within a few terms
constexpr int kMomentTermMax = 1000;

// Cody's ANORM coefficients.
constexpr double kA[5] = {2.2352520354606839287, 161.02823106855587881, 1067.6894854603709582,
                          18154.981253343561249, 0.065682337918207449113};
constexpr double kB[4] = {47.20258190468824187, 976.09855173777669322, 10260.932208618978205,
                          45507.789335026729956};
constexpr double kC[9] = {0.39894151208813466764, 8.8831497943883759412, 93.506656132177855979,
                          597.27027639480026226,  2494.5375852903726711, 6848.1904505362823326,
                          11602.651437647350124,  9842.7148383839780218, 1.0765576773720192317e-8};
constexpr double kD[8] = {22.266688044328115691, 235.38790178262499861, 1519.377599407554805,
                          6485.558298266760755,  18615.571640885098091, 34900.952721145977266,
                          38912.003286093271411, 19685.429676859990727};
constexpr double kP[6] = {0.21589853405795699,   0.1274011611602473639,  0.022235277870649807,
                          0.001421619193227893466, 2.9112874951168792e-5, 0.02307344176494017303};
constexpr double kQ[5] = {1.28426009614491121, 0.468238212480865118, 0.0659881378689285515,
                          0.00378239633202758244, 7.29751555083966205e-5};

// Central range: Phi(z) = 0.5 + z N(s) / D(s).
double first_range(double z) {
    double y = std::fabs(z);
    double s = y > kTinyArg ? z * z : 0;
    double num = kA[4] * s, den = s;
    for (int i = 0; i < 3; ++i) {
        num = (num + kA[i]) * s;
        den = (den + kB[i]) * s;
    }
    return 0.5 + z * (num + kA[3]) / (den + kB[3]);
}

// exp(-y^2/2) r, split at u = trunc(16 y)/16 so the square loses nothing.
double gauss_times(double y, double r) {
    double u = std::trunc(y * 16) / 16;
    double del = (y - u) * (y + u);
    return safe_exp(-u * u / 2) * safe_exp(-del / 2) * r;
}

// The mass beyond |z| for sqrt(32) >= |z| > 0.67448975.
double second_range_tail(double y) {
    double num = kC[8] * y, den = y;
    for (int i = 0; i < 7; ++i) {
        num = (num + kC[i]) * y;
        den = (den + kD[i]) * y;
    }
    return gauss_times(y, (num + kC[7]) / (den + kD[7]));
}

// The mass beyond |z| for |z| > sqrt(32) (no cut-off applied here).
double third_range_tail(double z) {
    double y = std::fabs(z);
    double w = 1 / (z * z);
    double num = kP[5] * w, den = w;
    for (int i = 0; i < 4; ++i) {
        num = (num + kP[i]) * w;
        den = (den + kQ[i]) * w;
    }
    double r = (NORMAL_INV_SQRT_2PI - w * (num + kP[4]) / (den + kQ[4])) / y;
    return gauss_times(z, r);
}

// ln(1 - t) for small t: the series of ln(1 + v) at v = -t, until a term no
// longer changes the sum.
double log1m_series(double t) {
    double v = -t;
    if (v + v == v) return v;
    double sum = v, pw = v;
    for (int n = 2;; ++n) {
        pw *= v;
        double term = (n % 2 == 0 ? -pw : pw) / n;
        if (sum + term == sum) break;
        sum += term;
    }
    return sum;
}

// Wichura's AS 241 (PPND16) coefficients, constant term first.
constexpr double kA241[8] = {3.3871328727963666080e0, 1.3314166789178437745e+2, 1.9715909503065514427e+3,
                             1.3731693765509461125e+4, 4.5921953931549871457e+4, 6.7265770927008700853e+4,
                             3.3430575583588128105e+4, 2.5090809287301226727e+3};
constexpr double kB241[8] = {1.0, 4.2313330701600911252e+1, 6.8718700749205790830e+2,
                             5.3941960214247511077e+3, 2.1213794301586595867e+4, 3.9307895800092710610e+4,
                             2.8729085735721942674e+4, 5.2264952788528545610e+3};
constexpr double kC241[8] = {1.42343711074968357734e0, 4.63033784615654529590e0, 5.76949722146069140550e0,
                             3.64784832476320460504e0, 1.27045825245236838258e0, 2.41780725177450611770e-1,
                             2.27238449892691845833e-2, 7.74545014278341407640e-4};
constexpr double kD241[8] = {1.0, 2.05319162663775882187e0, 1.67638483018380384940e0,
                             6.89767334985100004550e-1, 1.48103976427480074590e-1, 1.51986665636164571966e-2,
                             5.47593808499534494600e-4, 1.05075007164441684324e-9};
constexpr double kE241[8] = {6.65790464350110377720e0, 5.46378491116411436990e0, 1.78482653991729133580e0,
                             2.96560571828504891230e-1, 2.65321895265761230930e-2, 1.24266094738807843860e-3,
                             2.71155556874348757815e-5, 2.01033439929228813265e-7};
constexpr double kF241[8] = {1.0, 5.99832206555887937690e-1, 1.36929880922735805310e-1,
                             1.48753612908506148525e-2, 7.86869131145613259100e-4, 1.84631831751005468180e-5,
                             1.42151175831644588870e-7, 2.04426310338993978564e-15};

// Horner's rule over eight coefficients stored constant term first.
double horner8(const double *c, double x) {
    double r = c[7];
    for (int i = 6; i >= 0; --i) r = r * x + c[i];
    return r;
}

// One of the two sums of the absolute moment, in powers of mu (sign chosen
// by the caller); "." on any failure.
double moment_sum(double mu, double k) {
    double sum = 0, ratio = 1;
    double lg_k = num_lngamma(1 + k);
    for (int j = 0; j < kMomentTermMax; ++j) {
        double d = 1 + (k - j) / 2;
        double r = round_to_unit(d, 1);
        bool pole = r <= 0 && std::fabs(r - d) / (std::fabs(d) + 1) < 1e-12;
        if (!pole) {
            double pw = safe_pow(mu, j);
            double two_d = safe_pow(2, d);
            double lg_d = num_lngamma(d);
            double lf_j = lnfactorial(j);
            if (num_is_missing_or_nan(pw) || num_is_missing_or_nan(two_d) || num_is_missing_or_nan(lg_d) || num_is_missing_or_nan(lf_j) || num_is_missing_or_nan(lg_k)) return kDot;
            double e = std::exp(lg_d + lf_j - lg_k);
            if (num_is_missing_or_nan(e) || e == 0 || two_d == 0) return kDot;
            // ln|Gamma(d)| drops the sign of Gamma at negative d; the term
            // needs it, or every sum with a nonzero mean comes out wrong.
            if (d < 0 && std::fmod(std::floor(-d), 2.0) == 0) e = -e;
            double term = pw / two_d / e;
            if (!std::isfinite(term)) return kDot;
            sum += term;
            if (sum == 0) return kDot;
            ratio = term / sum;
            if (!std::isfinite(ratio)) return kDot;
        }
        if (std::fabs(ratio) <= 1e-14) return sum;
    }
    return kDot;
}

}  // namespace

double normal_cdf(double z) {
    if (num_is_missing_or_nan(z)) return kDot;
    if (z == 0) return 0.5;
    double y = std::fabs(z);
    if (y <= kFirstRangeEnd) return first_range(z);
    double t;
    if (y <= kSecondRangeEnd)
        t = second_range_tail(y);
    else if (z >= kLowerCut && z < kUpperCut)
        t = third_range_tail(z);
    else
        t = 0;
    return z < 0 ? t : 1 - t;
}

double normal_density(double x) { return safe_exp(-x * x / 2) / NORMAL_SQRT_2PI; }

double normal_density_ms(double x, double m, double s) {
    if (num_is_missing_or_nan(x) || num_is_missing_or_nan(m) || num_is_missing_or_nan(s) || s <= 0) return kDot;
    double z = (x - m) / s;
    double v = safe_exp(-z * z / 2) / NORMAL_SQRT_2PI;
    if (!std::isfinite(v) || num_is_missing_or_nan(v)) return kDot;
    double r = v / s;
    return std::isfinite(r) && !num_is_missing_or_nan(r) ? r : kDot;
}

double normal_log_density(double x) {
    if (num_is_missing_or_nan(x)) return kDot;
    return -x * x / 2 - safe_ln(NORMAL_SQRT_2PI);
}

double normal_log_density_ms(double x, double m, double s) {
    if (num_is_missing_or_nan(x) || num_is_missing_or_nan(m) || num_is_missing_or_nan(s) || s <= 0) return kDot;
    double z = (x - m) / s;
    double v = -z * z / 2 - std::log(NORMAL_SQRT_2PI);
    if (!std::isfinite(v) || num_is_missing_or_nan(v)) return kDot;
    double r = v - safe_ln(s);
    return std::isfinite(r) && !num_is_missing_or_nan(r) ? r : kDot;
}

double normal_log_cdf(double z) {
    if (num_is_missing_or_nan(z)) return kDot;
    if (z == 0) return std::log(0.5);
    if (z > kLogCdfZero) return 0;
    if (z < kLowerCut) return normal_log_cdf_tail(z);
    double y = std::fabs(z);
    if (y <= kFirstRangeEnd) return std::log(first_range(z));
    double t = y <= kSecondRangeEnd ? second_range_tail(y) : third_range_tail(z);
    if (z < 0) return std::log(t);
    if (y <= kSecondRangeEnd && t >= 0.1) return std::log(1 - t);
    return log1m_series(t);
}

double normal_log_cdf_tail(double z) {
    if (z < -1e9) return -0.5 * z * z;
    double x = -z, q = x * x;
    double a_prev = 1, b_prev = x;                  // A(-1), B(-1)
    double a_cur = q + 2, b_cur = x * (q + 3);      // A(0), B(0)
    double older = 1 / x, last = a_cur / b_cur;
    for (int k = 1; k <= kMillsTermMax; ++k) {
        double bk = q + 3 + 4.0 * k;
        double ak = -(2.0 * k) * (2.0 * k + 1);
        double a_next = bk * a_cur + ak * a_prev;
        double b_next = bk * b_cur + ak * b_prev;
        a_prev = a_cur;
        b_prev = b_cur;
        a_cur = a_next;
        b_cur = b_next;
        if (b_cur > kMillsRescale) {
            a_prev /= kMillsRescale;
            a_cur /= kMillsRescale;
            b_prev /= kMillsRescale;
            b_cur /= kMillsRescale;
        }
        double next = a_cur / b_cur;
        if (!std::isfinite(next)) break;
        bool settled = next == last || next == older;
        older = last;
        last = next;
        if (settled) break;
    }
    return safe_ln(last) - q / 2 - safe_ln(NORMAL_SQRT_2PI);
}

double normal_abs_moment(double m, double s, double k) {
    if (num_is_missing_or_nan(m) || num_is_missing_or_nan(s) || num_is_missing_or_nan(k) || s <= 0 || k < 0) return kDot;
    if (k == 0) return 1;
    double mu = m / s;
    if (!std::isfinite(mu)) return kDot;
    double lo = moment_sum(-mu, k);
    if (num_is_missing_or_nan(lo)) return kDot;
    double hi = moment_sum(mu, k);
    if (num_is_missing_or_nan(hi)) return kDot;
    double sk = safe_pow(s, k);
    if (num_is_missing_or_nan(sk)) return kDot;
    return (lo + hi) * sk;
}

double inv_normal_cdf(double p) {
    if (!(p > 0 && p < 1)) return kDot;
    double q = p - 0.5;
    if (std::fabs(q) <= 0.425) {
        double r = 0.180625 - q * q;
        return q * horner8(kA241, r) / horner8(kB241, r);
    }
    double r = q < 0 ? p : 1 - p;
    r = safe_sqrt(-safe_ln(r));
    double z;
    if (r <= 5) {
        r -= 1.6;
        z = horner8(kC241, r) / horner8(kD241, r);
    } else {
        r -= 5;
        z = horner8(kE241, r) / horner8(kF241, r);
    }
    return q < 0 ? -z : z;
}
