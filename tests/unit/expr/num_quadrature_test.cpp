// Gaussian quadrature nodes and weights: each rule must integrate the
// polynomials of its degree exactly against its weight function, with the
// nodes ascending, and refuse the sizes below its minimum.
#include "engine/expr/num_quadrature.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>

namespace {

struct Freer {
    void operator()(double *p) const { std::free(p); }
};
using Block = std::unique_ptr<double, Freer>;

const double kSqrtPi = std::sqrt(3.14159265358979323846);

// sum w_i x_i^k
double moment(const double *b, int n, int k) {
    double s = 0;
    for (int i = 0; i < n; ++i) s += b[n + i] * std::pow(b[i], k);
    return s;
}

void expect_ascending(const double *b, int n) {
    for (int i = 1; i < n; ++i) EXPECT_LT(b[i - 1], b[i]) << "node " << i;
}

TEST(Quadrature, SmallRulesAndRefusals) {
    Block h(gauss_hermite_nodes(1));
    ASSERT_TRUE(h);
    EXPECT_NEAR(h.get()[0], 0, 1e-15);
    EXPECT_NEAR(h.get()[1], kSqrtPi, 1e-14);
    Block l(gauss_legendre_nodes(2));
    ASSERT_TRUE(l);
    EXPECT_NEAR(l.get()[0], -1 / std::sqrt(3.0), 1e-15);
    EXPECT_NEAR(l.get()[1], 1 / std::sqrt(3.0), 1e-15);
    EXPECT_NEAR(l.get()[2], 1, 1e-14);
    EXPECT_NEAR(l.get()[3], 1, 1e-14);
    EXPECT_EQ(gauss_hermite_nodes(0), nullptr);
    EXPECT_EQ(gauss_legendre_nodes(1), nullptr);
    EXPECT_EQ(gauss_laguerre_nodes(1, 0), nullptr);
}

// An n-point rule integrates x^k exactly for k < 2n.
TEST(Quadrature, RulesIntegrateTheirPolynomialsExactly) {
    for (int n : {2, 3, 5, 8, 20}) {
        SCOPED_TRACE(n);
        Block h(gauss_hermite_nodes(n));
        Block l(gauss_legendre_nodes(n));
        Block g0(gauss_laguerre_nodes(n, 0));
        Block g(gauss_laguerre_nodes(n, 0.5));
        ASSERT_TRUE(h && l && g0 && g);
        for (const double *b : {h.get(), l.get(), g0.get(), g.get()}) expect_ascending(b, n);
        EXPECT_NEAR(moment(h.get(), n, 0), kSqrtPi, 1e-13);
        // Legendre's weights come from the derivative at the last iterate
        // but one, which its 3e-11 stopping rule leaves that far off.
        EXPECT_NEAR(moment(l.get(), n, 0), 2, 1e-10);
        EXPECT_NEAR(moment(g0.get(), n, 0), 1, 1e-13);
        // int x^2 e^(-x^2) = sqrt(pi)/2; int x^2 over [-1, 1] = 2/3;
        // int x^(alpha + k) e^(-x) = Gamma(alpha + k + 1).
        EXPECT_NEAR(moment(h.get(), n, 2), kSqrtPi / 2, 1e-13);
        EXPECT_NEAR(moment(l.get(), n, 2), 2.0 / 3, 1e-10);
        EXPECT_NEAR(moment(h.get(), n, 3), 0, 1e-13);
        const int k = 2 * n - 1;
        EXPECT_NEAR(moment(l.get(), n, k - 1), 2.0 / k, 1e-10);
        EXPECT_NEAR(moment(g.get(), n, 3) / std::tgamma(4.5), 1, 1e-12);
        if (n % 2) {
            EXPECT_NEAR(h.get()[n / 2], 0, 1e-14);
        }
    }
}

}  // namespace
