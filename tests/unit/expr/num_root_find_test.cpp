// Root finders by reverse communication: the caller evaluates the function
// at each x asked for. The zero found lies within tolerance; ranges without
// a zero are reported with the side where it lies; each search asks for no
// more values than it needs.
#include "engine/expr/num_root_find.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

using Fn = std::function<double(double)>;

struct SearchResult {
    int status, qleft, qhi, calls;
    double x;
};

SearchResult search(const Fn &f, double low, double high, double start, double abs_tol = 1e-10,
                    double rel_tol = 1e-10) {
    SearchState s{};
    const double abs_step = 0.5, rel_step = 0.5, mult = 5;
    root_search_setup(&low, &high, &abs_step, &rel_step, &mult, &abs_tol, &rel_tol, &s);
    SearchResult r{0, -9, -9, 0, start};
    double fx = 0;
    root_search_step(&r.status, &r.x, &fx, &r.qleft, &r.qhi, &s);
    while (r.status == 1 && r.calls < 1000) {
        fx = f(r.x);
        ++r.calls;
        root_search_step(&r.status, &r.x, &fx, &r.qleft, &r.qhi, &s);
    }
    return r;
}

TEST(RootSearch, FindsBracketsAndReportsMisses) {
    const struct {
        const char *what;
        Fn f;
        double low, high, start;
        int status, qleft, qhi;
        double zero;
        int max_calls;
    } rows[] = {
        {"rising line", [](double x) { return x - 3; }, 0, 10, 5, 0, -9, -9, 3, 30},
        {"start on the zero", [](double x) { return x - 3; }, 0, 10, 3, 0, -9, -9, 3, 3},
        {"falling curve", [](double x) { return std::exp(-x) - 0.2; }, 0, 50, 40, 0, -9, -9, std::log(5.0), 60},
        {"steep near the top", [](double x) { return std::pow(x, 9) - 512; }, 0, 100, 0.1, 0, -9, -9, 2, 80},
        {"positive, rising", [](double x) { return x + 1; }, 0, 10, 5, -1, 1, 1, NAN, 2},
        {"negative, rising", [](double x) { return x - 20; }, 0, 10, 5, -1, 0, 0, NAN, 2},
        {"negative, falling", [](double x) { return -x - 1; }, 0, 10, 5, -1, 1, 0, NAN, 2},
        {"positive, falling", [](double x) { return 20 - x; }, 0, 10, 5, -1, 0, 1, NAN, 2},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        const SearchResult r = search(row.f, row.low, row.high, row.start);
        EXPECT_EQ(r.status, row.status);
        EXPECT_LE(r.calls, row.max_calls);
        if (row.status == 0) {
            EXPECT_NEAR(r.x, row.zero, 1e-9 * std::max(1.0, row.zero));
        } else {
            EXPECT_EQ(r.qleft, row.qleft);
            EXPECT_EQ(r.qhi, row.qhi);
        }
    }
    // A start outside the range returns at once and changes nothing.
    const SearchResult out = search([](double x) { return x; }, 0, 1, 5);
    EXPECT_EQ(out.status, 0);
    EXPECT_EQ(out.calls, 0);
    EXPECT_EQ(out.x, 5);
}

TEST(ZeroFind, RefinesABracketOrReportsItsSide) {
    auto run = [](const Fn &f, double lo, double hi, int *calls, double *x_lo, int *qleft) {
        ZeroState s{};
        const double at = 1e-12, rt = 1e-12;
        zero_find_setup(&lo, &hi, &at, &rt, &s);
        int status = 0, ql = -9, qh = -9;
        double x = 0, fx = 0, xl = 0, xh = 0;
        *calls = 0;
        zero_find_step(&status, &x, &fx, &xl, &xh, &ql, &qh, &s);
        while (status == 1 && *calls < 1000) {
            fx = f(x);
            ++*calls;
            zero_find_step(&status, &x, &fx, &xl, &xh, &ql, &qh, &s);
        }
        *x_lo = xl;
        *qleft = ql;
        return status;
    };
    int calls = 0, qleft = 0;
    double x = 0;
    EXPECT_EQ(run([](double v) { return std::cos(v) - v; }, 0, 1, &calls, &x, &qleft), 0);
    EXPECT_NEAR(x, 0.7390851332151607, 1e-11);
    EXPECT_LT(calls, 20);
    // Both ends above zero and the lower one larger: the zero lies beyond hi.
    EXPECT_EQ(run([](double v) { return 5 - v; }, 0, 1, &calls, &x, &qleft), -1);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(qleft, 0);
    EXPECT_EQ(run([](double v) { return v + 1; }, 0, 1, &calls, &x, &qleft), -1);
    EXPECT_EQ(qleft, 1);
    EXPECT_EQ(run([](double v) { return v - 5; }, 0, 1, &calls, &x, &qleft), -1);
    EXPECT_EQ(qleft, 0);
    EXPECT_EQ(run([](double v) { return -1 - v; }, 0, 1, &calls, &x, &qleft), -1);
    EXPECT_EQ(qleft, 1);
}

}  // namespace
