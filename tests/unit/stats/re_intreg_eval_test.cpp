// The interval-regression panel evaluators: the plain and adaptive log
// likelihoods against R's integrate() (fixtures/re_intreg_ll.txt, made by
// make_re_intreg_ll.R), the gradient and negative Hessian against central
// differences, the sign rule of the two scale parameters, and the failure,
// floor and todo(0) rules; with the inverse Mills ratio they rest on.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/stats/re_intreg_eval.h"
#include "engine/stats/re_quad_points.h"
#include "engine/system/numeric_limits.h"
#include "tests/unit/stats/fixture_path.h"

namespace {

struct Case {
    double su = 0, se = 0;
    std::vector<XtqObs> obs;
    double ll = 0;
    double post_mean = 0, post_sd = 1;
};

std::vector<double> read_row(std::istream &in, const char *tag, size_t n) {
    std::string line, word;
    std::getline(in, line);
    std::istringstream ls(line);
    ls >> word;
    EXPECT_EQ(word, tag);
    std::vector<double> v(n);
    for (double &x : v) ls >> x;
    return v;
}

std::vector<Case> read_cases() {
    std::ifstream in(stats_fixture("re_intreg_ll.txt"));
    std::vector<Case> out;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream head(line);
        std::string word;
        Case c;
        size_t T = 0;
        head >> word >> c.su >> c.se >> T;
        const auto xb = read_row(in, "xb", T), y1 = read_row(in, "y1", T),
                   y2 = read_row(in, "y2", T), cens = read_row(in, "cens", T);
        c.ll = read_row(in, "ll", 1)[0];
        const auto post = read_row(in, "post", 2);
        c.post_mean = post[0];
        c.post_sd = post[1];
        for (size_t t = 0; t < T; ++t) {
            XtqObs o;
            o.xb = xb[t];
            o.y = y1[t];
            o.y2 = y2[t];
            o.cens = static_cast<int>(cens[t]);
            c.obs.push_back(o);
        }
        out.push_back(c);
    }
    return out;
}

struct Rule {
    std::vector<double> a, w;
    explicit Rule(int n) : a(static_cast<size_t>(n)), w(static_cast<size_t>(n)) {
        EXPECT_EQ(xtre_gh_rule(n, a.data(), w.data()), 0);
    }
};

constexpr int kBetas = 2;
constexpr int kK = kBetas + 2;

struct Result {
    double ll = 0;
    double g[kK] = {};
    double H[kK * kK] = {};
};

// A panel of mixed types with one regressor and the constant; b holds
// (beta1, cons, p_u, p_e).
const double kX1[] = {0.3, -1.2, 0.8, 1.5, -0.4, 0.1};
const double kY1[] = {0.7, 0.0, -0.5, 1.1, 0.2, 0.4};
const double kY2[] = {0.7, 0.3, 0.0, 1.9, 0.2, 0.4};
const int kCens[] = {1, 2, 3, 4, 1, 3};

struct Form {
    double shat = 1, hh = 0;
};

Result evaluate(const double *b, int todo, Form form = {}, int npoints = 20, double weight = 1.5) {
    const Rule r(npoints);
    std::vector<XtqObs> o;
    std::vector<double> x;
    for (size_t t = 0; t < std::size(kX1); ++t) {
        XtqObs ob;
        ob.xb = b[0] * kX1[t] + b[1];
        ob.y = kY1[t];
        ob.y2 = kY2[t];
        ob.cens = kCens[t];
        o.push_back(ob);
        x.push_back(kX1[t]);
        x.push_back(1.0);
    }
    XtqEvalPanel p;
    p.model = XTQ_INTREG;
    p.obs = o.data();
    p.nobs = static_cast<int>(o.size());
    p.x = x.data();
    p.m = kBetas;
    p.weight = weight;
    Result res;
    EXPECT_EQ(xtq_intreg_eval_adapt(p, r.a.data(), r.w.data(), npoints, b[2], b[3], todo,
                                    form.shat, form.hh, &res.ll, res.g, res.H, kK),
              0);
    return res;
}

double panel_ll(const Case &c, const Rule &r, int n, double pu, double pe, Form form) {
    XtqEvalPanel p;
    p.model = XTQ_INTREG;
    p.obs = c.obs.data();
    p.nobs = static_cast<int>(c.obs.size());
    double ll = 0;
    EXPECT_EQ(xtq_intreg_eval_adapt(p, r.a.data(), r.w.data(), n, pu, pe, 0, form.shat, form.hh,
                                    &ll, nullptr, nullptr, 0),
              0);
    return ll;
}

TEST(ReIntregEval, LogLikelihoodMatchesDirectIntegration) {
    const std::vector<Case> cases = read_cases();
    ASSERT_EQ(cases.size(), 18u);
    const int n = 30;
    const Rule r(n);
    for (const Case &c : cases) {
        // Nodes at the posterior mean and spread: the rule is then accurate
        // even where point observations make the integrand narrow.
        EXPECT_NEAR(panel_ll(c, r, n, c.su, c.se, {c.post_sd, c.post_mean}), c.ll, 1e-9)
            << "adaptive, sigma_u " << c.su << " sigma_e " << c.se << " T " << c.obs.size();
        // The plain rule is the adaptive one at location 0 and scale sigma_u;
        // negative parameters stand for their absolute values.
        const double plain = panel_ll(c, r, n, c.su, c.se, {});
        EXPECT_NEAR(panel_ll(c, r, n, c.su, c.se, {c.su, 0}), plain, 1e-12);
        EXPECT_EQ(panel_ll(c, r, n, -c.su, -c.se, {}), plain);
    }
}

TEST(ReIntregEval, DerivativesMatchCentralDifferences) {
    const double h = 1e-5;
    const double starts[][kK] = {{0.6, 0.2, 0.9, 0.7}, {0.6, 0.2, -0.9, 0.7},
                                 {-0.3, 0.5, 1.4, -1.1}};
    for (const Form form : {Form{}, Form{0.5, 0.2}}) {
        for (const auto &b0 : starts) {
            const Result r = evaluate(b0, 1, form);
            for (int j = 0; j < kK; ++j) {
                double bp[kK], bm[kK];
                for (int i = 0; i < kK; ++i) bp[i] = bm[i] = b0[i];
                bp[j] += h;
                bm[j] -= h;
                const double num = (evaluate(bp, 0, form).ll - evaluate(bm, 0, form).ll) / (2 * h);
                EXPECT_NEAR(r.g[j], num, 1e-6) << "shat " << form.shat << " g" << j;
                const Result rp = evaluate(bp, 1, form), rm = evaluate(bm, 1, form);
                for (int l = j; l < kK; ++l)
                    EXPECT_NEAR(r.H[j * kK + l], -(rp.g[l] - rm.g[l]) / (2 * h), 1e-5)
                        << "shat " << form.shat << " b " << b0[2] << " H" << j << l;
                for (int l = 0; l < j; ++l) EXPECT_EQ(r.H[j * kK + l], 0) << "lower triangle";
            }
        }
    }
}

TEST(ReIntregEval, SignsOfTheScaleParameters) {
    const double b[kK] = {0.6, 0.2, 0.9, 0.7};
    const double flipped[kK] = {0.6, 0.2, -0.9, -0.7};
    const Result r = evaluate(b, 1), f = evaluate(flipped, 1);
    EXPECT_EQ(f.ll, r.ll);
    EXPECT_EQ(f.g[0], r.g[0]);
    EXPECT_EQ(f.g[2], -r.g[2]);
    EXPECT_EQ(f.g[3], -r.g[3]);
    EXPECT_EQ(f.H[2 * kK + 2], r.H[2 * kK + 2]);
    EXPECT_EQ(f.H[3 * kK + 3], r.H[3 * kK + 3]);
    EXPECT_EQ(f.H[0 * kK + 2], -r.H[0 * kK + 2]);
    EXPECT_EQ(f.H[2 * kK + 3], r.H[2 * kK + 3]);  // both signs
}

TEST(ReIntregEval, NoRandomInterceptIsThePooledLikelihood) {
    const double b[kK] = {0.6, 0.2, 0.0, 0.8};
    const Result r = evaluate(b, 0, {}, 12, 2.0);
    double pooled = 0;
    for (size_t t = 0; t < std::size(kX1); ++t) {
        XtqObs o;
        o.y = kY1[t];
        o.y2 = kY2[t];
        o.cens = kCens[t];
        pooled += xtq_intreg_terms(o, 0.6 * kX1[t] + 0.2, 0.8).l;
    }
    EXPECT_NEAR(r.ll, 2 * pooled, 1e-12);
    // A point observation ignores its other bound.
    XtqObs pt;
    pt.y = 1.0;
    pt.y2 = system_missing;
    EXPECT_NEAR(xtq_intreg_terms(pt, 0.4, 0.5).l,
                -0.5 * (std::log(2 * M_PI * 0.25) + 1.2 * 1.2), 1e-14);
}

TEST(ReIntregEval, EmptyIntervalAndFloor) {
    const Rule r(8);
    XtqObs o;
    o.xb = 0.1;
    o.y = o.y2 = 0.5;
    o.cens = 4;
    XtqEvalPanel p;
    p.model = XTQ_INTREG;
    p.obs = &o;
    p.nobs = 1;
    p.m = 0;
    double ll = 0, g[2] = {}, H[4] = {};
    ASSERT_EQ(xtq_intreg_eval_plain(p, r.a.data(), r.w.data(), 8, 0.5, 0.5, 1, &ll, g, H, 2), 0);
    EXPECT_EQ(ll, system_missing);
    EXPECT_EQ(g[0], 0);
    // With a floor the panel adds ln(1e-307 / sqrt(pi)), counted, without
    // derivatives.
    int floored = 0;
    p.floor_count = &floored;
    ll = 0;
    ASSERT_EQ(xtq_intreg_eval_plain(p, r.a.data(), r.w.data(), 8, 0.5, 0.5, 1, &ll, g, H, 2), 0);
    EXPECT_NEAR(ll, std::log(1e-307 / std::sqrt(M_PI)), 1e-9);
    EXPECT_EQ(floored, 1);
    EXPECT_EQ(g[0], 0);
    EXPECT_EQ(H[0], 0);
}

TEST(ReIntregEval, TodoZeroLeavesDerivativesAlone) {
    const double b[kK] = {0.6, 0.2, 0.9, 0.7};
    for (const Form form : {Form{}, Form{0.5, 0.2}}) {
        const Result r = evaluate(b, 0, form);
        for (double v : r.g) EXPECT_EQ(v, 0);
        for (double v : r.H) EXPECT_EQ(v, 0);
    }
}

TEST(ReMillsRatio, TailSeriesAndContinuity) {
    // mpmath: phi(-31) / Phi(-31) = 31.0321912767777247
    EXPECT_NEAR(re_mills_ratio(1, -31), 31.0321912767777247, 1e-9);
    EXPECT_NEAR(re_mills_ratio(-1, 31), -31.0321912767777247, 1e-9);
    // Across the switch at s z = -30 the two forms agree closely.
    const double below = re_mills_ratio(1, -30.0000001), above = re_mills_ratio(1, -29.9999999);
    EXPECT_NEAR(below, above, 1e-6);
    EXPECT_NEAR(re_mills_ratio(1, 0.5), std::exp(-0.125) / std::sqrt(2 * M_PI) / 0.6914624612740131,
                1e-12);
    // The probit observation's score uses it: finite where phi and Phi
    // both underflow (mpmath: phi(-40) / Phi(-40) = 40.0249688472072).
    XtqObs o;
    o.q = 1;
    EXPECT_NEAR(xtq_obs_terms(XTQ_PROBIT, o, -40, 0).d1, 40.0249688472072, 1e-9);
    o.q = -1;
    EXPECT_NEAR(xtq_obs_terms(XTQ_PROBIT, o, 40, 0).d1, -40.0249688472072, 1e-9);
}

}  // namespace
