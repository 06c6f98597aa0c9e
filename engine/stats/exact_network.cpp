// The exact enumeration network (see the header).
#include "engine/stats/exact_network.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "engine/expr/hash1.h"
#include "engine/expr/math_kernels.h"
#include "engine/expr/num_round.h"
#include "engine/interp/output_prims.h"
#include "engine/stats/exact_weights.h"

namespace {

constexpr int SIZE_COUNT = EXACT_SIZE_INDEX_MAX + 1;
constexpr double HASH_INT_MAX = 2147483620.0;
constexpr int BYTES_PER_NODE_WORDS = 11;   // the node's own 4-byte words
constexpr int WORD_BYTES = 4;

const double kBig = std::ldexp(1.0, 1023) - std::ldexp(1.0, 970);

bool is_prime(long n) {
    if (n < 2) return false;
    for (long d = 2; d * d <= n; ++d)
        if (n % d == 0) return false;
    return true;
}

// The round sizes of the table, each replaced by the least prime not below.
const int *size_table() {
    static int sizes[SIZE_COUNT];
    static bool ready = false;
    if (ready) return sizes;
    struct Run {
        long from, to, by;
    };
    const Run runs[] = {{5000, 10000, 1000},       {20000, 200000, 10000},     {250000, 1000000, 50000},
                        {1250000, 3000000, 250000}, {3500000, 5000000, 500000}, {6000000, 20000000, 1000000},
                        {25000000, 60000000, 5000000}};
    int i = 1;
    sizes[0] = 0;
    for (const Run &r : runs)
        for (long s = r.from; s <= r.to && i < SIZE_COUNT; s += r.by) {
            long p = s;
            while (!is_prime(p)) ++p;
            sizes[i++] = static_cast<int>(p);
        }
    ready = true;
    return sizes;
}

double block_bytes(const ExactRun *run) {
    return static_cast<double>(BYTES_PER_NODE_WORDS + 2 * run->K) * WORD_BYTES * run->block_size;
}

void error_tagl(const char *text) {
    out_class = OUT_ERROR;
    out_tagl(text);
}

// 0, 499 after its message.
int memory_test(const ExactRun *run) {
    if (run->layers[0].bytes + run->layers[1].bytes + block_bytes(run) <= run->memory_limit) return 0;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%7.1f", run->memory_limit / 1048576.0);
    error_tagl("{error}{p}exceeded memory limit of ");
    error_tagl(buf);
    error_tagl("M bytes; use the {help exlogistic##memory:memory()} option to increase the memory limit{p_end}\n");
    out_flush();
    return EXACT_RC_MEMORY_LIMIT;
}

// A new zeroed block for the layer: 0, 499 or 909.
int add_block(ExactRun *run, ExactLayer *layer) {
    if (int rc = memory_test(run)) return rc;
    const size_t n = static_cast<size_t>(run->block_size);
    std::unique_ptr<ExactNode[]> nodes(new (std::nothrow) ExactNode[n]);
    std::unique_ptr<double[]> vecs(new (std::nothrow) double[n * static_cast<size_t>(run->K > 0 ? run->K : 1)]());
    if (!nodes || !vecs) return 909;
    layer->node_blocks.push_back(std::move(nodes));
    layer->vector_blocks.push_back(std::move(vecs));
    layer->bytes += block_bytes(run);
    return 0;
}

// The table at size index i, zeroed: 0 or 909.
int table_alloc(ExactLayer *layer, int index) {
    const int size = exact_table_size(index);
    try {
        layer->table.assign(static_cast<size_t>(size), nullptr);
        layer->used.clear();
        layer->used.reserve(static_cast<size_t>(size));
    } catch (const std::bad_alloc &) {
        return 909;
    }
    layer->size_index = index;
    layer->threshold = size / 10;
    return 0;
}

int table_resize(ExactLayer *layer, double target, int other_collisions) {
    int index = EXACT_SIZE_INDEX_MAX;
    for (int i = layer->size_index; i <= EXACT_SIZE_INDEX_MAX; ++i) {
        const int s = exact_table_size(i);
        if (s >= target && s / 10 > other_collisions) {
            index = i;
            break;
        }
    }
    if (index == layer->size_index) {
        std::fill(layer->table.begin(), layer->table.end(), nullptr);
        layer->used.clear();
        return 0;
    }
    return table_alloc(layer, index);
}

double normalised(const ExactRun *run, double s) {
    if (std::fabs(s) < HASH_INT_MAX) {
        const double n = std::floor(s + 0.5);
        if (std::fabs(n - s) <= run->eps * n) return n;
    }
    return round_to_unit(s, std::ldexp(1.0, static_cast<int>(binary_exponent(s) + run->eps_exponent)));
}

int bucket_of(const ExactRun *run, const ExactLayer *layer, const double *stats, double group) {
    uint32_t h = 0;
    for (int j = 0; j < run->K; ++j) {
        if (stats[j] == 0) continue;
        const double v = normalised(run, stats[j]);
        h = hash1_accumulate(h, HASH1_BYTES_AS_STORED, &v, sizeof v);
    }
    if (run->G >= 1 && group != 0) {
        const double v = normalised(run, group);
        h = hash1_accumulate(h, HASH1_BYTES_AS_STORED, &v, sizeof v);
    }
    return static_cast<int>(hash1_index(h, static_cast<int>(layer->table.size())));
}

bool same(const ExactRun *run, const ExactNode *n, const double *stats, double group, double key) {
    const double eps = run->eps;
    if (!(std::fabs(key - n->key) <= eps * std::fabs(key))) return false;
    if (run->G >= 1 && !(std::fabs(n->group - group) <= eps * std::fabs(n->group))) return false;
    for (int j = 0; j < run->K; ++j)
        if (!(std::fabs(n->statistics[j] - stats[j]) <= eps * std::fabs(n->statistics[j]))) return false;
    return true;
}

// The matching node of the tree, or null with *parent the last node
// visited.
ExactNode *tree_search(ExactRun *run, ExactNode *node, const double *stats, double group, double key,
                       ExactNode **parent) {
    int depth = 0;
    while (node != nullptr) {
        if (++depth > EXACT_MAX_DEPTH) {
            out_class = OUT_ERROR;
            out_tagl("{error}exceeded recursive search stack\n");
            run->pending = EXACT_RC_ABORTED;
            return nullptr;
        }
        if (run->poll.step()) {
            run->pending = out_break;
            return nullptr;
        }
        if (same(run, node, stats, group, key)) return node;
        *parent = node;
        node = key <= node->key ? node->left : node->right;
    }
    return nullptr;
}

void expand(ExactRun *run, ExactNode *node, int u, const ExactObs &obs);

}  // namespace

int exact_table_size(int index) {
    if (index < 0) index = 0;
    if (index > EXACT_SIZE_INDEX_MAX) index = EXACT_SIZE_INDEX_MAX;
    return size_table()[index];
}

int exact_engine_init(ExactRun *run) {
    for (ExactLayer &layer : run->layers) {
        layer = ExactLayer{};
        layer.threshold = EXACT_THRESHOLD_START;
        if (int rc = add_block(run, &layer)) return rc;
        if (int rc = table_alloc(&layer, 1)) return rc;
        layer.threshold = EXACT_THRESHOLD_START;
    }
    return 0;
}

ExactNode *exact_node_new(ExactRun *run, ExactLayer *layer, double key, const double *stats, double group,
                          double total) {
    if (layer->fill == run->block_size) {
        if (layer->block + 1 >= EXACT_MAX_BLOCKS) {
            run->pending = EXACT_RC_TOO_MANY_BLOCKS;
            return nullptr;
        }
        if (static_cast<size_t>(layer->block + 1) >= layer->node_blocks.size())
            if (int rc = add_block(run, layer)) {
                run->pending = rc;
                return nullptr;
            }
        ++layer->block;
        layer->fill = 0;
    }
    ExactNode *n = &layer->node_blocks[static_cast<size_t>(layer->block)][static_cast<size_t>(layer->fill)];
    double *v = layer->vector_blocks[static_cast<size_t>(layer->block)].get() +
                static_cast<size_t>(layer->fill) * static_cast<size_t>(run->K);
    *n = ExactNode{};
    n->key = key;
    n->group = group;
    n->total = total;
    if (run->K > 0) std::memcpy(v, stats, sizeof(double) * static_cast<size_t>(run->K));
    n->statistics = v;
    ++layer->fill;
    return n;
}

void exact_pool_reset(ExactRun *run, ExactLayer *layer, int keep) {
    while (layer->node_blocks.size() > static_cast<size_t>(keep) + 1) {
        layer->node_blocks.pop_back();
        layer->vector_blocks.pop_back();
        layer->bytes -= block_bytes(run);
        if (layer->bytes < 0) layer->bytes = 0;
    }
    for (size_t b = 0; b < layer->node_blocks.size(); ++b) {
        for (int i = 0; i < run->block_size; ++i) layer->node_blocks[b][static_cast<size_t>(i)] = ExactNode{};
        std::fill(layer->vector_blocks[b].get(),
                  layer->vector_blocks[b].get() + static_cast<size_t>(run->block_size) * static_cast<size_t>(run->K), 0.0);
    }
    layer->fill = 0;
    layer->block = keep;
}

ExactNode *exact_find_or_add(ExactRun *run, ExactLayer *layer, const double *stats, double group, double total,
                             double key, bool add) {
    if (key != 0 && key != std::floor(key))
        key = round_to_unit(key, std::ldexp(1.0, static_cast<int>(binary_exponent(key) + run->eps_exponent)));
    const int b = bucket_of(run, layer, stats, group);
    ExactNode *&root = layer->table[static_cast<size_t>(b)];
    if (root == nullptr) {
        if (!add) return nullptr;
        ExactNode *n = exact_node_new(run, layer, key, stats, group, total);
        if (n == nullptr) return nullptr;
        root = n;
        layer->used.push_back(b);
        return n;
    }
    ExactNode *parent = nullptr;
    ExactNode *hit = tree_search(run, root, stats, group, key, &parent);
    if (hit != nullptr || run->pending || !add) return hit;
    ++layer->collisions;
    ExactNode *n = exact_node_new(run, layer, key, stats, group, total);
    if (n == nullptr) return nullptr;
    if (parent->key < key) parent->right = n;
    else parent->left = n;
    return n;
}

int exact_layer_prepare(ExactRun *run, int t, int u) {
    ExactLayer &lt = run->layers[t];
    ExactLayer &lu = run->layers[u];
    const double st = static_cast<double>(lt.table.size()), su = static_cast<double>(lu.table.size());
    double v = st;
    if (st <= su) {
        const double nt = static_cast<double>(lt.nodes(run->block_size));
        double nu = static_cast<double>(lu.nodes(run->block_size));
        if (nu < 1) nu = 1;
        v = nt <= nu ? nt : std::floor(nt * (nt / nu));
    }
    exact_pool_reset(run, &lu, 0);
    int rc = 0;
    if (lt.collisions > lt.threshold || v > su) {
        rc = table_resize(&lu, v, lt.collisions);
    } else {
        std::fill(lu.table.begin(), lu.table.end(), nullptr);
        lu.used.clear();
    }
    lu.collisions = 0;
    return rc;
}

bool exact_feasible(const ExactRun *run, const double *s, double c, double t) {
    const ExactCondSet &cs = run->cond;
    const double eps = run->eps;
    const bool poisson = run->poisson;
    const double a = poisson ? cs.sy - t : 1.0;
    const double b = poisson ? cs.sy : 1.0;
    const double q = poisson ? cs.T_g - c : 1.0;
    const double r = cs.sy - t;
    const int nc = static_cast<int>(cs.vars.size());
    auto within = [eps](double lo, double x, double hi) { return lo - eps <= x && x <= hi + eps; };
    auto value = [&](int i) { return s[cs.vars[static_cast<size_t>(i)].position]; };
    auto target = [&](int i) { return cs.targets[static_cast<size_t>(cs.vars[static_cast<size_t>(i)].position)]; };
    if (run->G >= 1) {
        const double lo = std::max(0.0, cs.T_g - (cs.W_g - cs.P_g) * q);
        const double hi = std::min(cs.T_g, cs.P_g * b);
        if (!within(lo, c, hi)) return false;
        for (int i = 0; i < nc; ++i) {
            const ExactCondVar &v = cs.vars[static_cast<size_t>(i)];
            if (!v.binary) continue;
            const double vi = value(i);
            if (!within(vi + std::max(0.0, r - v.A[static_cast<size_t>(i)] * a), target(i),
                        vi + std::min(v.C[static_cast<size_t>(i)] * a, r)))
                return false;
        }
    }
    for (int i = 0; i < nc; ++i) {
        const ExactCondVar &v = cs.vars[static_cast<size_t>(i)];
        const double vi = value(i), ti = target(i);
        if (!v.binary) {
            const bool ok = cs.group_mode == 0 ? within(vi + v.r_neg * a, ti, vi + v.r_pos * a)
                                               : within(vi + v.least * r, ti, vi + v.largest * r);
            if (!ok) return false;
            continue;
        }
        const double lo = std::max(0.0, ti - (v.total - v.running) * a);
        const double hi = std::min(ti, v.running * b);
        if (!within(lo, vi, hi)) return false;
        const double delta = ti - vi;
        for (int j = 0; j < nc; ++j) {
            if (j == i) continue;
            const ExactCondVar &w = cs.vars[static_cast<size_t>(j)];
            const double vj = value(j), tj = target(j);
            const size_t J = static_cast<size_t>(j);
            if (w.binary) {
                if (!within(vj + std::max(0.0, delta - v.A[J] * a), tj, vj + std::min(v.C[J] * a, delta) + v.B[J] * a))
                    return false;
            } else if (cs.group_mode != 0) {
                if (!within(vj + v.D[J] * delta + v.B[J] * (r - delta), tj, vj + v.C[J] * delta + v.A[J] * (r - delta)))
                    return false;
            }
        }
    }
    return true;
}

void exact_obs_prepare(ExactRun *run, int i, int n, const double *x, const double *w) {
    ExactCondSet &cs = run->cond;
    const int K = run->K;
    const double wi = w[i];
    const double *row = x + static_cast<size_t>(i) * K;
    const int nc = static_cast<int>(cs.vars.size());
    bool all_binary = true;
    for (int a = 0; a < nc; ++a) {
        ExactCondVar &v = cs.vars[static_cast<size_t>(a)];
        const double m = wi * row[v.position];
        if (!v.binary) {
            all_binary = false;
            v.largest = -kBig;
            v.least = kBig;
        }
        v.running += m;
        v.r_pos -= (std::fabs(m) + m) / 2;
        v.r_neg -= (m - std::fabs(m)) / 2;
        if (!v.binary) continue;
        if (cs.group_mode != 0) {
            v.C[static_cast<size_t>(a)] -= m;
            v.A[static_cast<size_t>(a)] -= wi - m;
        }
        for (int j = 0; j < nc; ++j) {
            if (j == a) continue;
            const ExactCondVar &o = cs.vars[static_cast<size_t>(j)];
            const size_t J = static_cast<size_t>(j);
            if (o.binary) {
                const double xj = row[o.position];
                v.C[J] -= m * xj;
                v.A[J] -= (1 - xj) * m;
                v.B[J] -= (wi - m) * xj;
            } else if (cs.group_mode != 0) {
                v.A[J] = v.C[J] = -kBig;
                v.B[J] = v.D[J] = kBig;
            }
        }
    }
    if (cs.group_mode == 0 || all_binary) return;
    for (int k = i + 1; k < n; ++k) {
        const double *rk = x + static_cast<size_t>(k) * K;
        for (int a = 0; a < nc; ++a) {
            ExactCondVar &v = cs.vars[static_cast<size_t>(a)];
            const double xa = rk[v.position];
            if (!v.binary) {
                v.largest = std::max(v.largest, xa);
                v.least = std::min(v.least, xa);
                continue;
            }
            const bool one = std::floor(xa + 0.5) != 0;
            for (int j = 0; j < nc; ++j) {
                const ExactCondVar &o = cs.vars[static_cast<size_t>(j)];
                if (o.binary) continue;
                const size_t J = static_cast<size_t>(j);
                const double xj = rk[o.position];
                if (one) {
                    v.C[J] = std::max(v.C[J], xj);
                    v.D[J] = std::min(v.D[J], xj);
                } else {
                    v.A[J] = std::max(v.A[J], xj);
                    v.B[J] = std::min(v.B[J], xj);
                }
            }
        }
    }
    auto settle = [](double &x) {
        if (x == kBig || x == -kBig) x = 0;
    };
    for (ExactCondVar &v : cs.vars) {
        if (!v.binary) {
            settle(v.largest);
            settle(v.least);
            continue;
        }
        for (int j = 0; j < nc; ++j) {
            if (cs.vars[static_cast<size_t>(j)].binary) continue;
            const size_t J = static_cast<size_t>(j);
            settle(v.A[J]);
            settle(v.B[J]);
            settle(v.C[J]);
            settle(v.D[J]);
        }
    }
}

namespace {

void expand(ExactRun *run, ExactNode *node, int u, const ExactObs &obs) {
    while (node != nullptr) {
        if (run->depth >= EXACT_MAX_DEPTH) {
            out_class = OUT_ERROR;
            out_tagl("{error}exceeded recursive traverse stack\n");
            run->pending = EXACT_RC_ABORTED;
            return;
        }
        ++run->depth;
        const int K = run->K;
        // The node's own loop ends before its subtrees are expanded, so one
        // buffer serves every level.
        std::vector<double> &s = run->scratch;
        s.assign(node->statistics, node->statistics + K);
        double l1 = 0;
        for (double v : s) l1 += std::fabs(v);
        double c = 0, t = 0;
        if (run->G >= 1) {
            t = node->total;
            c = run->cond.group_mode == 1 ? node->group : 0;
        }
        double key = l1 + c;
        const int m = run->poisson ? static_cast<int>(run->cond.T_g - c) : static_cast<int>(obs.weight);
        ExactFactors f;
        exact_factors_start(run, &f, obs.weight, m, obs.exposure, run->cond.T_g);
        for (int y = 0; y <= m; ++y) {
            if (exact_feasible(run, s.data(), c, t)) {
                ExactNode *n = exact_find_or_add(run, &run->layers[u], s.data(), c, t, key, true);
                if (run->pending) return;
                if (n == nullptr) {
                    run->pending = EXACT_RC_ABORTED;
                    return;
                }
                if (int rc = exact_frequency_update(run, &f, y, n, node->frequency)) {
                    run->pending = rc;
                    return;
                }
            }
            if (y == m) break;
            l1 = 0;
            for (int j = 0; j < K; ++j) {
                s[static_cast<size_t>(j)] += obs.x[j];
                if (s[static_cast<size_t>(j)] != 0 && std::fabs(s[static_cast<size_t>(j)]) < run->eps * std::fabs(obs.x[j]))
                    s[static_cast<size_t>(j)] = 0;
                l1 += std::fabs(s[static_cast<size_t>(j)]);
            }
            if (run->G >= 1) {
                c += 1;
                t += 1;
            }
            key = l1 + c;
            if (int rc = exact_factors_next(run, &f, y)) {
                run->pending = rc;
                return;
            }
        }
        expand(run, node->right, u, obs);
        if (run->pending) return;
        --run->depth;
        node = node->left;
    }
}

}  // namespace

int exact_step(ExactRun *run, int t, int u, const ExactObs &obs) {
    run->depth = 0;
    ExactLayer &lt = run->layers[t];
    for (int b : lt.used) {
        if (b < 0 || b >= static_cast<int>(lt.table.size()) || lt.table[static_cast<size_t>(b)] == nullptr)
            return run->pending = EXACT_RC_ABORTED;
        const int saved_depth = run->depth;
        expand(run, lt.table[static_cast<size_t>(b)], u, obs);
        if (run->pending) return run->pending;
        run->depth = saved_depth;
    }
    return 0;
}
