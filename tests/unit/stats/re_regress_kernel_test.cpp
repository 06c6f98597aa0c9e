// The closed-form random-intercept regression panel likelihood: a panel of
// one observation is a normal observation with variance su^2 + se^2, the
// gradient and minus the Hessian match central differences (negative scale
// parameters included) and stay finite at su = 0, and todo(0) leaves them alone.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/stats/re_regress_kernel.h"

namespace {

constexpr int kBetas = 2;
constexpr int kK = kBetas + 2;
const double kX1[] = {0.3, -1.2, 0.8, 1.5, -0.4};
const double kY[] = {0.9, -0.7, 1.6, 2.1, 0.1};

struct Result {
    double ll = 0;
    double g[kK] = {};
    double H[kK * kK] = {};
};

Result evaluate(const double *b, int todo, int nobs = 5) {
    std::vector<XtqObs> o;
    std::vector<double> x;
    for (int t = 0; t < nobs; ++t) {
        XtqObs ob;
        ob.y = kY[t];
        ob.xb = b[0] * kX1[t] + b[1];
        o.push_back(ob);
        x.push_back(kX1[t]);
        x.push_back(1.0);
    }
    XtqEvalPanel p;
    p.obs = o.data();
    p.nobs = nobs;
    p.x = x.data();
    p.m = kBetas;
    p.weight = 1.5;
    Result r;
    re_ll_regress_panel(p, b[2], b[3], todo, &r.ll, r.g, r.H, kK);
    return r;
}

TEST(ReRegressKernel, OneObservationIsNormal) {
    const double b[kK] = {0.5, 0.2, 0.8, -0.6};
    const double var = 0.64 + 0.36, e = kY[0] - (0.5 * kX1[0] + 0.2);
    EXPECT_NEAR(evaluate(b, 0, 1).ll, 1.5 * (-0.5 * std::log(2 * M_PI * var) - e * e / (2 * var)),
                1e-13);
}

TEST(ReRegressKernel, DerivativesMatchCentralDifferences) {
    const double h = 1e-5;
    const double starts[][kK] = {{0.5, 0.2, 0.8, 0.6}, {0.5, 0.2, -0.8, 0.6},
                                 {-0.3, 0.4, 1.3, -0.9}};
    for (const auto &b0 : starts) {
        const Result r = evaluate(b0, 1);
        for (int j = 0; j < kK; ++j) {
            double bp[kK], bm[kK];
            for (int i = 0; i < kK; ++i) bp[i] = bm[i] = b0[i];
            bp[j] += h;
            bm[j] -= h;
            EXPECT_NEAR(r.g[j], (evaluate(bp, 0).ll - evaluate(bm, 0).ll) / (2 * h), 1e-6)
                << "b_u " << b0[2] << " g" << j;
            const Result rp = evaluate(bp, 1), rm = evaluate(bm, 1);
            for (int l = j; l < kK; ++l)
                EXPECT_NEAR(r.H[j * kK + l], -(rp.g[l] - rm.g[l]) / (2 * h), 1e-5)
                    << "b_u " << b0[2] << " H" << j << l;
            for (int l = 0; l < j; ++l) EXPECT_EQ(r.H[j * kK + l], 0);
        }
    }
    // At su = 0 the likelihood is even in p_u: its slope there is 0 and the
    // curvature stays finite.
    const double flat[kK] = {0.5, 0.2, 0.0, 0.7};
    const Result r = evaluate(flat, 1);
    EXPECT_EQ(r.g[2], 0);
    for (double v : r.H) EXPECT_TRUE(std::isfinite(v));
}

TEST(ReRegressKernel, TodoZeroLeavesDerivativesAlone) {
    const double b[kK] = {0.5, 0.2, 0.8, 0.6};
    const Result r = evaluate(b, 0);
    for (double v : r.g) EXPECT_EQ(v, 0);
    for (double v : r.H) EXPECT_EQ(v, 0);
}

}  // namespace
