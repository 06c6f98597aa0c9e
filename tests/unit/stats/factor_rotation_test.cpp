// Varimax and promax against R's varimax and promax (fixtures/rotation.txt,
// made by make_rotation.R), with and without Kaiser row normalisation.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/stats/factor_rotation.h"
#include "tests/unit/stats/fixture_path.h"

namespace {

struct RotCase {
    int p = 0, m = 0;
    std::string method;
    int normalize = 0;
    double power = 0;
    std::vector<double> Ld, L, T;
};

std::vector<double> numbers_after(const std::string &line) {
    std::istringstream ss(line);
    std::string tag;
    ss >> tag;
    std::vector<double> v;
    for (double x; ss >> x;) v.push_back(x);
    return v;
}

std::vector<RotCase> load() {
    std::vector<RotCase> cases;
    std::ifstream in(stats_fixture("rotation.txt"));
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("case", 0) != 0) continue;
        RotCase c;
        std::istringstream ss(line.substr(4));
        ss >> c.p >> c.m >> c.method >> c.normalize >> c.power;
        std::getline(in, line);
        c.Ld = numbers_after(line);
        std::getline(in, line);
        c.L = numbers_after(line);
        std::getline(in, line);
        c.T = numbers_after(line);
        cases.push_back(c);
    }
    return cases;
}

TEST(FactorRotation, MatchesR) {
    const auto cases = load();
    ASSERT_GE(cases.size(), 16u);
    for (const RotCase &c : cases) {
        RotationOpts o;
        o.method = c.method == "promax" ? ROT_PROMAX : ROT_VARIMAX;
        o.power = c.power;
        o.horst = c.normalize != 0;
        o.ltolerance = 1e-14;
        RotationResult r;
        const std::string what = c.method + " p=" + std::to_string(c.p) + " m=" + std::to_string(c.m) +
                                 " horst=" + std::to_string(c.normalize) + " power=" + std::to_string(c.power);
        ASSERT_EQ(rotation_core(c.p, c.m, c.Ld.data(), c.m, o, &r), 0) << what;
        ASSERT_EQ(r.m, c.m) << what;
        for (size_t i = 0; i < c.L.size(); ++i) EXPECT_NEAR(r.L[i], c.L[i], 1e-6) << what << " L " << i;
        for (size_t i = 0; i < c.T.size(); ++i) EXPECT_NEAR(r.T[i], c.T[i], 1e-6) << what << " T " << i;
    }
}

TEST(FactorRotation, TwoFactorsStopAfterThreePairwiseSteps) {
    const auto cases = load();
    for (const RotCase &c : cases) {
        if (c.m != 2 || c.method != "varimax") continue;
        RotationResult r;
        ASSERT_EQ(rotation_core(c.p, c.m, c.Ld.data(), c.m, RotationOpts{}, &r), 0);
        EXPECT_EQ(r.iterations, 3);
    }
}

TEST(FactorRotation, PromaxPowerOneKeepsVarimaxPattern) {
    // With power 1 the target is the varimax solution itself: the
    // regression is the identity and only the column scaling remains 1.
    const auto cases = load();
    const RotCase &c = cases.at(5);  // 8 x 3 varimax
    ASSERT_EQ(c.method, "varimax");
    RotationOpts o;
    o.method = ROT_PROMAX;
    o.power = 1;
    o.ltolerance = 1e-14;
    RotationResult r;
    ASSERT_EQ(rotation_core(c.p, c.m, c.Ld.data(), c.m, o, &r), 0);
    for (size_t i = 0; i < c.L.size(); ++i) EXPECT_NEAR(r.L[i], c.L[i], 1e-6) << i;
}

}  // namespace
