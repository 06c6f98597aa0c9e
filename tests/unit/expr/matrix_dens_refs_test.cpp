// The log densities with matrix arguments against reference values from the
// textbook formulas (fixtures/matrix_dens_refs.txt, made by
// make_matrix_dens_refs.py with mpmath at 30 digits), including cases that
// must give missing. Per function the largest relative error is reported.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/expr/num_matrix_dens.h"
#include "tests/unit/expr/num_test_util.h"

using namespace numtest;

namespace {

// Nearly singular matrices (condition about 2e6) lose digits in the
// factorisation (about 1e-11 here); everything else holds to about 1e-15.
constexpr double kTolerance = 1e-13;
constexpr double kIllConditionedTolerance = 1e-10;

std::string fixture_path() {
    const char *dir = std::getenv("KELVO_SOURCE_DIR");
    return std::string(dir ? dir : ".") + "/tests/unit/expr/fixtures/matrix_dens_refs.txt";
}

std::vector<double> take(std::istringstream &s, size_t count) {
    std::vector<double> v(count);
    for (double &x : v) {
        std::string tok;
        s >> tok;
        x = std::strtod(tok.c_str(), nullptr);
    }
    return v;
}

TEST(MatrixDensityRefs, EveryCaseMeetsItsTolerance) {
    std::ifstream in(fixture_path());
    ASSERT_TRUE(in) << "no reference table at " << fixture_path();
    std::map<std::string, double> worst;
    std::string line;
    int cases = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream s(line);
        std::string name, tok;
        int n = 0;
        s >> name >> n;
        const size_t nn = static_cast<size_t>(n) * n;
        double got;
        if (name == "mvnormal") {
            const std::vector<double> m = take(s, n), v = take(s, nn), x = take(s, n);
            got = lnmvnormal_density(n, m.data(), v.data(), x.data());
        } else {
            const double df = take(s, 1)[0];
            const std::vector<double> v = take(s, nn), x = take(s, nn);
            ASSERT_TRUE(name == "wishart" || name == "iwishart") << line;
            got = name == "wishart" ? lnwishart_density(df, n, v.data(), x.data())
                                    : lniwishart_density(df, n, v.data(), x.data());
        }
        s >> tok;
        ASSERT_EQ(tok, "=") << line;
        s >> tok;
        ++cases;
        if (tok == ".") {
            expect_value(line.c_str(), got, DOT, 0);
            continue;
        }
        const double want = std::strtod(tok.c_str(), nullptr);
        const double err = MissingValue::is_missing(got) ? INFINITY : std::fabs(got - want) / std::fabs(want);
        const bool ill = line.find("0.999999") != std::string::npos;
        EXPECT_LE(err, ill ? kIllConditionedTolerance : kTolerance) << line << "  got " << got;
        if (!ill) worst[name] = std::max(worst[name], err);
    }
    EXPECT_GT(cases, 0);
    for (const auto &[name, err] : worst) std::printf("%-10s max relative error %.2e\n", name.c_str(), err);
}

// n x n matrices must not be read beyond n: a degenerate order is missing.
TEST(MatrixDensityRefs, OrderBelowOneIsMissing) {
    const double one = 1.0;
    expect_value("wishart", lnwishart_density(3, 0, &one, &one), DOT, 0);
    expect_value("iwishart", lniwishart_density(3, 0, &one, &one), DOT, 0);
    expect_value("mvnormal", lnmvnormal_density(0, &one, &one, &one), DOT, 0);
}

}  // namespace
