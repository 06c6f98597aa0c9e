#include "engine/stats/cluster_hier.h"

#include <cstdint>
#include <new>
#include <string>

#include "engine/data/count_cmd.h"
#include "engine/data/ds_changes.h"
#include "engine/data/dsa_cells.h"
#include "engine/data/dsa_store.h"
#include "engine/data/storage_type.h"
#include "engine/interp/break_poll.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/options.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/tokenizer.h"
#include "engine/interp/var_lookup.h"
#include "engine/matrix/dissimilarity.h"
#include "engine/matrix/matrix_store.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/condition_tests.h"
#include "engine/system/numeric_limits.h"

namespace {

// Room for one variable name given as an option word.
constexpr int CLUSTER_NAME_SIZE = 129;
// Measures 1..16 are similarities, reported as such.
constexpr int LAST_SIMILARITY = DISSIM_ANGLE;
constexpr int LAST_MEASURE = DISSIM_GOWER;
constexpr int RC_BAD_MEASURE = 9385;
constexpr int RC_BAD_METHOD = 9400;

size_t tri(int i, int j) {
    return i > j ? static_cast<size_t>(i) * (i - 1) / 2 + j : static_cast<size_t>(j) * (j - 1) / 2 + i;
}

double lance_williams(int method, double dik, double djk, double dij, double ni, double nj, double nk) {
    const double n = ni + nj;
    switch (method) {
    case LINK_AVERAGE: return (ni * dik + nj * djk) / n;
    case LINK_COMPLETE: return dik > djk ? dik : djk;
    case LINK_SINGLE: return dik < djk ? dik : djk;
    case LINK_MEDIAN: return dik / 2 + djk / 2 - dij / 4;
    case LINK_WAVERAGE: return dik / 2 + djk / 2;
    case LINK_CENTROID: return (ni * dik + nj * djk) / n - ni * nj / (n * n) * dij;
    default: return ((nk + ni) * dik + (nk + nj) * djk - nk * dij) / (nk + ni + nj);
    }
}

}  // namespace

int cluster_agglomerate(int method, int n, std::vector<double> *lower, ClusterTree *tree) {
    if (method < LINK_AVERAGE || method > LINK_WARDS) return RC_BAD_METHOD;
    std::vector<double> &d = *lower;
    std::vector<int> size(static_cast<size_t>(n), 1);
    std::vector<int> &pos = tree->order;
    std::vector<double> &hgt = tree->height;
    std::vector<double> &pht = tree->step;
    pos.resize(static_cast<size_t>(n));
    for (int p = 0; p < n; ++p) pos[p] = p;
    hgt.assign(static_cast<size_t>(n), system_missing);
    pht.assign(static_cast<size_t>(n), system_missing);
    tree->reversal = false;
    double prev = -system_missing;
    int poll = 0;
    for (int s = 1; s < n; ++s) {
        int bi = -1, bj = -1;
        double best = system_missing;
        for (int i = 1; i < n; ++i) {
            if (size[i] == 0) continue;
            if (break_poll_coarse(&poll) && out_break) return out_break;
            for (int j = 0; j < i; ++j) {
                if (size[j] == 0) continue;
                const double v = d[tri(i, j)];
                if (v < best) {
                    best = v;
                    bi = i;
                    bj = j;
                }
            }
        }
        // Only dissimilarities at "." remain: the objects left stay apart.
        if (bi < 0) break;
        if (best < prev) tree->reversal = true;
        prev = best;
        const int ni = size[bi], nj = size[bj];
        int pi = 0, pj = 0;
        for (int p = 0; p < n; ++p) {
            if (pos[p] == bi) pi = p;
            if (pos[p] == bj) pj = p;
        }
        hgt[pi] = best;
        pht[pi] = s;
        // i's run goes right after j's (j < i, so j's run comes first).
        const int dest = pj + nj;
        if (pi != dest) {
            const std::vector<int> ro(pos.begin() + pi, pos.begin() + pi + ni);
            const std::vector<double> rh(hgt.begin() + pi, hgt.begin() + pi + ni);
            const std::vector<double> rs(pht.begin() + pi, pht.begin() + pi + ni);
            for (int p = pi - 1; p >= dest; --p) {
                pos[p + ni] = pos[p];
                hgt[p + ni] = hgt[p];
                pht[p + ni] = pht[p];
            }
            for (int q = 0; q < ni; ++q) {
                pos[dest + q] = ro[q];
                hgt[dest + q] = rh[q];
                pht[dest + q] = rs[q];
            }
        }
        const double dij = d[tri(bi, bj)];
        for (int k = 0; k < n; ++k) {
            if (k == bi || k == bj) continue;
            d[tri(bj, k)] = lance_williams(method, d[tri(bi, k)], d[tri(bj, k)], dij, ni, nj, size[k]);
        }
        size[bj] = ni + nj;
        size[bi] = 0;
    }
    for (int p = 0; p + 1 < n; ++p) {
        hgt[p] = hgt[p + 1];
        pht[p] = pht[p + 1];
    }
    if (n > 0) hgt[n - 1] = pht[n - 1] = system_missing;
    if (!tree->reversal) pht.assign(static_cast<size_t>(n), system_missing);
    return 0;
}

namespace {

struct OutputNames {
    const char *option;
    int minabbrev;
    char name[CLUSTER_NAME_SIZE];
};

// The dissimilarities of the n selected observations (obs) from the matrix.
int lower_from_matrix(const char *matrix_name, int n, std::vector<double> *lower) {
    MatrixView v;
    matrix_namespace = MATNS_PLAIN;
    if (int rc = matrix_find_checked(matrix_name, &v)) return rc;
    if (v.cols < 1 || v.cols != n || v.rows < v.cols) return error(503);
    for (int i = 1; i < n; ++i)
        for (int j = 0; j < i; ++j) {
            const double x = matrix_elem(&v, i, j);
            if (x >= system_missing) return error(504);
            (*lower)[tri(i, j)] = x;
        }
    return 0;
}

int lower_from_variables(int measure, double param, const std::vector<int> &obs, std::vector<double> *lower) {
    const ParseRecord *rec = &cmd_parse;
    DissimData data;
    data.n = static_cast<int>(obs.size());
    data.m = rec->nvars;
    data.v.resize(static_cast<size_t>(data.n) * data.m);
    for (int i = 0; i < data.n; ++i)
        for (int k = 0; k < data.m; ++k)
            data.v[static_cast<size_t>(i) * data.m + k] = dsa_get_num(dsa_current, rec->vl_vr[k], obs[i]);
    std::vector<double> full;
    if (int rc = dissim_compute(&full, data, measure, param, true, false, DissimConversion::oneminus)) return rc;
    for (int i = 1; i < data.n; ++i)
        for (int j = 0; j < i; ++j) (*lower)[tri(i, j)] = full[static_cast<size_t>(i) * data.n + j];
    return 0;
}

}  // namespace

int cluster_tree_kernel(int measure, double param, int method, const char *matrix_name) {
    if (int rc = obs_limit_check("cluster completelinkage, averagelinkage, ...")) return rc;
    ParseRecord *rec = &cmd_parse;
    OutputNames out[] = {{"idvar", 5, {}}, {"ordvar", 6, {}}, {"hgtvar", 6, {}}, {"phtvar", 6, {}}};
    for (OutputNames &o : out) {
        opt_words(&cmd_tok, rec, o.option, o.minabbrev, o.name, CLUSTER_NAME_SIZE, 1);
        if (o.name[0] == '\0') return err_line((std::string(o.option) + "() option required").c_str(), 198);
    }
    if (int rc = opt_check_leftover(&cmd_tok, rec)) return rc;
    if (measure < 0 || measure > LAST_MEASURE) return RC_BAD_MEASURE;
    if (method < LINK_AVERAGE || method > LINK_WARDS) return RC_BAD_METHOD;

    // The selected objects, in data order.
    std::vector<int> obs;
    const int last = rec->in_last < cur_N ? rec->in_last : cur_N;
    for (int i = rec->in_first; i <= last; ++i)
        if (!rec->has_if || ifpgm_true(rec, i)) obs.push_back(i);
    if (int rc = cond_eval_take()) return error(rc);
    const int n = static_cast<int>(obs.size());

    const int types[] = {ST_LONG, ST_LONG, ST_DOUBLE, ST_LONG};
    const int order_made[] = {0, 1, 3, 2};  // idvar, ordvar, phtvar, hgtvar
    int var[4] = {0, 0, 0, 0};
    for (int k : order_made) {
        if (int rc = var_add(out[k].name, types[k])) return rc;
        var[k] = cur_K;
        // The new variables outlast the command even when it fails later.
        scratch_var_floor = cur_K;
        for (int i = 1; i <= cur_N; ++i) dsa_set_num(dsa_current, cur_K, i, system_missing);
    }
    ds_vars_noted(var[2]);
    ds_var_changed(var[2]);

    if (n > CLUSTER_MAX_OBJECTS) {
        out_class = OUT_ERROR;
        out_text("insufficient memory for ClusterMatrix");
        out_newline();
        return 950;
    }
    std::vector<double> lower;
    try {
        lower.assign(n > 1 ? static_cast<size_t>(n) * (n - 1) / 2 : 0, 0.0);
    } catch (const std::bad_alloc &) {
        out_class = OUT_ERROR;
        out_text("insufficient memory for ClusterMatrix");
        out_newline();
        return 950;
    }
    const int rc = measure == 0 ? lower_from_matrix(matrix_name, n, &lower)
                                : lower_from_variables(measure, param, obs, &lower);
    if (rc) return rc;
    ClusterTree tree;
    if (int arc = cluster_agglomerate(method, n, &lower, &tree)) return arc;
    const bool similarity = measure >= 1 && measure <= LAST_SIMILARITY;
    for (int p = 0; p < n; ++p) {
        const int o = obs[p];
        double h = tree.height[p];
        if (similarity && h < system_missing) h = 1 - h;
        dsa_set_num(dsa_current, var[0], o, p + 1);
        dsa_set_num(dsa_current, var[1], o, tree.order[p] + 1);
        dsa_set_num(dsa_current, var[2], o, h);
        dsa_set_num(dsa_current, var[3], o, tree.step[p]);
    }
    return out_break;
}
