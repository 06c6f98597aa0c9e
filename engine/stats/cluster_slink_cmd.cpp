// The cluster command's single-linkage path (see cluster_slink.h).
#include <cmath>
#include <string>
#include <vector>

#include "engine/data/count_cmd.h"
#include "engine/data/ds_changes.h"
#include "engine/data/dsa_cells.h"
#include "engine/data/dsa_store.h"
#include "engine/data/storage_type.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/options.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/tokenizer.h"
#include "engine/interp/var_lookup.h"
#include "engine/matrix/dissimilarity.h"
#include "engine/stats/cluster_slink.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/condition_tests.h"
#include "engine/system/numeric_limits.h"

namespace {

constexpr int SLINK_NAME_SIZE = 129;
constexpr int RC_BAD_MEASURE = 9391;

// Gower needs each variable's kind and range over all objects, so its
// distances are formed here rather than pair by pair in the shared kernel.
struct Gower {
    std::vector<bool> binary;
    std::vector<double> range;

    void prepare(const DissimData &d) {
        binary.assign(static_cast<size_t>(d.m), true);
        range.assign(static_cast<size_t>(d.m), 0);
        for (int k = 0; k < d.m; ++k) {
            double lo = system_missing, hi = -system_missing;
            for (int i = 0; i < d.n; ++i) {
                const double v = d.x(i, k);
                if (v >= system_missing) continue;
                if (v != 0 && v != 1) binary[static_cast<size_t>(k)] = false;
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
            range[static_cast<size_t>(k)] = hi > lo ? hi - lo : 0;
        }
    }
    // Missing values add nothing; the sum is still divided by every variable.
    double dist(const DissimData &d, int i, int h) const {
        double s = 0;
        for (int k = 0; k < d.m; ++k) {
            const double a = d.x(i, k), b = d.x(h, k);
            if (a >= system_missing || b >= system_missing) continue;
            if (binary[static_cast<size_t>(k)])
                s += (b != 0 && a == 0) || (b == 0 && a == 1) ? 1 : 0;
            else if (range[static_cast<size_t>(k)] > 0)
                s += std::fabs(a - b) / range[static_cast<size_t>(k)];
        }
        return d.m > 0 ? s / d.m : 0;
    }
};

// One pair through the shared measures, as a dissimilarity (similarities
// as one minus).
int pair_dist(const DissimData &d, int i, int h, int measure, double param, double *out) {
    DissimData pair;
    pair.n = 2;
    pair.m = d.m;
    pair.v.assign(d.v.begin() + static_cast<long>(i) * d.m, d.v.begin() + static_cast<long>(i + 1) * d.m);
    pair.v.insert(pair.v.end(), d.v.begin() + static_cast<long>(h) * d.m,
                  d.v.begin() + static_cast<long>(h + 1) * d.m);
    std::vector<double> full;
    if (int rc = dissim_compute(&full, pair, measure, param, true, false, DissimConversion::oneminus))
        return rc;
    *out = full[1];
    return 0;
}

}  // namespace

int slink_cluster(int measure, double param) {
    if (int rc = obs_limit_check("cluster singlelinkage")) return rc;
    ParseRecord *rec = &cmd_parse;
    struct Out {
        const char *option;
        int type;
        char name[SLINK_NAME_SIZE];
    } out[] = {{"idvar", ST_LONG, {}},
               {"ordvar", ST_LONG, {}},
               {"hgtvar", ST_DOUBLE, {}},
               {"pivar", ST_LONG, {}},
               {"lamvar", ST_DOUBLE, {}}};
    for (Out &o : out) {
        const int len = static_cast<int>(std::string(o.option).size());
        opt_words(&cmd_tok, rec, o.option, len, o.name, SLINK_NAME_SIZE, 1);
        if (o.name[0] == '\0') return err_line((std::string(o.option) + "() option required").c_str(), 198);
    }
    if (int rc = opt_check_leftover(&cmd_tok, rec)) return rc;
    if (measure < DISSIM_KULCZYNSKI || measure > DISSIM_GOWER) return RC_BAD_MEASURE;

    std::vector<int> obs;
    const int last = rec->in_last < cur_N ? rec->in_last : cur_N;
    for (int i = rec->in_first; i <= last; ++i)
        if (!rec->has_if || ifpgm_true(rec, i)) obs.push_back(i);
    if (int rc = cond_eval_take()) return error(rc);
    const int n = static_cast<int>(obs.size());

    int var[5] = {};
    for (int k = 0; k < 5; ++k) {
        if (int rc = var_add(out[k].name, out[k].type)) return rc;
        var[k] = cur_K;
        for (int i = 1; i <= cur_N; ++i) dsa_set_num(dsa_current, cur_K, i, system_missing);
    }
    if (n == 0) return SLINK_RC_NO_OBJECTS;

    DissimData data;
    data.n = n;
    data.m = rec->nvars;
    data.v.resize(static_cast<size_t>(n) * data.m);
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < data.m; ++k)
            data.v[static_cast<size_t>(i) * data.m + k] = dsa_get_num(dsa_current, rec->vl_vr[k], obs[i]);
    Gower gower;
    if (measure == DISSIM_GOWER) gower.prepare(data);
    const SlinkRowFn row = [&](int h, std::vector<double> *r) {
        for (int i = 0; i < h; ++i) {
            if (measure == DISSIM_GOWER) {
                (*r)[i] = gower.dist(data, i, h);
                continue;
            }
            if (int rc = pair_dist(data, i, h, measure, param, &(*r)[i])) return rc;
        }
        return 0;
    };
    std::vector<int> pi, order;
    std::vector<double> lambda, height;
    if (int rc = slink_pointer(n, row, &pi, &lambda)) return rc;
    if (int rc = slink_to_order(pi, lambda, &order, &height)) return rc;

    const bool similarity = measure <= DISSIM_ANGLE;
    auto reported = [&](double v) { return similarity && v < system_missing ? 1 - v : v; };
    for (int k = 0; k < n; ++k) {
        const int o = obs[static_cast<size_t>(k)];
        dsa_set_num(dsa_current, var[0], o, k + 1);
        dsa_set_num(dsa_current, var[1], o, order[static_cast<size_t>(k)] + 1);
        dsa_set_num(dsa_current, var[2], o, reported(height[static_cast<size_t>(k)]));
        dsa_set_num(dsa_current, var[3], o, pi[static_cast<size_t>(k)] + 1);
        dsa_set_num(dsa_current, var[4], o, reported(lambda[static_cast<size_t>(k)]));
    }
    // Kept only now: on any failure above the new variables go with the
    // command's scratch.
    scratch_var_floor = var[4];
    ds_vars_noted(var[4]);
    ds_var_changed(var[4]);
    ds_changed_bump();
    return out_break;
}
