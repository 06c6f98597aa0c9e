// The statistics of single coefficients in the coefficient table against
// reference values computed independently (fixtures/coef_stats.txt, made by
// make_coef_stats.py with mpmath at 30 digits).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/matrix/coef_table.h"
#include "engine/system/numeric_limits.h"

namespace {

constexpr double kRelTol = 1e-9;

std::string fixture_path() {
    const char *dir = std::getenv("KELVO_SOURCE_DIR");
    return std::string(dir ? dir : ".") + "/tests/unit/matrix/fixtures/coef_stats.txt";
}

// "." is missing; anything else a number.
double read_value(std::istream &in, bool *missing) {
    std::string w;
    in >> w;
    *missing = w == ".";
    return *missing ? 0 : std::strtod(w.c_str(), nullptr);
}

void expect_close(const char *what, double got, double want, bool want_missing, const std::string &line) {
    if (want_missing) {
        EXPECT_TRUE(num_is_missing(got)) << what << " should be missing: " << line;
        return;
    }
    ASSERT_FALSE(num_is_missing(got)) << what << " is missing: " << line;
    const double scale = std::fmax(std::fabs(want), 1e-300);
    EXPECT_LE(std::fabs(got - want) / scale, kRelTol) << what << ": got " << got << " want " << want << ": " << line;
}

TEST(CoefStats, MatchReferences) {
    std::ifstream f(fixture_path());
    ASSERT_TRUE(f.good()) << fixture_path();
    std::string line;
    int cases = 0;
    while (std::getline(f, line)) {
        if (line.empty()) continue;
        std::istringstream in(line);
        int eform = 0, df = 0;
        double b = 0, v = 0, level = 0;
        std::string eq;
        in >> eform >> b >> v >> df >> level >> eq;
        CoefStats s{};
        s.df = df;
        s.crit = coeftab_crit(level, df);
        coeftab_coef_stats(eform != 0, b, v, &s);
        const char *names[] = {"coef", "se", "stat", "p", "lo", "hi"};
        const double got[] = {s.coef, s.se, s.stat, s.p, s.lo, s.hi};
        for (int k = 0; k < 6; ++k) {
            bool missing = false;
            const double want = read_value(in, &missing);
            expect_close(names[k], got[k], want, missing, line);
        }
        ++cases;
    }
    EXPECT_GT(cases, 0);
}

}  // namespace
