#include "engine/expr/num_binormal.h"

#include <algorithm>
#include <cmath>

#include "engine/expr/math_kernels.h"
#include "engine/expr/num_normal.h"
#include "engine/system/numeric_limits.h"

namespace {

constexpr double kDot = MissingValue::DOUBLE_DOT;
constexpr double kTwoPi = 2 * 3.141592653589793;
constexpr double kTiny = 1e-15;
constexpr double kCut = 8;
constexpr int kMaxTerms = 30000;
constexpr int kMinTermsCap = 100;

double floor_tiny(double p) { return p < kTiny ? 0 : p; }

}  // namespace

double owen_t_series(double h, double b, double ref) {
    if (h == 0 || b == 0) return 0;
    const bool same = (h >= 0 && b >= 0) || (h <= 0 && b <= 0);
    const double x = std::fabs(h), y = std::fabs(b);
    double a, q;
    if (x >= y) {
        a = y / x;
        q = x * x / 2;
    } else {
        a = x / y;
        q = y * y / 2;
    }
    const int m = (8 * q >= 2147483647.0) ? kMinTermsCap : std::min(kMinTermsCap, static_cast<int>(8 * q));
    const double E = q > KERNEL_EXP_CUT ? 0 : std::exp(-q);
    double S = a * (1 - E), P = 1, e = 1, sign = 1, power = a, d = 1;
    double V = kDot;
    for (int j = 1; j <= kMaxTerms; ++j) {
        if (E > 0) {
            e = e * q / j;
            P = P + e;
        }
        sign = -sign;
        power = power * a * a;
        d = d + 2;
        const double t = (1 - P * E) * sign * power / d;
        S = S + t;
        if (std::fabs(t) < kTiny * std::max(ref, S) && j > m) {
            V = S / kTwoPi;
            break;
        }
    }
    if (x < y && !num_is_missing_or_nan(V)) V = (normal_cdf(x) - 0.5) * (normal_cdf(y) - 0.5) - V;
    if (num_is_missing_or_nan(V)) return (x < 1e-6 || y < 1e-6) ? 0 : kDot;
    return same ? V : -V;
}

double binormal(double h, double k, double r) {
    if (num_is_missing_or_nan(r) || num_is_missing_or_nan(h) || num_is_missing_or_nan(k)) return kDot;
    if (1 - r * r < 0) return kDot;
    const double s = std::sqrt(1 - r * r);
    if (h < -kCut || k < -kCut) return 0;
    if (h > kCut || k > kCut || r == 1) return floor_tiny(normal_cdf(std::min(h, k)));
    if (r == -1) {
        if (h + k <= 0) return 0;
        return floor_tiny(normal_cdf(h) + normal_cdf(k) - 1);
    }
    const double c = (normal_cdf(h) + normal_cdf(k)) * 0.5 - safe_acos(r) / kTwoPi;
    const double t1 = owen_t_series(h, (k - r * h) / s, std::fabs(c));
    if (num_is_missing_or_nan(t1)) return kDot;
    const double t2 = owen_t_series(k, (h - r * k) / s, std::fabs(c));
    if (num_is_missing_or_nan(t2)) return kDot;
    return floor_tiny(c + t2 + t1);
}
