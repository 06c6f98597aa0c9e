// Log-gamma, digamma and trigamma against closed forms and high-precision
// reference values.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/expr/num_gamma.h"
#include "engine/expr/num_poly.h"
#include "tests/unit/expr/num_test_util.h"

using namespace numtest;

namespace {

struct Case {
    double x, expect, rel;
};

TEST(NumGamma, LnGamma) {
    const double ln_sqrt_pi = 0.5 * std::log(3.141592653589793);
    const Case cases[] = {
        {1, 0, 0},
        {2, 0, 0},
        {3, std::log(2.0), 1e-15},
        {7, std::log(720.0), 1e-15},
        {0.5, ln_sqrt_pi, 1e-15},
        {1.5, ln_sqrt_pi - std::log(2.0), 1e-14},
        {-0.5, 1.2655121234846454, 1e-15},   // ln(2 sqrt(pi)); Gamma(-0.5) < 0
        {10, 12.8018274800814696, 1e-15},
        {12.999, 19.9846885406283576, 1e-15},  // recurrence
        {13, 19.9872144956618861, 1e-15},      // Stirling with table A
        {100.5, 361.435540467777622, 1e-15},
        {1000, 5905.22042320918121, 1e-15},    // three-term correction
        {2e8, 3622765576.26448673, 1e-15},     // no correction
        {-34.5, -89.2102003799689881, 1e-14},  // reflection
        {-33.5, -85.669241055931674, 1e-14},   // recurrence
        {1e-5, 11.5129196928958256, 1e-15},
        {2.556348e305, 1.79513667145944125e308, 1e-14},
        {0, DOT, 0},
        {-1, DOT, 0},
        {-35, DOT, 0},
        {-2147483647, DOT, 0},
        {-2147483649.0, DOT, 0},
        {2.6e305, DOT, 0},
        {DOT, DOT, 0},
        {A, DOT, 0},
    };
    for (const auto &c : cases) expect_value("num_lngamma", num_lngamma(c.x), c.expect, c.rel);
}

TEST(NumGamma, Digamma) {
    const double euler = 0.5772156649015329;
    const Case cases[] = {
        {1, -euler, 1e-15},
        {2, 1 - euler, 1e-15},
        {1.0005, -0.576393498247109, 1e-11},  // near-1 series
        {1.002, -0.573930596353421527, 1e-11},  // zeta series
        {-0.5, 0.0364899739785765206, 1e-9},
        {0.3, -3.50252422220013312, 1e-11},
        {3.7, 1.16715353936151144, 1e-11},
        {10, 2.25175258906672111, 1e-12},       // counted recurrence
        {10.000001, 2.25175269423305119, 1e-12},  // asymptotic series
        {25, 3.19874251285197401, 1e-12},
        {0, DOT, 0},
        {-1, DOT, 0},
        {-3, DOT, 0},
        {-1.5e7, DOT, 0},
        {A, DOT, 0},
    };
    for (const auto &c : cases) expect_value("num_digamma", num_digamma(c.x), c.expect, c.rel);
}

TEST(NumGamma, Trigamma) {
    const Case cases[] = {
        {1, 1.0 + 0.644934066848, 0},  // the stored constant plus 1, not pi^2/6
        {-0.5, 8.93480220054467931, 1e-10},
        {1.0005, 1.64373282116934611, 1e-10},
        {1.002, 1.64013879401389871, 1e-10},
        {0.3, 12.2453645461077313, 1e-10},
        {3.7, 0.310037857670038302, 1e-10},
        {10, 0.105166335681685746, 1e-10},
        {10.000001, 0.105166324631851944, 1e-10},
        {25, 0.0408106632572255792, 1e-11},
        {0, DOT, 0},
        {5e-154, DOT, 0},
        {-5e-154, DOT, 0},
        {-2, DOT, 0},
        {DOT, DOT, 0},
    };
    for (const auto &c : cases) expect_value("num_trigamma", num_trigamma(c.x), c.expect, c.rel);
    EXPECT_NEAR(num_trigamma(1), 3.141592653589793 * 3.141592653589793 / 6, 1e-11);
}

TEST(NumPoly, Horner) {
    const double c[] = {2, -3, 1};  // 2x^2 - 3x + 1
    EXPECT_EQ(poly_eval(3, c, 2), 10.0);
    EXPECT_EQ(poly_eval_monic(3, c, 3), 27.0 + 2 * 9 - 3 * 3 + 1);
}

}  // namespace
