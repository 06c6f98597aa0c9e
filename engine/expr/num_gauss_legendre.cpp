#include "engine/expr/num_gauss_legendre.h"

#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kNewtonTol = 1e-15;
constexpr int kNewtonMax = 100;

}  // namespace

// Newton's method on P_n from the Chebyshev-like starting guesses; the
// roots are symmetric, so only half are iterated.
std::vector<double> gauss_legendre_nodes(int n) {
    std::vector<double> r;
    if (n < 1) return r;
    r.assign(2 * static_cast<size_t>(n), 0.0);
    const int half = (n + 1) / 2;
    for (int i = 0; i < half; ++i) {
        double z = std::cos(kPi * (i + 0.75) / (n + 0.5));
        double dp = 1.0;
        for (int it = 0; it < kNewtonMax; ++it) {
            double p0 = 1.0, p1 = 0.0;
            for (int j = 1; j <= n; ++j) {
                double p2 = p1;
                p1 = p0;
                p0 = ((2.0 * j - 1.0) * z * p1 - (j - 1.0) * p2) / j;
            }
            dp = n * (z * p0 - p1) / (z * z - 1.0);
            double z1 = z;
            z = z1 - p0 / dp;
            if (std::fabs(z - z1) <= kNewtonTol) break;
        }
        // Recompute the derivative at the converged root for the weight.
        double p0 = 1.0, p1 = 0.0;
        for (int j = 1; j <= n; ++j) {
            double p2 = p1;
            p1 = p0;
            p0 = ((2.0 * j - 1.0) * z * p1 - (j - 1.0) * p2) / j;
        }
        dp = n * (z * p0 - p1) / (z * z - 1.0);
        const double w = 2.0 / ((1.0 - z * z) * dp * dp);
        r[static_cast<size_t>(i)] = -z;
        r[static_cast<size_t>(n - 1 - i)] = z;
        r[static_cast<size_t>(n + i)] = w;
        r[static_cast<size_t>(2 * n - 1 - i)] = w;
    }
    return r;
}
