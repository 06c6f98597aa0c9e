// The sweep and LU inverses against exact inverses of small integer
// matrices (fixtures/inverses.txt, made by fixtures/make_inverses.py), and
// the sweep's handling of singular and near-singular blocks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/matrix/inversion.h"

namespace {

struct Case {
    std::string name;
    int n = 0;
    std::vector<double> a, inv;   // inv empty: singular
};

std::vector<Case> load_cases() {
    // ctest names the source tree; __FILE__ may be relative to the build.
    std::string dir;
    if (const char *src = std::getenv("KELVO_SOURCE_DIR"))
        dir = std::string(src) + "/tests/unit/matrix";
    else
        dir = std::string(__FILE__).substr(0, std::string(__FILE__).find_last_of('/'));
    std::ifstream in(dir + "/fixtures/inverses.txt");
    std::vector<Case> cases;
    std::string head, line;
    while (std::getline(in, head)) {
        Case c;
        std::istringstream hs(head);
        hs >> c.name >> c.n;
        std::getline(in, line);
        std::istringstream as(line);
        for (double x; as >> x;) c.a.push_back(x);
        std::getline(in, line);
        if (line != "singular") {
            std::istringstream is(line);
            for (double x; is >> x;) c.inv.push_back(x);
        }
        cases.push_back(c);
    }
    return cases;
}

bool symmetric(const Case &c) {
    for (int i = 0; i < c.n; ++i)
        for (int j = 0; j < c.n; ++j)
            if (c.a[i * c.n + j] != c.a[j * c.n + i]) return false;
    return true;
}

void expect_near_all(const std::vector<double> &got, const std::vector<double> &want, double tol,
                     const std::string &what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t k = 0; k < got.size(); ++k)
        EXPECT_NEAR(got[k], want[k], tol * (1 + std::fabs(want[k]))) << what << " element " << k;
}

TEST(LuInvert, MatchesExactInverses) {
    const std::vector<Case> cases = load_cases();
    ASSERT_GE(cases.size(), 5u);
    for (const Case &c : cases) {
        std::vector<double> out(c.a.size());
        const int rc = lu_invert(c.a.data(), c.n, c.n, out.data());
        if (c.inv.empty()) {
            EXPECT_EQ(rc, 504) << c.name;
        } else {
            ASSERT_EQ(rc, 0) << c.name;
            expect_near_all(out, c.inv, 1e-12, c.name);
        }
    }
}

TEST(SweepInvert, MatchesExactInversesOfFullRankSymmetricBlocks) {
    for (const Case &c : load_cases()) {
        if (c.inv.empty() || !symmetric(c)) continue;
        std::vector<double> w = c.a;
        ASSERT_EQ(sweep_invert_ld(w.data(), c.n, 0, c.n - 1, nullptr, -1), 0) << c.name;
        expect_near_all(w, c.inv, 1e-12, c.name);
    }
}

TEST(SweepInvert, WorksOnAnInnerBlockOfAWiderArray) {
    // The 2 x 2 block at rows and columns 1..2 of a 4 x 4 array; the rest
    // is left alone.
    std::vector<double> w = {9, 9, 9, 9, 9, 2, 1, 9, 9, 1, 1, 9, 9, 9, 9, 9};
    ASSERT_EQ(sweep_invert_ld(w.data(), 4, 1, 2, nullptr, -1), 0);
    EXPECT_DOUBLE_EQ(w[5], 1);
    EXPECT_DOUBLE_EQ(w[6], -1);
    EXPECT_DOUBLE_EQ(w[9], -1);
    EXPECT_DOUBLE_EQ(w[10], 2);
    for (int k : {0, 1, 2, 3, 4, 7, 8, 11, 12, 13, 14, 15}) EXPECT_EQ(w[k], 9) << k;
}

struct SingularCase {
    const char *what;
    std::vector<double> a;
    std::vector<double> want;
};

TEST(SweepInvert, DropsPivotsBelowTheTolerance) {
    const SingularCase cases[] = {
        // The larger diagonal is swept first; the other falls to 0.
        {"rank one", {4, 2, 2, 1}, {0.25, 0, 0, 0}},
        {"zero diagonal", {0, 0, 0, 5}, {0, 0, 0, 0.2}},
        // A negative diagonal counts as zero.
        {"negative diagonal", {-3, 0, 0, 2}, {0, 0, 0, 0.5}},
        // The larger diagonal goes first; the 1e-12 left of the other is
        // below 1e-9 times its diagonal.
        {"near singular", {1, 1, 1, 1 + 1e-12}, {0, 0, 0, 1 / (1 + 1e-12)}},
        {"collinear third column", {1, 0, 1, 0, 1, 1, 1, 1, 2}, {}},
    };
    for (const SingularCase &c : cases) {
        const int n = static_cast<int>(std::lround(std::sqrt(c.a.size())));
        std::vector<double> w = c.a;
        ASSERT_EQ(sweep_invert_ld(w.data(), n, 0, n - 1, nullptr, -1), 0) << c.what;
        if (!c.want.empty()) {
            expect_near_all(w, c.want, 1e-12, c.what);
            continue;
        }
        // Exactly one pivot is dropped and the result is a generalized
        // inverse: A G A = A.
        int zero_rows = 0;
        for (int i = 0; i < n; ++i) zero_rows += w[i * n + i] == 0.0;
        EXPECT_EQ(zero_rows, 1) << c.what;
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) {
                double s = 0;
                for (int k = 0; k < n; ++k)
                    for (int l = 0; l < n; ++l) s += c.a[i * n + k] * w[k * n + l] * c.a[l * n + j];
                EXPECT_NEAR(s, c.a[i * n + j], 1e-12) << c.what;
            }
    }
}

TEST(SweepInvert, OrderAndLastPivotGiveTheSameFullRankInverse) {
    const std::vector<Case> cases = load_cases();
    for (const Case &c : cases) {
        if (c.name != "hilbert4x") continue;
        const int order[] = {3, 1, -1};
        std::vector<double> w = c.a;
        ASSERT_EQ(sweep_invert_ld(w.data(), c.n, 0, c.n - 1, order, 2), 0);
        expect_near_all(w, c.inv, 1e-11, "ordered");
        sweep_order_mode = 0;
        w = c.a;
        ASSERT_EQ(sweep_invert_ld(w.data(), c.n, 0, c.n - 1, nullptr, -1), 0);
        sweep_order_mode = 1;
        expect_near_all(w, c.inv, 1e-11, "index order");
    }
}

TEST(SweepInvert, LastPivotDecidesWhichCollinearColumnIsDropped) {
    // Columns 0 and 1 are equal: whichever is swept first stays.
    std::vector<double> w = {1, 1, 1, 1};
    ASSERT_EQ(sweep_invert_ld(w.data(), 2, 0, 1, nullptr, 0), 0);
    EXPECT_EQ(w[0], 0.0);
    EXPECT_DOUBLE_EQ(w[3], 1.0);
}

TEST(InvsymRidge, AddsARidgeOnlyWhenANonzeroPivotIsDropped) {
    std::vector<double> w = {2, 1, 1, 1};
    ASSERT_EQ(invsym_ridge(w.data(), 2, 0, 1, -1), 0);
    EXPECT_EQ(ridge_used, 0);
    EXPECT_DOUBLE_EQ(w[0], 1);
    w = {1, 1, 1, 1};
    ASSERT_EQ(invsym_ridge(w.data(), 2, 0, 1, -1), 0);
    EXPECT_EQ(ridge_used, 1);
    // One ridge pass: diag(2, 2) + offdiag 1 inverted.
    expect_near_all(w, {2.0 / 3, -1.0 / 3, -1.0 / 3, 2.0 / 3}, 1e-12, "ridge");
}

}  // namespace
