// Random-effects panel likelihoods against R's integrate() of the same
// integrals (fixtures/re_panel_ll.txt, made by make_re_panel_ll.R), and the
// observation terms' derivatives against central differences.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/stats/re_panel_integrands.h"
#include "tests/unit/stats/fixture_path.h"

namespace {

struct LlCase {
    std::string model;
    double sigma = 0;
    std::vector<double> xb, y;
    double ll = 0;
    double mode = 0, scale = 1;
};

std::vector<double> numbers_after(const std::string &line) {
    std::istringstream ss(line);
    std::string tag;
    ss >> tag;
    std::vector<double> v;
    for (double x; ss >> x;) v.push_back(x);
    return v;
}

int model_code(const std::string &m) {
    if (m == "probit") return XTQ_PROBIT;
    if (m == "logit") return XTQ_LOGIT;
    if (m == "cloglog") return XTQ_CLOGLOG;
    return XTQ_POISSON;
}

std::vector<LlCase> load() {
    std::vector<LlCase> cases;
    std::ifstream in(stats_fixture("re_panel_ll.txt"));
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("case", 0) != 0) continue;
        LlCase c;
        int T;
        std::istringstream ss(line.substr(4));
        ss >> c.model >> c.sigma >> T;
        std::getline(in, line);
        c.xb = numbers_after(line);
        std::getline(in, line);
        c.y = numbers_after(line);
        std::getline(in, line);
        c.ll = numbers_after(line).at(0);
        std::getline(in, line);
        const auto ms = numbers_after(line);
        c.mode = ms.at(0);
        c.scale = ms.at(1);
        cases.push_back(c);
    }
    return cases;
}

std::vector<XtqObs> panel_obs(const LlCase &c) {
    std::vector<XtqObs> obs(c.xb.size());
    for (size_t t = 0; t < obs.size(); ++t) {
        obs[t].xb = c.xb[t];
        obs[t].y = c.y[t];
        obs[t].q = c.y[t] == 0 ? -1 : 1;
    }
    return obs;
}

TEST(RePanelLoglik, MatchesDirectIntegration) {
    const auto cases = load();
    ASSERT_GE(cases.size(), 40u);
    for (const LlCase &c : cases) {
        const auto obs = panel_obs(c);
        const int model = model_code(c.model);
        const int nobs = static_cast<int>(obs.size());
        const std::string what = c.model + " sigma=" + std::to_string(c.sigma) + " T=" + std::to_string(nobs);
        // Centred at the integrand's mode and scaled by its curvature, 30
        // points come within 1e-7 (the skewed cloglog terms are the worst);
        // a wrong term is off by far more.
        double ll = 0;
        ASSERT_EQ(xtq_panel_loglik(model, obs.data(), nobs, c.sigma, 1.0, 30, c.mode, c.scale, &ll), 0);
        EXPECT_NEAR(ll, c.ll, 1e-7 * std::fmax(1.0, std::fabs(c.ll))) << what;
        // The ordinary rule is good where the panel says little about its
        // effect (one binary outcome); an informative panel needs the
        // adaptive rule.
        if (nobs == 1 && model != XTQ_POISSON) {
            ASSERT_EQ(xtq_panel_loglik(model, obs.data(), nobs, c.sigma, 1.0, 50, 0.0, 1.0, &ll), 0);
            EXPECT_NEAR(ll, c.ll, 1e-7 * std::fmax(1.0, std::fabs(c.ll))) << what << " ordinary";
        }
    }
}

TEST(ReObsTerms, DerivativesMatchDifferences) {
    struct Case {
        int model;
        XtqObs o;
    };
    auto obs = [](int q, double y, double y2, int cens) {
        XtqObs o;
        o.q = q;
        o.y = y;
        o.y2 = y2;
        o.cens = cens;
        return o;
    };
    const Case cases[] = {
        {XTQ_PROBIT, obs(1, 0, 0, 0)},      {XTQ_PROBIT, obs(-1, 0, 0, 0)},
        {XTQ_LOGIT, obs(1, 0, 0, 0)},       {XTQ_LOGIT, obs(-1, 0, 0, 0)},
        {XTQ_CLOGLOG, obs(1, 0, 0, 0)},     {XTQ_CLOGLOG, obs(-1, 0, 0, 0)},
        {XTQ_POISSON, obs(1, 3, 0, 0)},     {XTQ_INTREG, obs(1, 0.4, 0, XTQ_CENS_POINT)},
        {XTQ_INTREG, obs(1, 0, 0.9, XTQ_CENS_LEFT)}, {XTQ_INTREG, obs(1, -0.3, 0, XTQ_CENS_RIGHT)},
        {XTQ_INTREG, obs(1, -0.5, 1.1, 7)},
    };
    const double h = 1e-5, se = 1.3;
    for (const Case &c : cases)
        for (double eta : {-1.7, -0.2, 0.6, 1.9}) {
            const XtqTerms k = xtq_obs_terms(c.model, c.o, eta, se);
            const XtqTerms lo = xtq_obs_terms(c.model, c.o, eta - h, se);
            const XtqTerms hi = xtq_obs_terms(c.model, c.o, eta + h, se);
            EXPECT_NEAR(k.d1, (hi.l - lo.l) / (2 * h), 1e-7) << c.model << " " << eta;
            EXPECT_NEAR(k.d2, (hi.d1 - lo.d1) / (2 * h), 1e-7) << c.model << " " << eta;
        }
}

TEST(ReObsTerms, IntervalTermsAreNormalProbabilities) {
    // Point: the normal log density; interval: ln of the probability mass.
    XtqObs o;
    o.y = 1.0;
    o.cens = XTQ_CENS_POINT;
    EXPECT_NEAR(xtq_obs_terms(XTQ_INTREG, o, 0.5, 2.0).l,
                std::log(std::exp(-0.5 * 0.0625) / (2.0 * std::sqrt(2 * std::acos(-1.0)))), 1e-14);
    o.y = -1;
    o.y2 = 1;
    o.cens = 0;
    EXPECT_NEAR(xtq_obs_terms(XTQ_INTREG, o, 0.0, 1.0).l, std::log(0.68268949213708585), 1e-13);
}

}  // namespace

// A failure far in the tail keeps finite terms: ln P = -e^eta with both
// derivatives -e^eta (the general form is 0/0 there).
TEST(ReObsTerms, CloglogFailureFarInTheTail) {
    XtqObs o;
    o.q = -1;
    for (double eta : {0.5, 10.0, 700.0}) {
        const XtqTerms k = xtq_obs_terms(XTQ_CLOGLOG, o, eta, 1.0);
        const double u = std::exp(eta);
        EXPECT_DOUBLE_EQ(k.l, -u) << eta;
        EXPECT_DOUBLE_EQ(k.d1, -u) << eta;
        EXPECT_DOUBLE_EQ(k.d2, -u) << eta;
    }
}
