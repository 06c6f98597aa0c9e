// The incomplete beta ratio against high-precision values, one case or more
// for each of its methods, and its argument checks.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/expr/num_beta_asym.h"
#include "engine/expr/num_beta_ratio.h"

namespace {

struct Case {
    double a, b, x, w, w1;
};

void run(double a, double b, double x, double y, double *w, double *w1, int32_t *ierr) {
    beta_ratio(&a, &b, &x, &y, w, w1, ierr);
}

TEST(NumBetaRatio, AgainstReference) {
    const Case cases[] = {
        {1, 1, 0.25, 0.25, 0.75},
        {2.5, 1, 0.3, 0.049295030175464946, 0.95070496982453505},
        {1, 3.5, 0.2, 0.54205327820804309, 0.45794672179195691},
        {1000, 1000, 0.5, 0.5, 0.5},                                       // A at lambda = 0
        {1000, 1000, 0.52, 0.963220516721360431, 0.036779483278639569},    // A
        {1e4, 2e4, 0.334, 0.597246422953334134, 0.402753577046665866},     // A
        {50, 60, 0.45, 0.46423529143060363, 0.53576470856939637},          // F
        {150, 200, 0.42, 0.37477846810547875, 0.62522153189452125},        // F
        {200, 150, 0.6, 0.86019066048015257, 0.13980933951984743},
        {300, 400, 0.43, 0.531867632525701247, 0.468132367474298753},
        {5, 10, 0.5, 0.91021728515625, 0.08978271484375},                  // T
        {30, 35, 0.9, 1.0, 7.180446404662251e-19},
        {20, 0.5, 0.8, 0.0029844529988343309, 0.99701554700116567},        // S
        {30, 0.5, 0.99, 0.43933436890525101, 0.56066563109474899},         // P after a swap
        {45, 2.5, 0.97, 0.732843232992389298, 0.267156767007610702},       // T with the large-a expansion
        {0.5, 0.5, 0.3, 0.36901011956554538, 0.63098988043445462},
        {0.1, 0.9, 0.7, 0.95715486862457948, 0.042845131375420524},
        {0.3, 0.8, 0.05, 0.37152768715397711, 0.62847231284602289},       // R
        {0.8, 3, 0.4, 0.83559824623220209, 0.16440175376779791},
        {0.5, 20, 0.05, 0.84540921856656171, 0.15459078143343829},
        {0.5, 20, 0.2, 0.99701554700116567, 0.0029844529988343264},
        {0.7, 5, 0.2, 0.78370617435534522, 0.21629382564465478},
        {3, 4, 0.1, 0.015850000000000002, 0.98415},
        {1e-16, 2, 0.3, 0.99999999999999995, 5.0397280432593602e-17},      // tiny a
        {2, 1e-16, 0.3, 5.6674943938732377e-18, 0.99999999999999999},      // tiny b
        {10, 10, 0.9999, 1.0, 9.2302445763050385e-36},
        {0.9, 1e5, 1e-6, 0.124895072728839629, 0.875104927271160371},
    };
    for (const auto &c : cases) {
        double w = -1, w1 = -1;
        int32_t ierr = -1;
        run(c.a, c.b, c.x, 1 - c.x, &w, &w1, &ierr);
        EXPECT_EQ(ierr, 0);
        EXPECT_NEAR(w, c.w, 1e-13 * c.w + 5e-16) << "I(" << c.a << ", " << c.b << ", " << c.x << ")";
        EXPECT_NEAR(w1, c.w1, 1e-13 * c.w1 + 5e-16) << "1-I(" << c.a << ", " << c.b << ", " << c.x << ")";
        // Exchanging (a, x) with (b, y) exchanges the results.
        double v = -1, v1 = -1;
        run(c.b, c.a, 1 - c.x, c.x, &v, &v1, &ierr);
        EXPECT_NEAR(v, w1, 1e-13 * w1 + 5e-16) << "swapped " << c.a << ", " << c.b << ", " << c.x;
    }
}

TEST(NumBetaRatio, ClosedForms) {
    for (double x : {0.1, 0.35, 0.8}) {
        double w, w1;
        int32_t ierr;
        run(3.7, 1, x, 1 - x, &w, &w1, &ierr);
        EXPECT_NEAR(w, std::pow(x, 3.7), 1e-15);
        run(1, 2.2, x, 1 - x, &w, &w1, &ierr);
        EXPECT_NEAR(w, 1 - std::pow(1 - x, 2.2), 1e-15);
    }
}

TEST(NumBetaRatio, ArgumentChecksAndEnds) {
    struct Row {
        double a, b, x, y;
        int32_t ierr;
        double w, w1;
    };
    const Row rows[] = {
        {-1, 2, 0.5, 0.5, 1, 0, 0},
        {2, -1, 0.5, 0.5, 1, 0, 0},
        {0, 0, 0.5, 0.5, 2, 0, 0},
        {2, 2, -0.1, 1.1, 3, 0, 0},
        {2, 2, 0.5, 1.5, 4, 0, 0},
        {2, 2, 0.3, 0.7000000000000011, 5, 0, 0},
        {2, 2, 0.3, std::nextafter(0.7, 1.0), 0, -1, -1},  // one ulp passes
        {2, 3, 0, 1, 0, 0, 1},
        {0, 3, 0, 1, 6, 0, 0},
        {2, 3, 1, 0, 0, 1, 0},
        {2, 0, 1, 0, 7, 0, 0},
        {0, 3, 0.4, 0.6, 0, 1, 0},
        {3, 0, 0.4, 0.6, 0, 0, 1},
        {1e-19, 3e-19, 0.4, 0.6, 0, 0.75, 0.25},
    };
    for (const auto &r : rows) {
        double w = -2, w1 = -2;
        int32_t ierr = -1;
        run(r.a, r.b, r.x, r.y, &w, &w1, &ierr);
        EXPECT_EQ(ierr, r.ierr) << r.a << " " << r.b << " " << r.x << " " << r.y;
        if (r.w >= 0) {
            EXPECT_NEAR(w, r.w, 1e-15) << r.a << " " << r.b << " " << r.x;
            EXPECT_NEAR(w1, r.w1, 1e-15) << r.a << " " << r.b << " " << r.x;
        }
    }
}

TEST(NumBetaAsym, GammaRatioLowAAndFailures) {
    const double a = 0.5, eps = 1e-15, r = 0;
    double p, q;
    double x = 0.16;
    gamma_ratio_low_a(&a, &x, &r, &p, &q, &eps);
    EXPECT_NEAR(p, std::erf(0.4), 1e-15);
    x = 4;
    gamma_ratio_low_a(&a, &x, &r, &p, &q, &eps);
    EXPECT_NEAR(q, std::erfc(2.0), 1e-17);
    const double zero = 0, two = 2;
    gamma_ratio_low_a(&a, &zero, &r, &p, &q, &eps);
    EXPECT_EQ(p, 0.0);
    EXPECT_EQ(q, 1.0);
    gamma_ratio_low_a(&zero, &two, &r, &p, &q, &eps);
    EXPECT_EQ(p, 1.0);
    EXPECT_EQ(q, 0.0);
    // y = 0 makes z = 0: the expansion cannot be formed and w stays.
    const double big = 20, small = 0.5, one = 1;
    double w = 0.25;
    int32_t ierr = 0;
    ib_asym_large_a(&big, &small, &one, &zero, &w, &eps, &ierr);
    EXPECT_EQ(ierr, 1);
    EXPECT_EQ(w, 0.25);
    const double ab = 100, lambda = 0;
    EXPECT_NEAR(ib_asym_large_ab(&ab, &ab, &lambda, &eps), 0.5, 1e-14);
}

}  // namespace
