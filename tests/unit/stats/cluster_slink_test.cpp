// The single-linkage pointer form and its order: on random points the
// cophenetic levels (the highest height between two positions) agree with
// the general agglomerative kernel's single linkage; ties, one object and
// broken pointer forms.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "engine/stats/cluster_hier.h"
#include "engine/stats/cluster_slink.h"
#include "engine/system/numeric_limits.h"

namespace {

// coph[a][b]: the level at which objects a and b first share a cluster.
std::vector<std::vector<double>> cophenetic(const std::vector<int> &order,
                                            const std::vector<double> &height) {
    const size_t n = order.size();
    std::vector<std::vector<double>> c(n, std::vector<double>(n, 0));
    for (size_t i = 0; i < n; ++i) {
        double top = -1;
        for (size_t j = i + 1; j < n; ++j) {
            top = std::max(top, height[j - 1]);
            c[order[i]][order[j]] = c[order[j]][order[i]] = top;
        }
    }
    return c;
}

TEST(Slink, AgreesWithGeneralSingleLinkage) {
    std::mt19937 gen(20261218);
    std::uniform_real_distribution<double> u(-5, 5);
    for (int n : {2, 3, 7, 40}) {
        std::vector<double> x(n), y(n);
        for (int i = 0; i < n; ++i) {
            x[i] = u(gen);
            y[i] = u(gen);
        }
        auto d = [&](int i, int h) {
            return (x[i] - x[h]) * (x[i] - x[h]) + (y[i] - y[h]) * (y[i] - y[h]);
        };
        const SlinkRowFn row = [&](int h, std::vector<double> *r) {
            for (int i = 0; i < h; ++i) (*r)[i] = d(i, h);
            return 0;
        };
        std::vector<int> pi, order;
        std::vector<double> lambda, height;
        ASSERT_EQ(slink_pointer(n, row, &pi, &lambda), 0);
        ASSERT_EQ(slink_to_order(pi, lambda, &order, &height), 0);
        EXPECT_EQ(order.back(), n - 1);
        EXPECT_GE(height.back(), system_missing);

        std::vector<double> lower;
        for (int i = 1; i < n; ++i)
            for (int j = 0; j < i; ++j) lower.push_back(d(j, i));
        ClusterTree tree;
        ASSERT_EQ(cluster_agglomerate(LINK_SINGLE, n, &lower, &tree), 0);
        const auto a = cophenetic(order, height), b = cophenetic(tree.order, tree.height);
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) EXPECT_DOUBLE_EQ(a[i][j], b[i][j]) << n << " " << i << " " << j;
    }
}

TEST(Slink, TiesTakeTheHigherObjectFirst) {
    // Points 0, 1, 2, 3 at 0, 1, 2, 3 on a line: every merge at level 1.
    const SlinkRowFn row = [](int h, std::vector<double> *r) {
        for (int i = 0; i < h; ++i) (*r)[i] = h - i;
        return 0;
    };
    std::vector<int> pi, order;
    std::vector<double> lambda, height;
    ASSERT_EQ(slink_pointer(4, row, &pi, &lambda), 0);
    // Equal levels pass the pointer on to the newest object.
    EXPECT_EQ(pi, (std::vector<int>{3, 3, 3, 3}));
    ASSERT_EQ(slink_to_order(pi, lambda, &order, &height), 0);
    // 2 joins 3, then 1 joins {2,3}, then 0 joins {1,2,3}.
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(height[0], 1);
    EXPECT_EQ(height[2], 1);
}

TEST(Slink, OneObjectAndBrokenForms) {
    std::vector<int> pi, order;
    std::vector<double> lambda, height;
    const SlinkRowFn none = [](int, std::vector<double> *) { return 0; };
    ASSERT_EQ(slink_pointer(1, none, &pi, &lambda), 0);
    ASSERT_EQ(slink_to_order(pi, lambda, &order, &height), 0);
    EXPECT_EQ(order, std::vector<int>{0});
    EXPECT_GE(height[0], system_missing);

    EXPECT_EQ(slink_to_order({}, {}, &order, &height), SLINK_RC_NO_OBJECTS);
    EXPECT_EQ(slink_to_order({0, 1}, {1, system_missing}, &order, &height), SLINK_RC_BAD_POINTER);
    EXPECT_EQ(slink_to_order({2, 2, 2}, {1, 1, system_missing}, &order, &height), 0);
    EXPECT_EQ(slink_to_order({1, 2, 2}, {1, 2, system_missing}, &order, &height), 0);

    const SlinkRowFn brk = [](int, std::vector<double> *) { return 1; };
    EXPECT_EQ(slink_pointer(3, brk, &pi, &lambda), 1);
}

}  // namespace
