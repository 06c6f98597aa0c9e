#include "engine/expr/num_bessel_poly.h"

#include <cmath>

#include "engine/expr/math_kernels.h"
#include "engine/system/numeric_limits.h"

namespace {

constexpr double kDot = MissingValue::DOUBLE_DOT;

bool args_bad(double x, double n) {
    return MissingValue::is_missing(x) || MissingValue::is_missing(n) || std::isnan(x) || std::isnan(n) ||
           x < 0 || n < 0 || n > BESSEL_POLY_N_MAX;
}

struct BesselTerms {
    double y, d1, d2;
};

// y_(m-1)(x) and its derivatives (the second only when asked).
BesselTerms run(double x, long m, bool second) {
    double y0 = 1, y1 = 1, p0 = 0, p1 = 0, q0 = 0, q1 = 0;  // index j-2 and j-1
    for (long j = 1; j <= m - 1; ++j) {
        const double c = 2.0 * j - 1;
        const double y = y0 + c * x * y1;
        const double p = p0 + c * (y1 + x * p1);
        const double q = second ? q0 + c * (2 * p1 + x * q1) : 0;
        y0 = y1;
        y1 = y;
        p0 = p1;
        p1 = p;
        q0 = q1;
        q1 = q;
    }
    return {y1, p1, q1};
}

}  // namespace

double bessel_poly_ln(double x, double n) {
    if (args_bad(x, n)) return kDot;
    const long m = static_cast<long>(n);
    if (m < 2) return 0;
    return safe_ln(run(x, m, false).y);
}

double bessel_poly_dln(double x, double n) {
    if (args_bad(x, n)) return kDot;
    const long m = static_cast<long>(n);
    if (m < 2) return 0;
    const BesselTerms t = run(x, m, false);
    return t.d1 / t.y;
}

double bessel_poly_d2ln(double x, double n) {
    if (args_bad(x, n)) return kDot;
    const long m = static_cast<long>(n);
    if (m < 2) return 0;
    if (m == 2) return -1 / ((1 + x) * (1 + x));
    const BesselTerms t = run(x, m, true);
    return (t.d2 - t.d1 * (t.d1 / t.y)) / t.y;
}
