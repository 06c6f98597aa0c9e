// Fisher's exact test against its definition: every table with the
// observed margins is enumerated directly, and the p-value is the mass of
// those no more probable than the observed one. Also the completion bound
// the network relies on, against the true largest completion value.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <vector>

#include "engine/stats/fisher_exact.h"

namespace {

using Table = std::vector<std::vector<int>>;

// Calls f with every table (rows x cols) having row totals a and column
// totals c.
void each_table(const std::vector<int> &a, const std::vector<int> &c, const std::function<void(const Table &)> &f) {
    const size_t R = a.size(), C = c.size();
    Table t(R, std::vector<int>(C, 0));
    std::vector<int> colleft = c;
    std::function<void(size_t, size_t, int)> cell = [&](size_t i, size_t j, int rowleft) {
        if (i == R) {
            f(t);
            return;
        }
        if (j == C - 1) {
            if (rowleft > colleft[j]) return;
            t[i][j] = rowleft;
            colleft[j] -= rowleft;
            cell(i + 1, 0, i + 1 < R ? a[i + 1] : 0);
            colleft[j] += rowleft;
            return;
        }
        for (int v = 0; v <= std::min(rowleft, colleft[j]); ++v) {
            t[i][j] = v;
            colleft[j] -= v;
            cell(i, j + 1, rowleft - v);
            colleft[j] += v;
        }
    };
    cell(0, 0, a[0]);
}

double log_value(const Table &t) {
    double v = 0;
    for (const auto &row : t)
        for (int x : row) v -= std::lgamma(x + 1.0);
    return v;
}

double brute_p(const Table &obs) {
    std::vector<int> a, c(obs[0].size(), 0);
    int N = 0;
    for (const auto &row : obs) {
        int s = 0;
        for (size_t j = 0; j < row.size(); ++j) {
            s += row[j];
            c[j] += row[j];
        }
        a.push_back(s);
        N += s;
    }
    double D = std::lgamma(N + 1.0);
    for (int v : a) D -= std::lgamma(v + 1.0);
    for (int v : c) D -= std::lgamma(v + 1.0);
    const double lobs = log_value(obs);
    double p = 0;
    each_table(a, c, [&](const Table &t) {
        const double l = log_value(t);
        if (l <= lobs + 1e-7 * std::fabs(lobs) + 1e-9) p += std::exp(l - D);
    });
    return p;
}

TabTable with_margins(const Table &t) {
    const size_t R = t.size(), C = t[0].size();
    TabTable m(R + 1, std::vector<double>(C + 1, 0.0));
    for (size_t i = 0; i < R; ++i)
        for (size_t j = 0; j < C; ++j) {
            m[i][j] = t[i][j];
            m[i][C] += t[i][j];
            m[R][j] += t[i][j];
            m[R][C] += t[i][j];
        }
    return m;
}

TEST(FisherExact, NetworkMatchesEnumerationOnRandomTables) {
    std::mt19937 gen(20261217);
    // Small enough for the direct enumeration to stay quick.
    std::uniform_int_distribution<int> rows(2, 3), cols(2, 4), cellv(0, 3);
    int checked = 0;
    while (checked < 40) {
        const int R = rows(gen), C = cols(gen);
        if (R == 2 && C == 2) continue;
        Table t(static_cast<size_t>(R), std::vector<int>(static_cast<size_t>(C)));
        for (auto &row : t)
            for (int &x : row) x = cellv(gen);
        const TabTable m = with_margins(t);
        bool empty_margin = false;
        for (int i = 0; i < R; ++i) empty_margin = empty_margin || m[i][C] == 0;
        for (int j = 0; j < C; ++j) empty_margin = empty_margin || m[R][j] == 0;
        if (empty_margin) {
            double p = -1;
            EXPECT_EQ(fisher_exact_rxc(m, R, C, 1, true, &p), 2001);
            EXPECT_EQ(p, -1);
            continue;
        }
        double p = -1;
        ASSERT_EQ(fisher_exact_rxc(m, R, C, 1, true, &p), 0);
        EXPECT_NEAR(p, brute_p(t), 1e-12) << R << "x" << C << " case " << checked;
        ++checked;
    }
}

TEST(FisherExact, TwoByTwoTails) {
    struct Case {
        Table t;
        double p, p1;  // two-sided by the definition; the tail away from expectation
    };
    // Tails by hand from the hypergeometric law.
    const Case cases[] = {
        {{{3, 1}, {1, 3}}, 0.48571428571428582, 0.24285714285714288},
        {{{1, 9}, {11, 3}}, 0.0027594561852200836, 0.0013797280926100422},
        {{{2, 3}, {4, 6}}, 1.0, 0.70629370629370603},  // a equals its expectation
        {{{0, 5}, {0, 7}}, 1.0, 1.0},                  // a zero margin: one table
    };
    for (const Case &c : cases) {
        double p = -1, p1 = -1;
        ASSERT_EQ(fisher_exact_2x2(with_margins(c.t), &p, &p1), 0);
        EXPECT_NEAR(p, c.p, 1e-13);
        EXPECT_NEAR(p1, c.p1, 1e-13);
    }
}

TEST(FisherExact, ClosedFormBoundsEveryCompletion) {
    std::mt19937 gen(7);
    std::uniform_int_distribution<int> tot(0, 7), dim(2, 4);
    std::vector<double> L(64, 0.0);
    for (size_t i = 2; i < L.size(); ++i) L[i] = L[i - 1] + std::log(static_cast<double>(i));
    for (int rep = 0; rep < 200; ++rep) {
        std::vector<int> a(static_cast<size_t>(dim(gen))), c(static_cast<size_t>(dim(gen)));
        for (int &v : a) v = tot(gen);
        int rest = 0;
        for (int v : a) rest += v;
        // Spread the same total over the columns, each at least 1.
        if (rest < static_cast<int>(c.size())) continue;
        std::fill(c.begin(), c.end(), 1);
        rest -= static_cast<int>(c.size());
        std::uniform_int_distribution<size_t> pick(0, c.size() - 1);
        while (rest-- > 0) ++c[pick(gen)];
        std::sort(a.begin(), a.end());
        std::sort(c.begin(), c.end());
        double best = -1e300, SC = 0;
        for (int v : c) SC += L[static_cast<size_t>(v)];
        each_table(a, c, [&](const Table &t) { best = std::max(best, SC + log_value(t)); });
        EXPECT_GE(fisher_max_closed(a, c, L) + 1e-9, best);
    }
}

TEST(FisherExact, TooManyRowsOrColumns) {
    Table t(21, std::vector<int>(3, 1));
    double p = -1;
    EXPECT_EQ(fisher_exact_rxc(with_margins(t), 21, 3, 1, true, &p), 149);
    Table u(3, std::vector<int>(21, 1));
    EXPECT_EQ(fisher_exact_rxc(with_margins(u), 3, 21, 1, true, &p), 149);
    EXPECT_EQ(p, -1);
}

}  // namespace
