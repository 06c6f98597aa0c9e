#include "engine/expr/num_gamma.h"

#include <cmath>

#include "engine/expr/math_kernels.h"
#include "engine/expr/num_poly.h"
#include "engine/expr/num_round.h"
#include "engine/system/numeric_limits.h"

namespace {

constexpr double kDot = MissingValue::DOUBLE_DOT;
constexpr double kPi = 3.141592653589793;
constexpr double kEuler = 0.5772156649015329;
constexpr double kLnPi = 1.1447298858494002;
constexpr double kLnSqrt2Pi = 0.9189385332046728;
constexpr double kLnGammaArgMin = -2147483648.0;
constexpr double kLnGammaArgMax = 2.556348e305;

// Cephes log-gamma tables, highest power first.
constexpr double kStirling[5] = {
    0.0008116141674705085, -0.0005950619042843014, 0.0007936503404577169,
    -0.002777777777300997, 0.08333333333333319,
};
constexpr double kRatB[6] = {
    -1378.2515256912086, -38801.631513463784, -331612.9927388712,
    -1162370.974927623,  -1721737.0082083966, -853555.6642457654,
};
constexpr double kRatC[6] = {
    -351.81570143652345, -17064.210665188115, -220528.59055385445,
    -1139334.4436798252, -2532523.0717758294, -2018891.4143353277,
};

// zeta(2k+1) - 1 and k (zeta(2k+1) - 1) to the digits the functions are
// defined with (they are not the correctly rounded values).
constexpr int kZetaTerms = 9;
constexpr double kDigammaZeta[kZetaTerms] = {
    0.20205690316, 0.036927755143, 0.008349277382, 0.002008392826, 0.000494188604,
    0.000122713348, 3.0588236e-05, 7.637198e-06, 1.908213e-06,
};
constexpr double kTrigammaZeta[kZetaTerms] = {
    0.20205690316, 0.073855510287, 0.025047832146, 0.008033571304, 0.00247094302,
    0.00073628008, 0.00021411765, 6.1097581e-05, 1.7173914e-05,
};

constexpr double kNegativeLimit = -1e7;
constexpr double kTrigammaZero = 1e-153;

}  // namespace

double num_lngamma(double x) {
    if (num_is_missing_or_nan(x)) return kDot;
    if (x < kLnGammaArgMin) return kDot;
    if (x == 1 || x == 2) return 0;
    if (x < -34) {
        double q = -x;
        double w = num_lngamma(q);
        double p = std::floor(q);
        if (p == q) return kDot;
        double z = q - p;
        if (z > 0.5) z = (p + 1) - q;
        z = q * std::sin(kPi * z);
        if (z == 0) return kDot;
        return kLnPi - std::log(z) - w;
    }
    if (x < 13) {
        double z = 1, p = 0, u = x;
        while (u >= 3) {
            p -= 1;
            u = x + p;
            z *= u;
        }
        while (u < 2) {
            if (u == 0) return kDot;
            z /= u;
            p += 1;
            u = x + p;
        }
        z = std::fabs(z);
        if (u == 2) return std::log(z);
        double t = x + p - 2;
        return std::log(z) + t * poly_eval(t, kRatB, 5) / poly_eval_monic(t, kRatC, 6);
    }
    if (x > kLnGammaArgMax) return kDot;
    double q = (x - 0.5) * std::log(x) - x + kLnSqrt2Pi;
    if (x > 1e8) return q;
    double s = 1 / (x * x);
    if (x >= 1000)
        q += ((0.0007936507936507937 * s - 0.002777777777777778) * s + 0.08333333333333333) / x;
    else
        q += poly_eval(s, kStirling, 4) / x;
    return q;
}

double num_digamma(double x) {
    if (num_is_missing_or_nan(x)) return kDot;
    if (x < 0) {
        if (x == trunc_double(x) || x < kNegativeLimit) return kDot;
    } else if (x == 0) {
        return kDot;
    }
    if (x < 0.5) return num_digamma(1 - x) - kPi / safe_tan(kPi * x);
    double z = x - 1;
    if (x <= 1.5) {
        if (std::fabs(z) <= 0.001)
            return -kEuler + z / x + (0.644934066848 - (0.20205690316 - 0.082323233711 * z) * z) * z;
        double z2 = z * z, pw = 1, sum = 0;
        for (int k = 0; k < kZetaTerms; ++k) {
            pw *= z2;
            sum += kDigammaZeta[k] * pw;
        }
        return (1 - kEuler) + 0.5 / z - (kPi / 2) / safe_tan(kPi * z) - 1 / (1 - z2) - sum;
    }
    if (x < 2.5) return num_digamma(x - 1) + 1 / (x - 1);
    if (x <= 10) {
        double n = trunc_double(x) - 1;
        double y = x - n;
        double sum = 0;
        for (double i = 0; i < n; i += 1) sum += 1 / (i + y);
        return num_digamma(y) + sum;
    }
    double y = 1 / x, s = y * y;
    return safe_ln(x) - 0.5 * y -
           0.083333333333 * s *
               (1 - (0.1 - (0.047619047619 - (0.05 - 0.090909090909 * s) * s) * s) * s);
}

double num_trigamma(double x) {
    if (num_is_missing_or_nan(x)) return kDot;
    if (x >= 0 && x < kTrigammaZero) return kDot;
    if (x < 0) {
        if (x > -kTrigammaZero || x == trunc_double(x) || x < kNegativeLimit) return kDot;
    }
    if (x < 0.5) {
        double s = kPi / safe_sin(kPi * x);
        return s * s - num_trigamma(1 - x);
    }
    double z = x - 1;
    if (x <= 1.5) {
        if (std::fabs(z) <= 0.001)
            return (1 / (x * x) + 0.644934066848) -
                   z * (0.404113806319 - (0.246969701133 - 0.147711020573 * z) * z);
        double s = kPi / safe_sin(kPi * z);
        double z2 = z * z;
        double R = 1 / (1 - z2);
        double pw = 1, sum = 0;
        for (int k = 0; k < kZetaTerms; ++k) {
            sum += kTrigammaZeta[k] * 2 * z * pw;
            pw *= z2;
        }
        return 0.5 * s * s - 0.5 / z2 - 2 * z * R * R - sum;
    }
    if (x < 2.5) {
        double d = x - 1;
        return num_trigamma(x - 1) - 1 / (d * d);
    }
    if (x <= 10) {
        double n = trunc_double(x) - 1;
        double y = x - n;
        double sum = 0;
        for (double i = 1; i <= n; i += 1) sum += 1 / ((x - i) * (x - i));
        return num_trigamma(y) - sum;
    }
    double y = 1 / x, s = y * y;
    return y * (0.5 * y + 1 +
                0.166666666667 * s *
                    (1 - (0.2 - (0.142857142857 - (0.2 - 0.454545454545 * s) * s) * s) * s));
}

double lnfactorial(double x)
{
    const double missing = MissingValue::of_double(0);
    if (num_is_missing_or_nan(x))
        return missing;
    const double n = std::floor(x + 0.5);
    if (std::fabs(x - n) / (n > 1.0 ? n : 1.0) >= 1e-5 || n < 0)
        return missing;
    if (n == 0)
        return 0.0;
    if (n > 166)
        return num_lngamma(n + 1.0);
    // Up to 166! the product stays finite, so it is taken exactly as the
    // sequence of double products and logged once.
    double prod = 1.0;
    for (int i = 2; i <= static_cast<int>(n); ++i)
        prod *= i;
    return std::log(prod);
}
