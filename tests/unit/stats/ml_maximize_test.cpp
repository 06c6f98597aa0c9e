// The Newton-Raphson maximiser: its stopping states on small objectives
// whose answers are known.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/stats/ml_maximize.h"
#include "engine/system/numeric_limits.h"

namespace {

// f = sum a_i (b_i - c_i)^2 / 2 with a = (1, 4), c = (3, -2).
int quadratic(MaximizeOpts *, const double *b, double *f, double *g, double *H, int) {
    const double a[2] = {1, 4}, c[2] = {3, -2};
    *f = 0;
    for (int i = 0; i < 2; ++i) {
        *f += a[i] * (b[i] - c[i]) * (b[i] - c[i]) / 2;
        g[i] = a[i] * (b[i] - c[i]);
        for (int j = 0; j < 2; ++j) H[i * 2 + j] = i == j ? a[i] : 0;
    }
    return 0;
}

// f = -b^2: a minimum of f does not exist and the Hessian is negative.
int concave_down(MaximizeOpts *, const double *b, double *f, double *g, double *H, int) {
    *f = -b[0] * b[0];
    g[0] = -2 * b[0];
    H[0] = -2;
    return 0;
}

// Finite only at the starting point.
int missing_after_start(MaximizeOpts *, const double *b, double *f, double *g, double *H, int) {
    *f = b[0] == 0 ? 1 : system_missing;
    g[0] = 1;
    H[0] = 1;
    return 0;
}

struct Outcome {
    int rc;
    MaximizeOpts o;
    std::vector<double> b, H;
};

Outcome maximize(MlEvaluator eval, int k, std::vector<double> start, int max_iter) {
    Outcome r;
    r.o.k = k;
    r.o.log = false;
    r.o.max_iter = max_iter;
    r.b = start;
    std::vector<double> g(static_cast<size_t>(k));
    r.H.assign(static_cast<size_t>(k * k), 0.0);
    r.rc = maximize_loglik(&r.o, eval, r.b.data(), g.data(), r.H.data());
    return r;
}

TEST(Maximize, ConvergesWithTheInverseHessianAsVariance) {
    const Outcome r = maximize(quadratic, 2, {0, 0}, 100);
    ASSERT_EQ(r.rc, 0);
    EXPECT_EQ(r.o.state, ML_STATE_COEF);
    EXPECT_NEAR(r.b[0], 3, 1e-12);
    EXPECT_NEAR(r.b[1], -2, 1e-12);
    EXPECT_NEAR(r.H[0], 1, 1e-12);
    EXPECT_NEAR(r.H[3], 0.25, 1e-12);
    EXPECT_NEAR(r.o.maximum, 0, 1e-12);
}

TEST(Maximize, IterationLimitIsNotConvergence) {
    const Outcome r = maximize(quadratic, 2, {0, 0}, 0);
    ASSERT_EQ(r.rc, 0);
    EXPECT_EQ(r.o.state, ML_STATE_LIMIT);
    EXPECT_EQ(r.o.iterations, 0);
    EXPECT_DOUBLE_EQ(r.o.maximum, -(9.0 / 2 + 4.0 * 4 / 2));
    EXPECT_EQ(r.b[0], 0);
}

TEST(Maximize, NonConcaveEndIsNotConvergence) {
    const Outcome r = maximize(concave_down, 1, {0.5}, 20);
    ASSERT_EQ(r.rc, 0);
    EXPECT_EQ(r.o.state, ML_STATE_NOT_CONCAVE);
}

TEST(Maximize, MissingObjectiveAfterEveryStepFails) {
    const Outcome r = maximize(missing_after_start, 1, {0}, 20);
    EXPECT_EQ(r.rc, 430);
}

}  // namespace
