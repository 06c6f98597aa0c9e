// The further parameter-solving drivers: for each distribution, p from the
// rest, then every other quantity solved back from p, where the distribution
// function at the answer must give p again; the argument checks in their
// order with their bounds; and searches that end outside their range.
#include "engine/expr/num_solve_drivers_ext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

// v[0] = p, v[1] = q, then the driver's quantities in its argument order.
using Driver = std::function<void(int32_t, std::vector<double> &, int32_t *, double *)>;

const Driver kGamma = [](int32_t w, std::vector<double> &v, int32_t *st, double *bd) {
    solve_gamma(&w, &v[0], &v[1], &v[2], &v[3], &v[4], st, bd);
};
const Driver kChi2 = [](int32_t w, std::vector<double> &v, int32_t *st, double *bd) {
    solve_chi2(&w, &v[0], &v[1], &v[2], &v[3], st, bd);
};
const Driver kNcChi2 = [](int32_t w, std::vector<double> &v, int32_t *st, double *bd) {
    solve_noncentral_chi2(&w, &v[0], &v[1], &v[2], &v[3], &v[4], st, bd);
};
const Driver kF = [](int32_t w, std::vector<double> &v, int32_t *st, double *bd) {
    solve_f(&w, &v[0], &v[1], &v[2], &v[3], &v[4], st, bd);
};
const Driver kNcF = [](int32_t w, std::vector<double> &v, int32_t *st, double *bd) {
    solve_noncentral_f(&w, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], st, bd);
};
const Driver kBeta = [](int32_t w, std::vector<double> &v, int32_t *st, double *bd) {
    solve_beta(&w, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], st, bd);
};
const Driver kBinomial = [](int32_t w, std::vector<double> &v, int32_t *st, double *bd) {
    solve_binomial(&w, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], st, bd);
};

struct RoundTrip {
    const char *name;
    const Driver *drive;
    std::vector<double> quantities;           // after p and q
    std::vector<std::vector<int>> targets;    // per selector from 2: indices into v it writes (none: skipped)
    double rel;                               // how close the quantity must come back
};

TEST(SolveDriversExt, EveryQuantityComesBackFromP) {
    const RoundTrip trips[] = {
        {"gamma", &kGamma, {3.1, 2.4, 0.8}, {{2}, {3}, {4}}, 1e-6},
        {"gamma upper", &kGamma, {9.0, 2.4, 1.5}, {{2}, {3}, {4}}, 1e-6},
        {"chi2", &kChi2, {4.2, 6}, {{2}, {3}}, 1e-6},
        {"chi2 upper", &kChi2, {18.0, 6}, {{2}, {3}}, 1e-6},
        {"noncentral chi2", &kNcChi2, {7.5, 4, 3.2}, {{2}, {3}, {4}}, 1e-4},
        // The F function is not monotone in dfn at this f, nor in dfd at the
        // next one (both ends of the range lie on one side of p there),
        // which no bracketing search can solve.
        {"f", &kF, {1.8, 4, 15}, {{2}, {}, {4}}, 1e-6},
        {"f lower", &kF, {0.4, 4, 15}, {{2}, {3}, {}}, 1e-6},
        {"noncentral f", &kNcF, {2.1, 3, 20, 2.5}, {{2}, {3}, {4}, {5}}, 1e-3},
        {"beta upper", &kBeta, {0.3, 0.7, 2, 5}, {{2, 3}, {4}, {5}}, 1e-8},
        {"beta lower", &kBeta, {0.1, 0.9, 2, 5}, {{2, 3}, {4}, {5}}, 1e-8},
        {"binomial", &kBinomial, {4, 12, 0.3, 0.7}, {{2}, {3}, {4, 5}}, 1e-6},
        {"binomial upper", &kBinomial, {9, 20, 0.3, 0.7}, {{2}, {3}, {4, 5}}, 1e-6},
        // Fewer than 5 trials: the search for s must still start inside [0, xn].
        {"binomial few trials", &kBinomial, {1, 3, 0.4, 0.6}, {{2}, {3}, {4, 5}}, 1e-6},
    };
    for (const RoundTrip &t : trips) {
        std::vector<double> v{0, 0};
        v.insert(v.end(), t.quantities.begin(), t.quantities.end());
        int32_t st = -99;
        double bd = -99;
        (*t.drive)(1, v, &st, &bd);
        ASSERT_EQ(st, 0) << t.name;
        ASSERT_NEAR(v[0] + v[1], 1, 1e-12) << t.name;
        for (size_t k = 0; k < t.targets.size(); ++k) {
            const int32_t which = static_cast<int32_t>(k) + 2;
            if (t.targets[k].empty()) continue;
            std::vector<double> s = v;
            for (int i : t.targets[k]) s[i] = 0;
            (*t.drive)(which, s, &st, &bd);
            ASSERT_EQ(st, 0) << t.name << " selector " << which;
            for (int i : t.targets[k])
                EXPECT_NEAR(s[i], v[i], t.rel * std::fabs(v[i])) << t.name << " selector " << which;
            if (t.targets[k].size() == 2) {
                EXPECT_EQ(s[t.targets[k][0]] + s[t.targets[k][1]], 1) << t.name;
            }
            std::vector<double> back = s;
            (*t.drive)(1, back, &st, &bd);
            EXPECT_NEAR(back[0], v[0], 1e-7) << t.name << " selector " << which;
        }
    }
}

struct Reject {
    const char *name;
    const Driver *drive;
    int32_t which;
    std::vector<double> v;  // p, q, quantities
    int32_t status;
    double bound;
};

TEST(SolveDriversExt, StatusAndBound) {
    const double below_one = 1 - 0x1p-53;
    const Reject cases[] = {
        {"chi2 selector 0", &kChi2, 0, {0.5, 0.5, 1, 2}, -1, 1},
        {"chi2 selector 4", &kChi2, 4, {0.5, 0.5, 1, 2}, -1, 3},
        {"noncentral f selector 6", &kNcF, 6, {0.5, 0.5, 1, 2, 3, 1}, -1, 5},
        {"gamma p + q", &kGamma, 2, {0.5, 0.5000000001, 0, 2, 1}, 3, 1},
        {"gamma q = 0", &kGamma, 2, {0.5, 0, 0, 2, 1}, -3, 0},
        {"gamma p > 1", &kGamma, 2, {1.5, 0.5, 0, 2, 1}, -2, 1},
        {"gamma p NaN", &kGamma, 2, {NAN, 0.5, 0, 2, 1}, -2, 1},
        {"gamma x < 0", &kGamma, 3, {0.5, 0.5, -1, 0, 1}, -4, 0},
        {"gamma scale 0", &kGamma, 3, {0.5, 0.5, 1, 0, 0}, -6, 0},
        {"gamma scale from x = 0", &kGamma, 4, {0.5, 0.5, 0, 2, 0}, -4, 0},
        {"chi2 df 0", &kChi2, 2, {0.5, 0.5, 0, 0}, -5, 0},
        {"noncentral chi2 p = 1", &kNcChi2, 2, {1, 0, 0, 2, 1}, -2, below_one},
        {"noncentral chi2 pnonc < 0", &kNcChi2, 2, {0.3, 0.7, 0, 2, -1}, -6, 0},
        {"f dfd 0", &kF, 3, {0.5, 0.5, 1, 0, 0}, -6, 0},
        {"noncentral f pnonc < 0", &kNcF, 2, {0.5, 0.5, 0, 2, 3, -1}, -7, 0},
        {"beta y > 1", &kBeta, 3, {0.5, 0.5, 0.5, 1.5, 0, 2}, -5, 1},
        {"beta x + y", &kBeta, 3, {0.5, 0.5, 0.5, 0.6, 0, 2}, 4, 1},
        {"beta b 0", &kBeta, 3, {0.5, 0.5, 0.5, 0.5, 0, 0}, -7, 0},
        {"binomial s > xn", &kBinomial, 1, {0, 0, 7, 5, 0.5, 0.5}, -4, 5},
        {"binomial xn before s", &kBinomial, 1, {0, 0, -1, 0, 0.5, 0.5}, -5, 0},
        {"binomial ompr < 0", &kBinomial, 2, {0.5, 0.5, 0, 5, 0.5, -0.5}, -7, 0},
        {"binomial pr + ompr", &kBinomial, 2, {0.5, 0.5, 0, 5, 0.5, 0.6}, 4, 1},
        // Answers outside the searched range.
        {"binomial s below 0", &kBinomial, 2, {0.1, 0.9, 0, 10, 0.1, 0.9}, 1, 0},
        {"noncentral chi2 pnonc above 1e4", &kNcChi2, 4, {0.5, 0.5, 1e5, 3, 0}, 2, 1e4},
        // The gamma inverse's start underflows for a vanishing shape.
        {"gamma inverse fails", &kGamma, 2, {0.5, 0.5, 0, 1e-300, 1}, 10, -99},
    };
    for (const Reject &c : cases) {
        std::vector<double> v = c.v, before = c.v;
        int32_t st = -99;
        double bd = -99;
        (*c.drive)(c.which, v, &st, &bd);
        EXPECT_EQ(st, c.status) << c.name;
        EXPECT_EQ(bd, c.bound) << c.name;
        if (c.status < 0 || c.status == 3 || c.status == 4) {
            for (size_t i = 0; i < v.size(); ++i)
                EXPECT_TRUE(v[i] == before[i] || (std::isnan(v[i]) && std::isnan(before[i]))) << c.name << " " << i;
        }
    }
}

TEST(SolveDriversExt, ChecksThatPassAndDirectAnswers) {
    int32_t st = -99;
    double bd = -99;
    // The beta and binomial drivers accept q = 0.
    std::vector<double> beta{1, 0, 0.5, 0.5, 0, 2};
    kBeta(3, beta, &st, &bd);
    EXPECT_NE(st, -3);
    // The noncentral drivers never read q.
    std::vector<double> nc{0.3, 5, 0, 4, 2};
    kNcChi2(2, nc, &st, &bd);
    EXPECT_EQ(st, 0);
    // With xn the target, s above the old xn passes.
    std::vector<double> bin{0.6, 0.4, 7, 5, 0.5, 0.5};
    kBinomial(3, bin, &st, &bd);
    EXPECT_EQ(st, 0);
    EXPECT_GT(bin[3], 7);
    // p = 0 is the origin, without a search.
    std::vector<double> g{0, 1, 9, 2, 3};
    kGamma(2, g, &st, &bd);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(g[2], 0);
    // A search that fails leaves the target at an end of its range.
    std::vector<double> s{0.1, 0.9, 3, 10, 0.1, 0.9};
    kBinomial(2, s, &st, &bd);
    EXPECT_EQ(st, 1);
    EXPECT_TRUE(s[2] == 0 || s[2] == 10) << s[2];
}

}  // namespace
