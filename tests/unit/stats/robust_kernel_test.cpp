// The sandwich variance against variances computed from the same fits
// elsewhere (fixtures/robust_refs.txt, made by make_robust_refs.R): every
// observation its own cluster, clusters of unequal size, and frequency
// weights, with one observation left out of the sums.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/stats/robust_kernel.h"

namespace {

struct Row {
    double x[3];
    double g, fw, e_unw, e_w;
    bool used;
};

struct Refs {
    std::vector<Row> rows;
    std::map<std::string, std::vector<double>> V;
};

Refs load() {
    Refs refs;
    const char *dir = std::getenv("KELVO_SOURCE_DIR");
    std::ifstream in(std::string(dir ? dir : ".") + "/tests/unit/stats/fixtures/robust_refs.txt");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        std::string tag;
        s >> tag;
        if (tag == "obs") {
            Row r{};
            double used = 0;
            s >> r.x[0] >> r.x[1] >> r.g >> r.fw >> used >> r.e_unw >> r.e_w;
            r.x[2] = 1;
            r.used = used != 0;
            refs.rows.push_back(r);
        } else if (tag == "V") {
            std::string name;
            int i = 0, j = 0;
            double v = 0;
            s >> name >> i >> j >> v;
            auto &m = refs.V[name];
            m.resize(9);
            m[static_cast<size_t>(i) * 3 + j] = v;
        }
    }
    return refs;
}

TEST(RobustKernel, SandwichMatchesReference) {
    const Refs refs = load();
    ASSERT_EQ(refs.rows.size(), 20u);
    const struct {
        const char *name;
        bool clusters, fweights;
    } cases[] = {{"hc", false, false}, {"cluster", true, false}, {"fweight", false, true}};
    for (const auto &c : cases) {
        std::vector<HuberObs> obs;
        for (size_t i = 0; i < refs.rows.size(); ++i) {
            const Row &r = refs.rows[i];
            obs.push_back(HuberObs{r.x, c.fweights ? r.e_w : r.e_unw, 1, c.fweights ? r.fw : 1,
                                   c.clusters ? r.g : static_cast<double>(i + 1), r.used});
        }
        HuberSums sums;
        ASSERT_EQ(huber_accumulate(3, obs, c.fweights && !c.clusters, &sums), 0);
        std::vector<double> V;
        ASSERT_EQ(huber_sandwich(sums, true, &V), 0);
        const std::vector<double> &want = refs.V.at(c.name);
        for (size_t e = 0; e < 9; ++e) EXPECT_NEAR(V[e], want[e], 1e-12 * std::fabs(want[e]) + 1e-15) << c.name << " " << e;
    }
}

// An omitted coefficient (x = 0 throughout) keeps a zero row and column.
TEST(RobustKernel, OmittedCoefficientStaysZero) {
    const double rows[][3] = {{1, 0, 1}, {2, 0, 1}, {4, 0, 1}, {5, 0, 1}};
    const double r[] = {0.5, -1, 0.25, 0.3};
    std::vector<HuberObs> obs;
    for (int i = 0; i < 4; ++i) obs.push_back(HuberObs{rows[i], r[i], 1, 1, static_cast<double>(i), true});
    HuberSums sums;
    ASSERT_EQ(huber_accumulate(3, obs, false, &sums), 0);
    std::vector<double> V;
    ASSERT_EQ(huber_sandwich(sums, true, &V), 0);
    for (int j = 0; j < 3; ++j) {
        EXPECT_EQ(V[static_cast<size_t>(1) * 3 + j], 0.0);
        EXPECT_EQ(V[static_cast<size_t>(j) * 3 + 1], 0.0);
    }
    EXPECT_GT(V[0], 0.0);
}

}  // namespace
