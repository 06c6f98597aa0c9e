#include "engine/matrix/vector_sums.h"
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include "engine/data/dsa_cells.h"
#include "engine/data/dsa_store.h"
#include "engine/data/storage_type.h"
#include "engine/interp/break_poll.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/names.h"
#include "engine/interp/options.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/scope_guard.h"
#include "engine/interp/tokenizer.h"
#include "engine/matrix/fv_termlist.h"
#include "engine/matrix/matrix_store.h"
#include "engine/matrix/matrix_stripes.h"
#include "engine/matrix/stored_results.h"
#include "engine/stats/weighted_sums.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/condition_tests.h"
#include "engine/system/numeric_limits.h"
#include "engine/system/settings.h"

namespace {

// The columns of the list, y first: plain variables, or the term list's
// columns when factor-variable notation was used.
struct Columns {
    FvToc *toc = nullptr;
    std::vector<int> vars;
    int count() const { return toc ? static_cast<int>(toc->columns.size()) : static_cast<int>(vars.size()); }
    double value(int j, int obs) const {
        return toc ? fv_column_value(*toc, j, obs, false) : dsa_get_num(dsa_current, vars[static_cast<size_t>(j)], obs);
    }
    std::string name(int j) const {
        return toc ? fv_column_name(*toc, j, false) : std::string(dsa_var_name(dsa_current, vars[static_cast<size_t>(j)]));
    }
};

}  // namespace

int matrix_vecaccum_cmd() {
    std::string name = tok_get(&cmd_tok, tok_delims);
    if (name.empty()) return error(198);
    if (int rc = name_check(name.c_str(), true)) return rc;
    if (std::strcmp(tok_get(&cmd_tok, tok_delims), "=") != 0) return error(198);
    ParseRecord *rec = &cmd_parse;
    parse_record_reset_specs(rec);
    rec->varlist_spec = CLAUSE_REQUIRED;
    rec->vl_existing = 1;
    rec->fv_spec = 1;
    rec->if_spec = CLAUSE_OPTIONAL;
    rec->in_spec = CLAUSE_OPTIONAL;
    rec->weight_spec = CLAUSE_OPTIONAL;
    rec->weight_mask = WEIGHT_AW | WEIGHT_FW | WEIGHT_PW | WEIGHT_IW;
    rec->options_spec = CLAUSE_OPTIONAL;
    auto release = on_scope_exit([&] { fv_cmd_toc_release(rec); });
    if (int rc = parse_std_syntax(&cmd_tok, rec)) return rc;
    const bool constant = opt_switch(&cmd_tok, rec, "constant", 1, 1) != 0;
    // The plain accumulation is the only one here; the switch is accepted.
    opt_switch(&cmd_tok, rec, "oldbuildraw", 11, 0);
    // anysumok: an empty sample gives zero sums instead of an error.
    const bool any_sum = opt_switch(&cmd_tok, rec, "anysumok", 8, 0) != 0;
    if (int rc = opt_check_leftover(&cmd_tok, rec)) return rc;

    Columns cols;
    if (rec->fv_active && rec->fv_terms) {
        cols.toc = rec->fv_terms;
        if (!cols.toc->terms.empty() && cols.toc->terms[0].kind != FV_TERM_SIMPLE) {
            const bool factor = cols.toc->terms[0].kind == FV_TERM_FACTOR;
            return err_line(factor ? "the first variable in varlist may not be a factor variable"
                                   : "the first variable in varlist may not be an interaction",
                            198);
        }
        if (int rc = fv_toc_tabulate(cols.toc, rec, true, true)) return rc;
        if (int rc = fv_toc_build_columns(cols.toc)) return rc;
    } else {
        cols.vars.assign(rec->vl_vr, rec->vl_vr + rec->nvars);
        for (int v : cols.vars)
            if (vartype_is_string(static_cast<StorageType>(cur_tables.typ[v - 1]))) return error(109);
    }
    const int k = cols.count();
    const int m = k - 1 + (constant ? 1 : 0);
    if (k - 1 > matsize) return error(908);
    if (m <= 0) return error(198);
    rresult_clear();

    // Sums of w*y*x_j, compensated; the constant's slot is last.
    std::vector<CompSum> sums(static_cast<size_t>(m));
    std::vector<double> x(static_cast<size_t>(k));
    CompSum sumw;
    long n = 0;
    int poll = 0;
    for (int i = rec->in_first; i <= rec->in_last && i <= cur_N; ++i) {
        if (break_poll(&poll) && out_break) return out_break;
        if (!std_ifpgm_true(i)) continue;
        if (cols.toc && !fv_obs_complete(*cols.toc, i)) continue;
        bool ok = true;
        for (int j = 0; j < k && ok; ++j) {
            x[static_cast<size_t>(j)] = cols.value(j, i);
            ok = !num_is_missing_or_nan(x[static_cast<size_t>(j)]);
        }
        if (!ok) continue;
        double w = 1;
        if (rec->has_weight) {
            const int rc = weight_value_check(rec, &w, i);
            if (rc < 0) continue;
            if (rc > 0) return rc;  // message already written
        }
        ++n;
        sumw.add(w);
        const double wy = w * x[0];
        for (int j = 1; j < k; ++j) sums[static_cast<size_t>(j - 1)].add(wy * x[static_cast<size_t>(j)]);
        if (constant) sums[static_cast<size_t>(m - 1)].add(wy);
    }
    if (int rc = cond_eval_take()) return error(rc);
    // error(2000) only prints its message: the code must reach the caller.
    if (n == 0 && !any_sum) {
        error(2000);
        return 2000;
    }

    const double W = sumw.value();
    std::vector<double> vec(static_cast<size_t>(m));
    for (int j = 0; j < m; ++j) vec[static_cast<size_t>(j)] = sums[static_cast<size_t>(j)].value();
    double N = static_cast<double>(n);
    if (rec->has_weight && rec->weight_kind == WEIGHT_AW) {
        if (W > 0)
            for (double &v : vec) v /= W / static_cast<double>(n);
    } else if (rec->has_weight) {
        N = W;
    }

    Stripe rows(1), names(static_cast<size_t>(m));
    rows[0].name = cols.name(0);
    for (int j = 1; j < k; ++j) names[static_cast<size_t>(j - 1)].name = cols.name(j);
    if (constant) names[static_cast<size_t>(m - 1)].name = "_cons";
    matrix_drop_name(name.c_str());
    matrix_namespace = MATNS_PLAIN;
    if (matrix_store(name.c_str(), MAT_DENSE, vec.data(), m, 0, 0, 0, m - 1) == nullptr) return 950;
    if (stripe_put(name.c_str(), 10, rows) || stripe_put(name.c_str(), 11, names)) {
        matrix_drop_name(name.c_str());
        return 950;
    }
    rresult_set_scalar("N", N, STAMP_VISIBLE);
    rresult_set_scalar("sum_w", rec->has_weight ? W : N, STAMP_VISIBLE);
    return out_break;
}
