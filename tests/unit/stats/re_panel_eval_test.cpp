// The plain-quadrature panel evaluator: its log likelihood against the
// panel kernel (itself checked against R's integrate()), its gradient and
// negative Hessian against central differences of that log likelihood, and
// its failure and todo(0) rules.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/stats/re_panel_eval.h"
#include "engine/stats/re_quad_points.h"
#include "engine/system/numeric_limits.h"

namespace {

constexpr int kPoints = 20;
constexpr int kBetas = 2; // one regressor and the constant
constexpr int kK = kBetas + 1;

struct Panel {
    std::vector<double> x1; // regressor
    std::vector<double> yq; // response (count, or 0/1 for the binary models)
};

const Panel kPanel = {{0.3, -1.2, 0.8, 1.5, -0.4}, {1, 0, 1, 1, 0}};
const Panel kCounts = {{0.3, -1.2, 0.8, 1.5, -0.4}, {2, 0, 3, 5, 1}};

std::vector<XtqObs> observations(int model, const Panel &d, const double *b) {
    std::vector<XtqObs> o(d.x1.size());
    for (size_t t = 0; t < o.size(); ++t) {
        o[t].xb = b[0] * d.x1[t] + b[1];
        o[t].q = d.yq[t] == 0 ? -1 : 1;
        o[t].y = d.yq[t];
    }
    (void)model;
    return o;
}

struct Result {
    double ll = 0;
    double g[kK] = {};
    double H[kK * kK] = {};
};

// Adaptive form when shat or hh differ from 1 and 0.
struct Form {
    double shat = 1, hh = 0;
    bool adapt = false;
};

Result evaluate(int model, const Panel &d, const double *b, int todo, double weight = 1.5,
                Form form = {}) {
    std::vector<double> a(kPoints), w(kPoints);
    EXPECT_EQ(xtre_gh_rule(kPoints, a.data(), w.data()), 0);
    const std::vector<XtqObs> o = observations(model, d, b);
    std::vector<double> x;
    for (double v : d.x1) {
        x.push_back(v);
        x.push_back(1.0);
    }
    XtqEvalPanel p;
    p.model = model;
    p.obs = o.data();
    p.nobs = static_cast<int>(o.size());
    p.x = x.data();
    p.m = kBetas;
    p.weight = weight;
    Result r;
    if (form.adapt)
        EXPECT_EQ(xtq_panel_eval_adapt(p, a.data(), w.data(), kPoints, b[kBetas], todo, form.shat,
                                       form.hh, &r.ll, r.g, r.H, kK),
                  0);
    else
        EXPECT_EQ(xtq_panel_eval_plain(p, a.data(), w.data(), kPoints, b[kBetas], todo, &r.ll, r.g,
                                       r.H, kK),
                  0);
    return r;
}

struct ModelCase {
    int model;
    const Panel *data;
};

const ModelCase kModels[] = {
    {XTQ_PROBIT, &kPanel}, {XTQ_LOGIT, &kPanel}, {XTQ_CLOGLOG, &kPanel}, {XTQ_POISSON, &kCounts}};

TEST(RePanelEval, LogLikelihoodMatchesPanelKernel) {
    const double b[kK] = {0.7, -0.2, std::log(0.8)};
    for (const ModelCase &c : kModels) {
        const Result r = evaluate(c.model, *c.data, b, 0, 1.0);
        const std::vector<XtqObs> o = observations(c.model, *c.data, b);
        double ref = 0;
        ASSERT_EQ(xtq_panel_loglik(c.model, o.data(), static_cast<int>(o.size()), std::sqrt(0.8), 1,
                                   kPoints, 0, std::sqrt(0.8), &ref),
                  0);
        EXPECT_NEAR(r.ll, ref, 1e-10) << "model " << c.model;
    }
}

TEST(RePanelEval, AdaptiveLogLikelihoodMatchesPanelKernel) {
    const double b[kK] = {0.7, -0.2, std::log(0.8)};
    for (const ModelCase &c : kModels) {
        const Result r = evaluate(c.model, *c.data, b, 0, 1.0, {0.6, 0.3, true});
        const std::vector<XtqObs> o = observations(c.model, *c.data, b);
        double ref = 0;
        ASSERT_EQ(xtq_panel_loglik(c.model, o.data(), static_cast<int>(o.size()), std::sqrt(0.8), 1,
                                   kPoints, 0.3, 0.6, &ref),
                  0);
        EXPECT_NEAR(r.ll, ref, 1e-12) << "model " << c.model;
    }
}

TEST(RePanelEval, AdaptiveAtUnitScaleIsExactlyPlain) {
    const double b[kK] = {0.7, -0.2, 0.4};
    const Result pl = evaluate(XTQ_CLOGLOG, kPanel, b, 1);
    const Result ad = evaluate(XTQ_CLOGLOG, kPanel, b, 1, 1.5, {1, 0, true});
    EXPECT_EQ(ad.ll, pl.ll);
    for (int i = 0; i < kK; ++i)
        EXPECT_EQ(ad.g[i], pl.g[i]);
    for (int i = 0; i < kK * kK; ++i)
        EXPECT_EQ(ad.H[i], pl.H[i]);
}

TEST(RePanelEval, DerivativesMatchCentralDifferences) {
    const double b0[kK] = {0.7, -0.2, std::log(0.8)};
    const double h = 1e-4;
    for (const Form form : {Form{}, Form{0.7, -0.4, true}}) {
        for (const ModelCase &c : kModels) {
            const auto evaluate = [&](int model, const Panel &d, const double *b, int todo) {
                return ::evaluate(model, d, b, todo, 1.5, form);
            };
            const Result r = evaluate(c.model, *c.data, b0, 1);
            for (int j = 0; j < kK; ++j) {
                double bp[kK], bm[kK];
                for (int i = 0; i < kK; ++i)
                    bp[i] = bm[i] = b0[i];
                bp[j] += h;
                bm[j] -= h;
                const double num =
                    (evaluate(c.model, *c.data, bp, 0).ll - evaluate(c.model, *c.data, bm, 0).ll) /
                    (2 * h);
                EXPECT_NEAR(r.g[j], num, 1e-6) << "model " << c.model << " g" << j;
                const Result rp = evaluate(c.model, *c.data, bp, 1),
                             rm = evaluate(c.model, *c.data, bm, 1);
                for (int l = j; l < kK; ++l) {
                    const double numH = -(rp.g[l] - rm.g[l]) / (2 * h);
                    EXPECT_NEAR(r.H[j * kK + l], numH, 1e-5)
                        << "model " << c.model << " H" << j << l;
                }
                for (int l = 0; l < j; ++l)
                    EXPECT_EQ(r.H[j * kK + l], 0) << "lower triangle is left alone";
            }
        }
    }
}

TEST(RePanelEval, AddsToRunningTotals) {
    const double b[kK] = {0.7, -0.2, 0.1};
    const Result once = evaluate(XTQ_LOGIT, kPanel, b, 1, 1.0);
    const Result twice = evaluate(XTQ_LOGIT, kPanel, b, 1, 2.0);
    EXPECT_NEAR(twice.ll, 2 * once.ll, 1e-12);
    EXPECT_NEAR(twice.g[2], 2 * once.g[2], 1e-12);
}

TEST(RePanelEval, TodoZeroLeavesDerivativesAlone) {
    const double b[kK] = {0.7, -0.2, 0.1};
    const Result r = evaluate(XTQ_PROBIT, kPanel, b, 0);
    for (double v : r.g)
        EXPECT_EQ(v, 0);
    for (double v : r.H)
        EXPECT_EQ(v, 0);
}

TEST(RePanelEval, OnePointIsThePooledLikelihood) {
    const double a = 0, w = std::sqrt(M_PI);
    const std::vector<XtqObs> o =
        observations(XTQ_POISSON, kCounts, std::vector<double>{0.5, 0.1, 0}.data());
    std::vector<double> x(o.size() * 2, 1.0);
    XtqEvalPanel p;
    p.model = XTQ_POISSON;
    p.obs = o.data();
    p.nobs = static_cast<int>(o.size());
    p.x = x.data();
    p.m = kBetas;
    p.weight = 2;
    double ll = 0, g[kK] = {}, H[kK * kK] = {};
    ASSERT_EQ(xtq_panel_eval_plain(p, &a, &w, 1, 0.3, 0, &ll, g, H, kK), 0);
    double pooled = 0;
    for (const XtqObs &ob : o)
        pooled += xtq_obs_terms(XTQ_POISSON, ob, ob.xb, 0).l;
    EXPECT_NEAR(ll, 2 * pooled, 1e-10);
}

TEST(RePanelEval, UnderflowingPanelIsMissingAndLeavesDerivatives) {
    // Without a log scale, node sums far below -707 fall under the floor.
    Panel d;
    for (int t = 0; t < 200; ++t) {
        d.x1.push_back(20);
        d.yq.push_back(0);
    }
    const double b[kK] = {1.0, 0.0, 0.0};
    const Result r = evaluate(XTQ_PROBIT, d, b, 1);
    EXPECT_EQ(r.ll, system_missing);
    for (double v : r.g)
        EXPECT_EQ(v, 0);
    // No nodes at all: an empty sum, likewise missing.
    XtqEvalPanel p;
    double ll = 0, g[kK] = {}, H[kK * kK] = {};
    EXPECT_EQ(xtq_panel_eval_plain(p, nullptr, nullptr, 0, 0, 1, &ll, g, H, kK), 0);
    EXPECT_EQ(ll, system_missing);
}

TEST(RePanelEval, FloorCountsAnUnderflowingPanel) {
    // The fitting command raises such a panel to the floor instead: a
    // constant contribution, counted, without derivatives.
    std::vector<XtqObs> o(200);
    for (XtqObs &ob : o) {
        ob.xb = 20;
        ob.q = -1;
    }
    std::vector<double> x(o.size() * 2, 1.0);
    std::vector<double> a(kPoints), w(kPoints);
    ASSERT_EQ(xtre_gh_rule(kPoints, a.data(), w.data()), 0);
    XtqEvalPanel p;
    p.model = XTQ_PROBIT;
    p.obs = o.data();
    p.nobs = static_cast<int>(o.size());
    p.x = x.data();
    p.m = kBetas;
    p.weight = 2;
    int floored = 0;
    p.floor_count = &floored;
    double ll = 0, g[kK] = {}, H[kK * kK] = {};
    ASSERT_EQ(xtq_panel_eval_plain(p, a.data(), w.data(), kPoints, 0.0, 1, &ll, g, H, kK), 0);
    EXPECT_NEAR(ll, 2 * std::log(1e-307 / std::sqrt(M_PI)), 1e-9);
    EXPECT_EQ(floored, 1);
    for (double v : g)
        EXPECT_EQ(v, 0);
}

} // namespace
