#include "engine/expr/num_comb.h"

#include <cmath>

#include "engine/expr/math_kernels.h"
#include "engine/expr/num_round.h"
#include "engine/system/numeric_limits.h"

namespace {

constexpr double kDot = MissingValue::DOUBLE_DOT;
constexpr double kIntegerTolerance = 1e-5;
constexpr double kLnResultMax = 690.7755278982137;  // ln(1e300)

bool near_integer(double whole, double v) {
    return std::fabs(whole - v) / std::fmax(whole, 1.0) < kIntegerTolerance;
}

}  // namespace

double binomial_coef(double n, double k) {
    if (!(n < kDot) || !(k < kDot)) return kDot;
    double N = round_to_unit(n, 1);
    double K = round_to_unit(k, 1);
    if (!near_integer(N, n) || !near_integer(K, k)) return kDot;
    if (N < 0 || K < 0 || N < K) return kDot;
    if (N - K < K) K = N - K;
    if (N == 0 || K == 0) return 1;
    if (N > 1000) {
        // Stirling-like bound on ln comb(N, K): refuse before the product
        // overflows rather than after.
        double L = (N + 1) * safe_ln(N + 1) - (N + 1 - K) * safe_ln(N + 1 - K) -
                   K * safe_ln(K) - 1;
        if (L > kLnResultMax) return kDot;
    }
    double u = N - K + 1;
    for (double i = 2; i <= K; i += 1) u = u * (N - K + i) / i;
    return round_to_unit(u, 1);
}
