// The Cox partial likelihood: closed forms of small tied groups, and the
// gradient and information of every ties method against finite
// differences of the log likelihood.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/stats/cox_state.h"

namespace {

struct Rec {
    double t, fail, w, x1, x2;
};

CoxState make_state(const std::vector<Rec> &recs, int ties, int p) {
    CoxState cs;
    cs.ties = ties;
    cs.p = p;
    cs.n = static_cast<int>(recs.size());
    for (int i = 0; i < cs.n; ++i) {
        const Rec &r = recs[static_cast<size_t>(i)];
        cs.obs.push_back(i + 1);
        cs.time.push_back(r.t);
        cs.t0.push_back(0);
        cs.fail.push_back(r.fail != 0);
        cs.w.push_back(r.w);
        cs.weighted = cs.weighted || r.w != 1;
        cs.stratum.push_back(0);
        if (p > 0) cs.x.push_back(r.x1);
        if (p > 1) cs.x.push_back(r.x2);
    }
    cox_sort_events(&cs);
    return cs;
}

double loglik(CoxState &cs, const std::vector<double> &b) {
    double ll = 0;
    EXPECT_EQ(cox_loglik(&cs, b.data(), &ll, nullptr, nullptr), 0);
    return ll;
}

TEST(CoxLikelihood, ExactPartialIsTheSymmetricFunction) {
    // Two of three members fail together: e_2 = ab + ac + bc.
    CoxState cs = make_state({{1, 1, 1, 0.3, 0}, {1, 1, 1, -0.5, 0}, {2, 0, 1, 1.1, 0}}, COX_EXACTP, 1);
    const double a = std::exp(0.3), b = std::exp(-0.5), c = std::exp(1.1);
    EXPECT_NEAR(loglik(cs, {1.0}), std::log(a * b / (a * b + a * c + b * c)), 1e-14);
    // Every member fails: nothing to learn from the group.
    CoxState all = make_state({{1, 1, 1, 0.3, 0}, {1, 1, 1, -0.5, 0}}, COX_EXACTP, 1);
    EXPECT_EQ(loglik(all, {0.7}), 0.0);
}

TEST(CoxLikelihood, ExactMarginalWeightCountsAsTiedRecords) {
    // A failure of weight 2 equals two identical failures of weight 1, and
    // with one survivor of equal score the integral is 1/3 (the 15-point
    // rule gives it to about 1e-8).
    CoxState weighted = make_state({{1, 1, 2, 0, 0}, {2, 0, 1, 0, 0}}, COX_EXACTM, 1);
    CoxState pair = make_state({{1, 1, 1, 0, 0}, {1, 1, 1, 0, 0}, {2, 0, 1, 0, 0}}, COX_EXACTM, 1);
    EXPECT_NEAR(loglik(weighted, {0.0}), loglik(pair, {0.0}), 1e-14);
    EXPECT_NEAR(loglik(pair, {0.0}), std::log(1.0 / 3), 2e-8);
    // A single unit-weight failure is the Breslow term r / (r + S).
    CoxState single = make_state({{1, 1, 1, 0, 0}, {2, 0, 1, 0, 0}}, COX_EXACTM, 1);
    EXPECT_NEAR(loglik(single, {0.0}), std::log(0.5), 1e-15);
    // A single failure of weight 3 takes the quadrature; the integral of
    // (1 - e^-x)^3 e^-x is 1/4, and the 15-point rule (summed in 40 digits
    // with mpmath) gives 0.250000476050956.
    CoxState triple = make_state({{1, 1, 3, 0, 0}, {2, 0, 1, 0, 0}}, COX_EXACTM, 1);
    EXPECT_NEAR(loglik(triple, {0.0}), std::log(0.250000476050956), 1e-13);
}

TEST(CoxLikelihood, EfronTwoTiedOfFour) {
    // Scores 1: ll = -ln(4) - ln(4 - 1) for the tied pair, then -ln(2).
    CoxState cs = make_state({{1, 1, 1, 0, 0}, {1, 1, 1, 0, 0}, {2, 1, 1, 0, 0}, {3, 0, 1, 0, 0}}, COX_EFRON, 1);
    EXPECT_NEAR(loglik(cs, {0.0}), -std::log(4.0) - std::log(3.0) - std::log(2.0), 1e-14);
}

TEST(CoxLikelihood, DerivativesMatchFiniteDifferences) {
    const std::vector<Rec> data = {
        {1, 1, 1, 0.5, 1}, {2, 1, 2, 1.2, 0}, {2, 1, 1, -0.3, 1}, {2, 1, 1, 0.4, 0}, {3, 0, 1, 0.8, 0},
        {4, 1, 3, 2.0, 1}, {4, 1, 1, -1.0, 0}, {5, 0, 2, 0.1, 1}, {6, 1, 1, 0.7, 0}, {8, 1, 1, -0.2, 1},
    };
    const std::vector<double> b = {0.3, -0.4};
    const double h = 1e-5;
    for (int ties : {COX_BRESLOW, COX_EFRON, COX_EXACTM, COX_EXACTP}) {
        std::vector<Rec> d = data;
        if (ties == COX_EFRON || ties == COX_EXACTP)
            for (Rec &r : d) r.w = 1;
        CoxState cs = make_state(d, ties, 2);
        double ll = 0;
        std::vector<double> g(2), info(4);
        ASSERT_EQ(cox_loglik(&cs, b.data(), &ll, g.data(), info.data()), 0);
        EXPECT_NEAR(ll, loglik(cs, b), 1e-12);
        for (int i = 0; i < 2; ++i) {
            std::vector<double> up = b, dn = b;
            up[i] += h;
            dn[i] -= h;
            EXPECT_NEAR(g[i], (loglik(cs, up) - loglik(cs, dn)) / (2 * h), 1e-6) << "ties " << ties;
            std::vector<double> gu(2), gd(2), iu(4), id(4);
            double l;
            cox_loglik(&cs, up.data(), &l, gu.data(), iu.data());
            cox_loglik(&cs, dn.data(), &l, gd.data(), id.data());
            for (int j = 0; j < 2; ++j)
                EXPECT_NEAR(info[i * 2 + j], -(gu[j] - gd[j]) / (2 * h), 1e-6) << "ties " << ties;
        }
        EXPECT_TRUE(cs.has_ties);
    }
}

}  // namespace
