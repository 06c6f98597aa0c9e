// The network of the exact conditional distribution: after observation i a
// layer holds one node for every distinct (partial sufficient statistics
// Σ y·x, group event count) that the first i observations can produce and
// that can still reach the conditioning targets, with the frequency of the
// outcome configurations leading to it. Two layers alternate; each is a
// hash table of prime size whose buckets hold binary search trees (keyed by
// Σ|s_j| plus the group count), with the nodes in block pools counted
// against a memory limit.
//
// A step expands every node of the previous layer, in the order its buckets
// were first filled and within a tree node, right subtree, left subtree,
// over the outcome values y = 0..m of the observation, keeping the
// candidates that pass the feasibility bounds of the conditioning
// variables. The frequency arithmetic is exact_weights.h.
//
// Needs: the one-at-a-time hash, round_to_unit, binary_exponent, the output
// primitives, the Break poll.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/interp/break_poll.h"

constexpr int EXACT_MAX_BLOCKS = 8192;
constexpr int EXACT_BLOCK_DEFAULT = 8192;
constexpr int EXACT_BLOCK_MIN = 1024;
constexpr int EXACT_BLOCK_MAX = 32768;
constexpr double EXACT_MEMORY_DEFAULT = 10485760.0;
constexpr int EXACT_SIZE_INDEX_MAX = 76;
constexpr int EXACT_MAX_DEPTH = 10000;
constexpr int EXACT_THRESHOLD_START = 500;
constexpr int EXACT_RC_TOO_MANY_BLOCKS = -909;
constexpr int EXACT_RC_MEMORY_LIMIT = 499;
constexpr int EXACT_RC_ABORTED = 498;
constexpr int EXACT_RC_ARITHMETIC = 459;

struct ExactNode {
    double frequency = 0;
    double key = 0;
    double *statistics = nullptr;
    double group = 0;      // events so far in the current group
    double total = 0;      // events so far overall
    ExactNode *left = nullptr;
    ExactNode *right = nullptr;
};

struct ExactLayer {
    std::vector<ExactNode *> table;
    int size_index = 1;
    std::vector<int> used;            // buckets in the order first filled
    int collisions = 0;
    int threshold = EXACT_THRESHOLD_START;
    std::vector<std::unique_ptr<ExactNode[]>> node_blocks;
    std::vector<std::unique_ptr<double[]>> vector_blocks;
    int block = 0;                    // current block
    int fill = 0;                     // nodes used in the current block
    double bytes = 0;
    long nodes(int block_size) const { return static_cast<long>(block) * block_size + fill; }
};

struct ExactCondVar {
    bool binary = true;
    int position = 0;                 // among the covariates
    double r_pos = 0, r_neg = 0;      // positive and negative parts of w·x to come
    double largest = 0, least = 0;    // of x still to come
    double total = 0, running = 0;    // Σ w·x overall and over the processed ones
    std::vector<double> A, B, C, D;   // one per conditioning variable
};

struct ExactCondSet {
    int group_mode = 0;               // 0 no groups, 1 the group goes on, 2 a new group
    int n_binary = 0;
    std::vector<ExactCondVar> vars;
    std::vector<double> targets;      // the observed statistics
    double sy = 0, N = 0, processed = 0;
    double T_g = 0, W_g = 0, P_g = 0;
    double largest_frequency = 0;
};

// The frequency factors of one observation (exact_weights.h).
struct ExactWeights {
    std::vector<double> table;
    double ln_max = 0;                // ln(2^1023 - 2^970)
};

// The state of one _exact_msa call.
struct ExactRun {
    double eps = 0;
    double eps_exponent = 0;
    int K = 0;                        // statistics
    int G = 0;                        // 0 none, 1 one group, else the groups
    int block_size = EXACT_BLOCK_DEFAULT;
    double memory_limit = EXACT_MEMORY_DEFAULT;
    bool poisson = false;
    int pending = 0;                  // the error slot: nonzero stops every loop
    int depth = 0;
    ExactLayer layers[2];
    ExactCondSet cond;
    ExactWeights weights;
    BreakPoller poll;
    std::vector<double> scratch;      // the statistics of the node being expanded
};

// The observation that a step expands.
struct ExactObs {
    const double *x = nullptr;        // K covariates
    double weight = 1;
    double exposure = 0;
};

// The bucket count of size index i (0..76).
int exact_table_size(int index);

// Both layers at size index 1 with their first blocks. 0, 499 or 909.
int exact_engine_init(ExactRun *run);
// A new node in layer, or null with run->pending set.
ExactNode *exact_node_new(ExactRun *run, ExactLayer *layer, double key, const double *stats, double group,
                          double total);
void exact_pool_reset(ExactRun *run, ExactLayer *layer, int keep);
// The node of (stats, group) in layer; with add a missing one is made.
// Null when absent (add false) or with run->pending set.
ExactNode *exact_find_or_add(ExactRun *run, ExactLayer *layer, const double *stats, double group,
                             double total, double key, bool add);
// Sizes and clears layer u before a step from layer t. 0 or 909.
int exact_layer_prepare(ExactRun *run, int t, int u);
// Expands every node of layer t into layer u for the observation. 0 or the
// pending code.
int exact_step(ExactRun *run, int t, int u, const ExactObs &obs);
bool exact_feasible(const ExactRun *run, const double *s, double c, double t);

// Conditioning bookkeeping before the step of observation i (0-based) of
// the n rows of x (n x K, row-major) with weights w.
void exact_obs_prepare(ExactRun *run, int i, int n, const double *x, const double *w);

// The nodes of a tree in output order (node, right subtree, left subtree).
template <class F>
void exact_tree_walk(const ExactNode *node, F &&f) {
    while (node != nullptr) {
        f(node);
        exact_tree_walk(node->right, f);
        node = node->left;
    }
}
