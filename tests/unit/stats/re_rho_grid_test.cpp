// One panel's log likelihood at a correlation rho, as the starting-value
// search forms it, against R's 30-point Gauss-Hermite sum and, loosely,
// integrate() (fixtures/re_rho_ll.txt, made by make_re_rho_ll.R; the rule
// itself is off by up to 0.02 at rho 0.7); the log-scale divisor only
// rescales, and a panel whose node sum vanishes is refused.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/stats/re_quad_points.h"
#include "engine/stats/re_rho_grid.h"
#include "tests/unit/stats/fixture_path.h"

namespace {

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

TEST(RhoGrid, PanelLikelihoodMatchesIntegration) {
    std::ifstream in(stats_fixture("re_rho_ll.txt"));
    ASSERT_TRUE(in) << "missing re_rho_ll.txt";
    std::vector<double> xb;
    std::map<std::string, std::vector<double>> ys;
    const Rule fine(30);
    int checked = 0;
    for (std::string line; std::getline(in, line);) {
        std::istringstream ss(line);
        std::string tag, model;
        ss >> tag;
        if (tag == "xb") {
            for (double v; ss >> v;) xb.push_back(v);
            continue;
        }
        ss >> model;
        if (tag == "y") {
            for (double v; ss >> v;) ys[model].push_back(v);
            continue;
        }
        double rho, want, gh;
        ss >> rho >> want >> gh;
        std::vector<XtqObs> obs;
        for (size_t t = 0; t < xb.size(); ++t) {
            XtqObs o;
            o.xb = xb[t];
            o.y = ys[model][t];
            o.q = o.y == 0 ? -1 : 1;
            obs.push_back(o);
        }
        for (double m : {0.0, -3.0, 40.0}) {
            double ll = 0;
            ASSERT_EQ(xtre_rho_panel_ll(model_code(model), obs.data(), static_cast<int>(obs.size()),
                                        rho, fine.a.data(), fine.w.data(), 30, m, &ll),
                      0);
            EXPECT_NEAR(ll, gh, 1e-9) << line << " m " << m;
            EXPECT_NEAR(ll, want, 2e-2) << line;
        }
        ++checked;
    }
    EXPECT_GT(checked, 0);
}

TEST(RhoGrid, VanishingPanelIsRefused) {
    const Rule r(XTQ_DEFAULT_POINTS);
    XtqObs o;
    o.xb = 0;
    o.q = 1;
    double ll = 5;
    // exp(0 - 800) is below the floor at every node.
    EXPECT_EQ(xtre_rho_panel_ll(XTQ_PROBIT, &o, 1, 0.3, r.a.data(), r.w.data(), XTQ_DEFAULT_POINTS,
                                800, &ll),
              XTRE_RC_NO_START);
    EXPECT_EQ(ll, 5);
    EXPECT_EQ(xtre_rho_panel_ll(XTQ_PROBIT, &o, 1, 0.3, r.a.data(), r.w.data(), 0, 0, &ll),
              XTRE_RC_NO_START);
}

}  // namespace
