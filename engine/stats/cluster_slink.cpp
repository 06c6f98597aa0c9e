// Single-linkage pointer form and its dendrogram order (see the header).
#include "engine/stats/cluster_slink.h"

#include <algorithm>

#include "engine/interp/break_poll.h"
#include "engine/interp/output_prims.h"
#include "engine/system/numeric_limits.h"

int slink_pointer(int n, const SlinkRowFn &row, std::vector<int> *pi_out,
                  std::vector<double> *lambda_out) {
    std::vector<int> &pi = *pi_out;
    std::vector<double> &lambda = *lambda_out;
    pi.assign(static_cast<size_t>(n > 0 ? n : 0), 0);
    lambda.assign(pi.size(), system_missing);
    for (int k = 0; k < n; ++k) pi[static_cast<size_t>(k)] = k;
    std::vector<double> m;
    int poll = 0;
    for (int h = 1; h < n; ++h) {
        m.assign(static_cast<size_t>(h), system_missing);
        if (int rc = row(h, &m)) return rc;
        // The row may be asked for up to object h: M(h) itself is a sink.
        m.push_back(system_missing);
        for (int i = 0; i < h; ++i) {
            if (break_poll_coarse(&poll) && out_break) return out_break;
            const auto ui = static_cast<size_t>(i);
            const auto p = static_cast<size_t>(pi[ui]);
            if (m[ui] <= lambda[ui]) {
                m[p] = std::min(m[p], lambda[ui]);
                lambda[ui] = m[ui];
                pi[ui] = h;
            } else {
                m[p] = std::min(m[p], m[ui]);
            }
        }
        for (int i = 0; i < h; ++i) {
            const auto ui = static_cast<size_t>(i);
            if (lambda[static_cast<size_t>(pi[ui])] <= lambda[ui]) pi[ui] = h;
        }
    }
    return 0;
}

int slink_to_order(const std::vector<int> &pi, const std::vector<double> &lambda,
                   std::vector<int> *order, std::vector<double> *height) {
    const int n = static_cast<int>(pi.size());
    if (n == 0 || lambda.size() != pi.size()) return SLINK_RC_NO_OBJECTS;
    // Each group is a chain from head to tail; group[] names its head.
    std::vector<int> head(static_cast<size_t>(n)), tail(static_cast<size_t>(n)),
        next(static_cast<size_t>(n), -1), group(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) head[k] = tail[k] = group[k] = k;
    std::vector<int> by_level;
    for (int k = 0; k + 1 < n; ++k) by_level.push_back(k);
    std::stable_sort(by_level.begin(), by_level.end(), [&](int a, int b) {
        if (lambda[a] != lambda[b]) return lambda[a] < lambda[b];
        return a > b;
    });
    for (int k : by_level) {
        const int p = pi[static_cast<size_t>(k)];
        if (p <= k || p >= n) return SLINK_RC_BAD_POINTER;
        const int gk = group[k], gp = group[p];
        if (gk == gp) return SLINK_RC_BAD_CHAIN;
        next[tail[gk]] = head[gp];
        tail[gk] = tail[gp];
        for (int o = head[gp]; o >= 0; o = next[o]) group[o] = gk;
    }
    const int g = group[0];
    order->clear();
    height->clear();
    for (int o = head[g]; o >= 0; o = next[o]) {
        if (static_cast<int>(order->size()) >= n) return SLINK_RC_BAD_CHAIN;
        order->push_back(o);
        height->push_back(lambda[static_cast<size_t>(o)]);
    }
    if (static_cast<int>(order->size()) != n || order->back() != n - 1) return SLINK_RC_BAD_CHAIN;
    return 0;
}
