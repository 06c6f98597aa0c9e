#include "engine/expr/num_quadrature.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/expr/math_kernels.h"
#include "engine/expr/num_gamma.h"
#include "engine/system/memory.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kHermiteTol = 3e-14;
constexpr double kLegendreTol = 3e-11;
constexpr double kLaguerreTol = 3e-14;

double *zeroed_block(int n) {
    const size_t bytes = sizeof(double) * 2 * static_cast<size_t>(n);
    auto *b = static_cast<double *>(mem_alloc(bytes));
    if (b) std::memset(b, 0, bytes);
    return b;
}

// Stores a root pair: -z at i, z at the mirror index n - 1 - i unless they
// meet in the middle.
void store_pair(double *b, int n, int i, double z, double w) {
    b[i] = -z;
    b[n + i] = w;
    if (i != n - 1 - i) {
        b[n - 1 - i] = z;
        b[n + n - 1 - i] = w;
    }
}

}  // namespace

double *gauss_hermite_nodes(int n) {
    if (n < 1) return nullptr;
    double *b = zeroed_block(n);
    if (!b) return nullptr;
    const double c = std::exp(-std::log(kPi) / 4);
    const int m = (n + 1) / 2;
    double z = 0, first = 0, second = 0, prev2 = 0, prev1 = 0;
    for (int i = 0; i < m; ++i) {
        if (i == 0)
            z = std::sqrt(2.0 * n + 1) - 1.85575 * std::exp(-std::log(2.0 * n + 1) / 6);
        else if (i == 1)
            z = z - 1.14 * std::exp(0.426 * std::log(static_cast<double>(n))) / z;
        else if (i == 2)
            z = 1.86 * z - 0.86 * first;
        else if (i == 3)
            z = 1.91 * z - 0.91 * second;
        else
            z = 2 * z - prev2;
        double pp = 0;
        bool done = false;
        for (int step = 0; step < QUAD_NEWTON_STEPS && !done; ++step) {
            double p1 = c, p2 = 0;
            for (int j = 1; j <= n; ++j) {
                const double p3 = p2;
                p2 = p1;
                p1 = z * std::sqrt(2.0 / j) * p2 - std::sqrt((j - 1.0) / j) * p3;
            }
            pp = std::sqrt(2.0 * n) * p2;
            const double z1 = z;
            z = z1 - p1 / pp;
            done = std::fabs(z - z1) <= kHermiteTol;
        }
        if (!done) {
            std::free(b);
            return nullptr;
        }
        store_pair(b, n, i, z, 2 / (pp * pp));
        if (i == 0) first = z;
        if (i == 1) second = z;
        prev2 = prev1;
        prev1 = z;
    }
    return b;
}

double *gauss_legendre_nodes(int n) {
    if (n < 2) return nullptr;
    double *b = zeroed_block(n);
    if (!b) return nullptr;
    const int m = (n + 1) / 2;
    for (int i = 0; i < m; ++i) {
        double z = safe_cos(kPi * (i + 0.75) / (n + 0.5)), pp = 0;
        for (int step = 0; step < QUAD_LEGENDRE_STEPS; ++step) {
            double p1 = 1, p2 = 0;
            for (int j = 1; j <= n; ++j) {
                const double p3 = p2;
                p2 = p1;
                p1 = ((2.0 * j - 1) * z * p2 - (j - 1.0) * p3) / j;
            }
            pp = n * (z * p1 - p2) / (z * z - 1);
            const double z1 = z;
            z = z1 - p1 / pp;
            if (std::fabs(z - z1) <= kLegendreTol) break;
        }
        store_pair(b, n, i, z, 2 / ((1 - z * z) * pp * pp));
    }
    return b;
}

double *gauss_laguerre_nodes(int n, double alpha) {
    if (n < 2) return nullptr;
    double *b = zeroed_block(n);
    if (!b) return nullptr;
    const double lnratio = num_lngamma(alpha + n) - num_lngamma(static_cast<double>(n));
    double z = 0;
    for (int i = 0; i < n; ++i) {
        if (i == 0) {
            z = (1 + alpha) * (3 + 0.92 * alpha) / (1 + 2.4 * n + 1.8 * alpha);
        } else if (i == 1) {
            z += (15 + 6.25 * alpha) / (1 + 0.9 * alpha + 2.5 * n);
        } else {
            const double a = i - 1;
            z += ((1 + 2.55 * a) / (1.9 * a) + 1.26 * a * alpha / (1 + 3.5 * a)) * (z - b[i - 2]) / (1 + 0.3 * alpha);
        }
        double pp = 0, p2 = 0;
        bool done = false;
        for (int step = 0; step < QUAD_NEWTON_STEPS && !done; ++step) {
            double p1 = 1;
            p2 = 0;
            for (int j = 1; j <= n; ++j) {
                const double p3 = p2;
                p2 = p1;
                p1 = ((2.0 * j - 1 + alpha - z) * p2 - (j - 1.0 + alpha) * p3) / j;
            }
            pp = (n * p1 - (n + alpha) * p2) / z;
            const double z1 = z;
            z = z1 - p1 / pp;
            done = std::fabs(z - z1) <= kLaguerreTol;
        }
        if (!done) {
            std::free(b);
            return nullptr;
        }
        b[i] = z;
        b[n + i] = -std::exp(lnratio) / (pp * n * p2);
    }
    return b;
}
