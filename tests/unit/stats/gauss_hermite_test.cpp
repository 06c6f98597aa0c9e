// Gauss-Hermite rules against 60-digit references (fixtures/gauss_hermite.txt,
// made by make_gauss_hermite.py, agreeing with statmod::gauss.quad).
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/stats/re_quad_points.h"
#include "tests/unit/stats/fixture_path.h"

namespace {

struct Point {
    double node, weight;
};

std::map<int, std::vector<Point>> load() {
    std::map<int, std::vector<Point>> rules;
    std::ifstream in(stats_fixture("gauss_hermite.txt"));
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream ss(line);
        int n, j;
        Point p;
        ss >> n >> j >> p.node >> p.weight;
        rules[n].push_back(p);
    }
    return rules;
}

TEST(GaussHermite, MatchesReferenceRules) {
    const auto rules = load();
    ASSERT_GE(rules.size(), 10u);
    for (const auto &[n, ref] : rules) {
        ASSERT_EQ(static_cast<int>(ref.size()), n);
        std::vector<double> a(static_cast<size_t>(n)), w(static_cast<size_t>(n));
        ASSERT_EQ(xtre_gh_rule(n, a.data(), w.data()), 0) << n;
        for (int j = 0; j < n; ++j) {
            const Point &r = ref[static_cast<size_t>(j)];
            EXPECT_NEAR(a[j], r.node, 1e-13 * std::fmax(1.0, std::fabs(r.node))) << n << " " << j;
            EXPECT_NEAR(w[j], r.weight, 1e-11 * r.weight) << n << " " << j;
        }
    }
}

TEST(GaussHermite, LargestRuleIsSymmetricAndIntegratesMoments) {
    const int n = XTQ_MAX_POINTS;
    std::vector<double> a(n), w(n);
    ASSERT_EQ(xtre_gh_rule(n, a.data(), w.data()), 0);
    double m0 = 0, m2 = 0;
    for (int j = 0; j < n; ++j) {
        if (j > 0) EXPECT_GT(a[j - 1], a[j]);
        if (j != n - 1 - j) EXPECT_EQ(a[j], -a[n - 1 - j]);
        EXPECT_EQ(w[j], w[n - 1 - j]);
        m0 += w[j];
        m2 += w[j] * a[j] * a[j];
    }
    const double root_pi = std::sqrt(std::acos(-1.0));
    EXPECT_NEAR(m0, root_pi, 1e-12);
    EXPECT_NEAR(m2, root_pi / 2, 1e-12);
}

TEST(GaussHermite, NoPointsWritesNothing) {
    double a = 7, w = 7;
    EXPECT_EQ(xtre_gh_rule(0, &a, &w), 0);
    EXPECT_EQ(xtre_gh_rule(-3, &a, &w), 0);
    EXPECT_EQ(a, 7);
    EXPECT_EQ(w, 7);
}

}  // namespace
