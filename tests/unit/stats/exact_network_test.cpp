// The enumeration network's bookkeeping: the table sizes, statistics that
// agree within eps are one node, a sum of tenths reaches the integer's
// node, equal keys go left in a bucket's tree, the block cost counted
// against the memory limit, and the limit's refusal.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/expr/math_kernels.h"
#include "engine/stats/exact_network.h"

namespace {

void setup(ExactRun *run, int K, int block_size) {
    run->K = K;
    run->eps = std::ldexp(1.0, -26);
    run->eps_exponent = binary_exponent(run->eps);
    run->block_size = block_size;
    ASSERT_EQ(exact_engine_init(run), 0);
}

TEST(ExactNetwork, TableSizes) {
    EXPECT_EQ(exact_table_size(0), 0);
    EXPECT_EQ(exact_table_size(1), 5003);
    EXPECT_EQ(exact_table_size(6), 10007);
    EXPECT_EQ(exact_table_size(7), 20011);
    EXPECT_EQ(exact_table_size(76), 60000011);
}

TEST(ExactNetwork, NearlyEqualStatisticsShareANode) {
    ExactRun run;
    setup(&run, 2, EXACT_BLOCK_MIN);
    ExactLayer *layer = &run.layers[1];
    const double a[2] = {3.0, 0.7};
    const double b[2] = {3.0, 0.7 * (1 + 1e-12)};
    ExactNode *n1 = exact_find_or_add(&run, layer, a, 0, 0, 3.7, true);
    ExactNode *n2 = exact_find_or_add(&run, layer, b, 0, 0, 3.0 + b[1], true);
    ASSERT_NE(n1, nullptr);
    EXPECT_EQ(n1, n2);
    EXPECT_EQ(layer->nodes(run.block_size), 1);
    // A tenth added ten times finds the node of the integer 1.
    double s[2] = {0, 0};
    for (int i = 0; i < 10; ++i) s[0] += 0.1;
    const double one[2] = {1, 0};
    ExactNode *n3 = exact_find_or_add(&run, layer, one, 0, 0, 1, true);
    EXPECT_EQ(exact_find_or_add(&run, layer, s, 0, 0, s[0], false), n3);
    EXPECT_EQ(layer->used.size(), 2u);
}

TEST(ExactNetwork, EqualKeysGoLeft) {
    ExactRun run;
    setup(&run, 2, EXACT_BLOCK_MIN);
    ExactLayer *layer = &run.layers[0];
    // A table of one bucket puts every node in the same tree.
    layer->table.assign(1, nullptr);
    const double a[2] = {1, 2}, b[2] = {2, 1}, c[2] = {3, 1}, d[2] = {0, 3};
    ExactNode *na = exact_find_or_add(&run, layer, a, 0, 0, 3, true);
    ExactNode *nb = exact_find_or_add(&run, layer, b, 0, 0, 3, true);
    ExactNode *nc = exact_find_or_add(&run, layer, c, 0, 0, 4, true);
    ExactNode *nd = exact_find_or_add(&run, layer, d, 0, 0, 3, true);
    ASSERT_NE(nd, nullptr);
    EXPECT_EQ(layer->table[0], na);
    EXPECT_EQ(na->left, nb);
    EXPECT_EQ(na->right, nc);
    EXPECT_EQ(nb->left, nd);
    EXPECT_EQ(layer->collisions, 3);
    EXPECT_EQ(layer->used.size(), 1u);
    EXPECT_EQ(exact_find_or_add(&run, layer, d, 0, 0, 3, false), nd);
    // Output order: node, right subtree, left subtree.
    std::vector<const ExactNode *> order;
    exact_tree_walk(na, [&](const ExactNode *n) { order.push_back(n); });
    const std::vector<const ExactNode *> expected = {na, nc, nb, nd};
    EXPECT_EQ(order, expected);
}

TEST(ExactNetwork, BlockCostAndMemoryLimit) {
    ExactRun run;
    setup(&run, 3, EXACT_BLOCK_MIN);
    // (11 + 2 K) words of 4 bytes per node and block.
    EXPECT_DOUBLE_EQ(run.layers[0].bytes, 69632.0);
    EXPECT_DOUBLE_EQ(run.layers[1].bytes, 69632.0);
    run.memory_limit = 3 * 69632.0;
    ExactLayer *layer = &run.layers[1];
    const double s[3] = {0, 0, 0};
    for (int i = 0; i < 2 * EXACT_BLOCK_MIN; ++i) ASSERT_NE(exact_node_new(&run, layer, 0, s, 0, 0), nullptr);
    EXPECT_EQ(run.pending, 0);
    EXPECT_EQ(exact_node_new(&run, layer, 0, s, 0, 0), nullptr);
    EXPECT_EQ(run.pending, EXACT_RC_MEMORY_LIMIT);
    // A reset gives the blocks above the first back to the limit.
    run.pending = 0;
    exact_pool_reset(&run, layer, 0);
    EXPECT_DOUBLE_EQ(layer->bytes, 69632.0);
    EXPECT_EQ(layer->nodes(run.block_size), 0);
}

}  // namespace
