// The tridiagonal QL solver against R's eigen() (fixtures/tridiag_eigen.txt,
// made by make_tridiag_eigen.R), and its stated differences from tql2.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "engine/stats/tridiag_ql.h"
#include "tests/unit/stats/fixture_path.h"

namespace {

TEST(Pythag, OverflowSafeHypotenuse) {
    struct Case {
        double a, b, want;
    };
    const Case cases[] = {
        {0, 0, 0}, {3, 4, 5}, {-3, 4, 5}, {4, -3, 5}, {0, -2, 2}, {1e300, 1e300, 1.4142135623730951e300},
        {1e-300, 1e-300, 1.4142135623730951e-300}, {1, 1e-200, 1},
    };
    for (const Case &c : cases) EXPECT_NEAR(pythag(c.a, c.b), c.want, 4e-16 * c.want) << c.a << " " << c.b;
}

struct EigenCase {
    std::vector<double> d, e, values, vectors;
};

std::vector<double> numbers_after(const std::string &line) {
    std::istringstream ss(line);
    std::string tag;
    ss >> tag;
    std::vector<double> v;
    for (double x; ss >> x;) v.push_back(x);
    return v;
}

std::vector<EigenCase> load() {
    std::vector<EigenCase> cases;
    std::ifstream in(stats_fixture("tridiag_eigen.txt"));
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("case", 0) != 0) continue;
        EigenCase c;
        std::getline(in, line);
        c.d = numbers_after(line);
        std::getline(in, line);
        c.e = numbers_after(line);
        std::getline(in, line);
        c.values = numbers_after(line);
        std::getline(in, line);
        c.vectors = numbers_after(line);
        cases.push_back(c);
    }
    return cases;
}

TEST(TqlEigen, MatchesR) {
    const auto cases = load();
    ASSERT_GE(cases.size(), 8u);
    for (const EigenCase &c : cases) {
        const int n = static_cast<int>(c.d.size());
        const int ld = n + 3;  // a stride wider than n, as with matsize
        std::vector<double> d = c.d, e(static_cast<size_t>(n), 0.0), z(static_cast<size_t>(n) * ld, -9);
        for (int i = 1; i < n; ++i) e[i] = c.e[i - 1];
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) z[i * ld + j] = i == j;
        ASSERT_EQ(tql_eigen(n, d.data(), e.data(), z.data(), ld), 0) << n;
        double scale = 0;
        for (double v : c.values) scale = std::fmax(scale, std::fabs(v));
        for (int j = 0; j < n; ++j) {
            EXPECT_NEAR(d[j], c.values[j], 1e-13 * scale) << n << " " << j;
            // An eigenvector is as well determined as its value is apart
            // from the others.
            double gap = scale;
            for (int k = 0; k < n; ++k)
                if (k != j) gap = std::fmin(gap, std::fabs(c.values[k] - c.values[j]));
            const double vtol = 1e-12 + 1e-15 * n * scale / gap;
            // Columns whose sum is about 0 have no defined sign.
            double sum = 0;
            for (int i = 0; i < n; ++i) sum += c.vectors[i * n + j];
            const double sign = (std::fabs(sum) < 1e-8 && z[j] * c.vectors[j] < 0) ? -1 : 1;
            for (int i = 0; i < n; ++i)
                EXPECT_NEAR(sign * z[i * ld + j], c.vectors[i * n + j], vtol) << n << " " << i << "," << j;
        }
        EXPECT_EQ(z[n], -9);  // nothing written past the n columns of a row
    }
}

TEST(TqlEigen, DiagonalSortsDecreasingAndMovesColumns) {
    double d[3] = {1, 3, 2}, e[3] = {0, 0, 0};
    double z[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    ASSERT_EQ(tql_eigen(3, d, e, z, 3), 0);
    EXPECT_EQ(d[0], 3);
    EXPECT_EQ(d[1], 2);
    EXPECT_EQ(d[2], 1);
    const double want[9] = {0, 0, 1, 1, 0, 0, 0, 1, 0};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(z[i], want[i]) << i;
}

TEST(TqlEigen, VectorsSignedToNonNegativeSum) {
    // An already-diagonal matrix leaves z's columns as given, apart from sign.
    double d[2] = {5, 1}, e[2] = {0, 0};
    double z[4] = {0.6, -0.6, -0.8, 0.8};
    ASSERT_EQ(tql_eigen(2, d, e, z, 2), 0);
    EXPECT_EQ(z[0], -0.6);
    EXPECT_EQ(z[2], 0.8);
    EXPECT_EQ(z[1], -0.6);
    EXPECT_EQ(z[3], 0.8);
}

TEST(TqlEigen, SingleElementAndFailureCode) {
    double d1 = 4, e1 = 0, z1 = 1;
    EXPECT_EQ(tql_eigen(1, &d1, &e1, &z1, 1), 0);
    EXPECT_EQ(d1, 4);
    // A NaN never passes the convergence test: the sweep limit ends it with
    // a code that cannot be mistaken for Break.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    double d[2] = {1, 2}, e[2] = {0, nan}, z[4] = {1, 0, 0, 1};
    const int rc = tql_eigen(2, d, e, z, 2);
    EXPECT_EQ(rc, TQL_RC_NO_CONVERGENCE);
    EXPECT_NE(rc, 1);
}

}  // namespace
