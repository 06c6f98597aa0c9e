// The mean-variance adaptive update: converged location and scale against
// the posterior moments of the random effect by direct integration
// (fixtures/re_posterior.txt, made by make_re_posterior.py), an intreg
// panel whose posterior is normal in closed form, and the repair paths.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/stats/re_madapt.h"
#include "engine/stats/re_quad_points.h"
#include "engine/system/numeric_limits.h"
#include "tests/unit/stats/fixture_path.h"

namespace {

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

struct Rule {
    std::vector<double> a, w;
    explicit Rule(int n) : a(static_cast<size_t>(n)), w(static_cast<size_t>(n)) {
        EXPECT_EQ(xtre_gh_rule(n, a.data(), w.data()), 0);
    }
};

XtqLogSumFn array_logsum(int model, const std::vector<XtqObs> &obs, double sigma_e) {
    return [model, obs, sigma_e](double x, double *S) {
        double s = 0;
        for (const XtqObs &o : obs) s += xtq_obs_terms(model, o, o.xb + x, sigma_e).l;
        *S = s;
        return 0;
    };
}

int run(int model, const Rule &r, double sigma_u, const XtqLogSumFn &S, double *hh,
        double *shat, XtqMadaptRun *out = nullptr) {
    XtqMadaptRun run;
    run.model = model;
    run.npoints = static_cast<int>(r.a.size());
    run.nodes = r.a.data();
    run.weights = r.w.data();
    run.sigma_u = sigma_u;
    const int rc = xtq_madapt_iterate(&run, S, hh, shat);
    if (out) *out = run;
    return rc;
}

TEST(MadaptUpdate, MatchesPosteriorMoments) {
    std::ifstream in(stats_fixture("re_posterior.txt"));
    ASSERT_TRUE(in) << "missing re_posterior.txt";
    const Rule rule(XTQ_DEFAULT_POINTS);
    std::string line;
    int cases = 0;
    while (std::getline(in, line)) {
        if (line.rfind("case", 0) != 0) continue;
        std::string model;
        double sigma;
        std::istringstream(line.substr(4)) >> model >> sigma;
        std::getline(in, line);
        const auto xb = numbers_after(line);
        std::getline(in, line);
        const auto y = numbers_after(line);
        std::getline(in, line);
        const auto mom = numbers_after(line);
        std::vector<XtqObs> obs;
        for (size_t t = 0; t < xb.size(); ++t) {
            XtqObs o;
            o.xb = xb[t];
            o.q = y[t] == 0 ? -1 : 1;
            o.y = y[t];
            obs.push_back(o);
        }
        double hh = 0, shat = 0;
        const int code = model_code(model);
        ASSERT_EQ(run(code, rule, sigma, array_logsum(code, obs, 1), &hh, &shat), 0);
        EXPECT_NEAR(hh, mom.at(0), 2e-5 * mom.at(1)) << line;
        EXPECT_NEAR(shat, mom.at(1), 2e-5 * mom.at(1)) << line;
        ++cases;
    }
    EXPECT_GT(cases, 0);
}

// Point observations with a normal random intercept: the posterior is
// normal, mean su^2 sum(r) / (se^2 + T su^2), variance su^2 se^2 / (se^2 + T su^2).
TEST(MadaptUpdate, IntregPointPanelIsExact) {
    const double su = 1.4, se = 0.8;
    const double xb[] = {0.3, -0.2, 1.0, 0.5};
    const double y[] = {1.9, 0.7, 2.6, 1.1};
    std::vector<XtqObs> obs;
    double rsum = 0;
    for (int t = 0; t < 4; ++t) {
        XtqObs o;
        o.xb = xb[t];
        o.y = y[t];
        o.cens = XTQ_CENS_POINT;
        obs.push_back(o);
        rsum += y[t] - xb[t];
    }
    const double den = se * se + 4 * su * su;
    double hh = 0, shat = 0;
    ASSERT_EQ(run(XTQ_INTREG, Rule(8), su, array_logsum(XTQ_INTREG, obs, se), &hh, &shat), 0);
    EXPECT_NEAR(hh, su * su * rsum / den, 1e-6);
    EXPECT_NEAR(shat, std::sqrt(su * su * se * se / den), 1e-6);
}

TEST(MadaptUpdate, RepairsEndInOrdinaryRule) {
    double hh = 7, shat = 7;
    // No points: every mean is 0/0, three resets, then hh 0 and shat 1.
    ASSERT_EQ(run(XTQ_PROBIT, Rule(1), 1, array_logsum(XTQ_PROBIT, {}, 1), &hh, &shat), 0);
    XtqMadaptRun none;
    none.npoints = 0;
    ASSERT_EQ(xtq_madapt_iterate(&none, array_logsum(XTQ_PROBIT, {}, 1), &hh, &shat), 0);
    EXPECT_EQ(hh, 0);
    EXPECT_EQ(shat, 1);

    // A likelihood that underflows at every point: the restart drops the
    // divisor and the result is the ordinary rule.
    const XtqLogSumFn tiny = [](double, double *S) {
        *S = -5000;
        return 0;
    };
    XtqMadaptRun r;
    hh = 7;
    shat = 7;
    ASSERT_EQ(run(XTQ_LOGIT, Rule(12), 1, tiny, &hh, &shat, &r), 0);
    EXPECT_TRUE(r.logf_dropped);
    EXPECT_EQ(hh, 0);
    EXPECT_EQ(shat, 1);
}

TEST(MadaptUpdate, IntregRecoversThroughItsOwnScale) {
    // Log likelihood far below underflow but peaked at 2: the running scale
    // c follows it and the mean settles on the peak.
    const XtqLogSumFn far = [](double x, double *S) {
        *S = -3000 - 50 * (x - 2) * (x - 2);
        return 0;
    };
    double hh = 0, shat = 0;
    ASSERT_EQ(run(XTQ_INTREG, Rule(12), 3, far, &hh, &shat), 0);
    // Posterior: normal with precision 100 + 1/9, mean 200/(100 + 1/9).
    const double prec = 100 + 1.0 / 9;
    EXPECT_NEAR(hh, 200 / prec, 1e-6);
    EXPECT_NEAR(shat, 1 / std::sqrt(prec), 1e-6);
}

TEST(MadaptUpdate, ErrorsPassOn) {
    double hh = 5, shat = 5;
    const XtqLogSumFn brk = [](double, double *) { return 1; };
    EXPECT_EQ(run(XTQ_PROBIT, Rule(4), 1, brk, &hh, &shat), 1);
    EXPECT_EQ(hh, 5);
    EXPECT_EQ(shat, 5);
    EXPECT_EQ(run(5, Rule(4), 1, array_logsum(XTQ_PROBIT, {}, 1), &hh, &shat), 198);
}

}  // namespace
