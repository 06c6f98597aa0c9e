#include "engine/stats/cluster_measures.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/data/count_cmd.h"
#include "engine/data/ds_changes.h"
#include "engine/data/dsa_cells.h"
#include "engine/data/dsa_store.h"
#include "engine/data/storage_type.h"
#include "engine/expr/expr_eval.h"
#include "engine/interp/break_poll.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/options.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/scope_guard.h"
#include "engine/interp/tokenizer.h"
#include "engine/interp/var_lookup.h"
#include "engine/matrix/dissimilarity.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/condition_tests.h"
#include "engine/system/numeric_limits.h"

namespace {

constexpr int GENERATE_NAME_SIZE = 129;
constexpr int RC_UNKNOWN_MEASURE = 9388;

int fail(int rc, const char *message) {
    OutputStateGuard guard;
    out_class = OUT_ERROR;
    out_text(message);
    return rc;
}

// Gower's dissimilarity of each selected observation to the comparison
// values x: binary variables (0 or 1 wherever present among the selected
// observations) count mismatches, the others |x - y| over their range among
// the selected observations; the sum is over the variables present on both
// sides and divided by their number.
int gower(int target, const std::vector<int> &vars, const std::vector<double> &x, const std::vector<int> &rows) {
    const DsaStore *ds = dsa_current;
    const size_t p = vars.size();
    std::vector<char> binary(p, 1);
    std::vector<double> range(p, system_missing);
    for (size_t j = 0; j < p; ++j) {
        double lo = system_missing, hi = -system_missing;
        for (int i : rows) {
            const double y = dsa_get_num(ds, vars[j], i);
            if (num_is_missing(y)) continue;
            if (y != 0 && y != 1) binary[j] = 0;
            if (y < lo) lo = y;
            if (y > hi) hi = y;
        }
        if (!binary[j] && hi >= lo) range[j] = hi - lo;
    }
    int poll = 0;
    for (int i : rows) {
        double sum = 0;
        int present = 0;
        for (size_t j = 0; j < p; ++j) {
            if (break_poll(&poll) && out_break) return out_break;
            const double y = dsa_get_num(ds, vars[j], i);
            if (num_is_missing(x[j]) || num_is_missing(y)) continue;
            ++present;
            if (binary[j]) {
                if ((y == 0 && x[j] == 1) || (y != 0 && x[j] == 0)) sum += 1;
            } else if (range[j] != 0 && !num_is_missing(range[j])) {
                sum += std::fabs(x[j] - y) / range[j];
            }
        }
        dsa_set_num(dsa_current, target, i, present ? sum / present : system_missing);
    }
    return 0;
}

}  // namespace

int cluster_compute_measures(int target, int compare, int code, double power, bool propcompares, bool propvars) {
    ParseRecord *rec = &cmd_parse;
    std::vector<int> vars(rec->vl_vr, rec->vl_vr + rec->nvars);
    const int p = rec->nvars;
    std::vector<int> rows;
    int poll = 0;
    for (int i = rec->in_first; i <= rec->in_last && i <= cur_N; ++i) {
        if (break_poll(&poll) && out_break) return out_break;
        if (std_ifpgm_true(i)) rows.push_back(i);
    }
    if (int rc = cond_eval_take()) return expr_report_failure(rc);
    for (int i = 1; i <= cur_N; ++i) dsa_set_num(dsa_current, target, i, system_missing);
    if (code < DISSIM_KULCZYNSKI || code > DISSIM_GOWER) return RC_UNKNOWN_MEASURE;
    const DsaStore *ds = dsa_current;
    std::vector<double> x(static_cast<size_t>(p)), y(static_cast<size_t>(p));
    for (int j = 0; j < p; ++j) x[static_cast<size_t>(j)] = dsa_get_num(ds, vars[static_cast<size_t>(j)], compare);
    auto proportion = [](double v) { return num_is_missing(v) || (v >= 0 && v <= 1); };
    if (propcompares)
        for (double v : x)
            if (!proportion(v)) return fail(198, "comparison observation values must be between 0 and 1 inclusive\n");
    if (propvars)
        for (int i : rows) {
            if (break_poll(&poll) && out_break) return out_break;
            for (int v : vars)
                if (!proportion(dsa_get_num(ds, v, i))) return fail(198, "values must be between 0 and 1 inclusive\n");
        }
    if ((code == DISSIM_MINKOWSKI || code == DISSIM_MINKOWSKI_POWER) && power < 1)
        return fail(198, "L() argument must be >= 1\n");
    if (code == DISSIM_GOWER) return gower(target, vars, x, rows);
    for (int i : rows) {
        if (break_poll(&poll) && out_break) return out_break;
        for (int j = 0; j < p; ++j) y[static_cast<size_t>(j)] = dsa_get_num(ds, vars[static_cast<size_t>(j)], i);
        dsa_set_num(dsa_current, target, i, dissim_pair(x.data(), y.data(), p, code, power, propcompares, propvars));
    }
    return out_break;
}

int cluster_measures_form(ParseRecord *rec, int code, double power) {
    const int compare = opt_int(&cmd_tok, rec, "compare", 7, 0);
    if (compare == 0) return error(198);
    char gen[GENERATE_NAME_SIZE];
    gen[0] = 0;
    opt_words(&cmd_tok, rec, "generate", 3, gen, sizeof gen, 1);
    if (gen[0] == 0) return error(198);
    const bool propvars = opt_switch(&cmd_tok, rec, "propvars", 5, 0) != 0;
    const bool propcompares = opt_switch(&cmd_tok, rec, "propcompares", 5, 0) != 0;
    if (int rc = opt_check_leftover(&cmd_tok, rec)) return rc;
    if (compare < 1 || compare > cur_N) {
        char msg[96];
        std::snprintf(msg, sizeof msg, "compare() must be an observation number between 1 and %d\n", cur_N);
        return fail(198, msg);
    }
    if (int rc = var_add(gen, ST_DOUBLE)) return rc;
    const int target = cur_K;
    if (int rc = cluster_compute_measures(target, compare, code, power, propcompares, propvars)) return rc;
    scratch_var_floor = target;
    ds_changed_bump();
    return out_break;
}
