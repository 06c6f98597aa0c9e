#include "engine/stats/robust_cmd.h"

#include <cmath>
#include <string>
#include <vector>

#include "engine/data/dsa_store.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/names.h"
#include "engine/interp/options.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/var_lookup.h"
#include "engine/matrix/matrix_store.h"
#include "engine/matrix/matrix_stripes.h"
#include "engine/matrix/stored_results.h"
#include "engine/stats/robust_design.h"
#include "engine/syntax/parse_record.h"
#include "engine/syntax/tsop.h"
#include "engine/system/settings.h"

namespace {

constexpr int MATRIX_NAME_TEXT = 64;

// Legacy numbered results of the command.
constexpr int SLOT_N = 1, SLOT_N_STRATA = 2, SLOT_N_CLUST = 3, SLOT_SUM_W = 4, SLOT_N_SUB = 5, SLOT_SUM_WSUB = 6;

int one_var_option(const char *name, int min) {
    int32_t v = 0;
    opt_varlist(&cmd_tok, &cmd_parse, name, min, &v, 1);
    return v;
}

}  // namespace

int robust_cmd(int) {
    ParseRecord *rec = &cmd_parse;
    parse_record_reset_specs(rec);
    rec->varlist_spec = CLAUSE_REQUIRED;
    rec->vl_existing = 1;
    rec->if_spec = CLAUSE_OPTIONAL;
    rec->in_spec = CLAUSE_OPTIONAL;
    rec->weight_spec = CLAUSE_OPTIONAL;
    rec->weight_mask = WEIGHT_AW | WEIGHT_FW | WEIGHT_PW | WEIGHT_IW;
    rec->options_spec = CLAUSE_OPTIONAL;
    if (int rc = parse_std_syntax(&cmd_tok, rec)) return rc;
    if (rec->nvars > ROBUST_SCORES_MAX) return error(103);

    RobustDesign d;
    d.strata_var = one_var_option("strata", 3);
    d.psu_var = one_var_option("psu", 3);
    d.psu_named = d.psu_var != 0;
    if (!d.psu_var) d.psu_var = one_var_option("cluster", 2);
    d.fpc_var = one_var_option("fpc", 3);
    d.subpop_var = one_var_option("subpop", 3);
    d.minus = opt_int(&cmd_tok, rec, "minus", 5, 1);
    d.zero_weight = opt_switch(&cmd_tok, rec, "zeroweight", 4, 0) != 0;
    char vname[MATRIX_NAME_TEXT] = {}, srsname[MATRIX_NAME_TEXT] = {};
    opt_text(&cmd_tok, rec, "variance", 1, vname, sizeof vname);
    opt_text(&cmd_tok, rec, "vsrs", 4, srsname, sizeof srsname);
    if (srsname[0] && d.subpop_var) d.srs_subpop = opt_switch(&cmd_tok, rec, "srssubpop", 3, 0) != 0;
    d.fatal = opt_switch(&cmd_tok, rec, "fatal", 5, 1) != 0;
    if (int rc = opt_check_leftover(&cmd_tok, rec)) return rc;
    if (d.minus < 0) return err_line("minus() must be >= 0", 198);
    if (srsname[0])
        if (int rc = name_check(srsname, true)) return rc;
    d.want_srs = srsname[0] != '\0';
    weight_assume_note(rec, WEIGHT_PW);

    // D and its column names.
    const bool user_d = vname[0] != '\0';
    std::vector<double> D;
    Stripe cols, rows;
    if (user_d) {
        matrix_namespace = MATNS_PLAIN;
        MatrixView v;
        if (int rc = matrix_find_checked(vname, &v)) return rc;
        if (!matrix_view_is_symmetric(&v)) return error(505);
        d.k = v.rows;
        if (d.k > matsize) return error(908);
        if (stripe_get(vname, matrix_colstripe_type(MATNS_PLAIN), &cols) != 0) return error(9000);
        stripe_get(vname, matrix_rowstripe_type(MATNS_PLAIN), &rows);
        D.resize(static_cast<size_t>(d.k) * d.k);
        matrix_view_to_dense(&v, D.data());
    } else {
        if (est_kind != EST_POSTED && est_kind != EST_POSTED_EQ) return error(301);
        matrix_namespace = MATNS_ESTIMATION;
        MatrixView v;
        if (stripe_get("colnames", STRIPE_COEF_KIND, &cols) != 0 || !matrix_find("VCE", &v)) return error(9000);
        d.k = static_cast<int>(cols.size());
        if (d.k > matsize) return error(908);
        if (v.rows != d.k || v.cols != d.k) return error(9000);
        D.resize(static_cast<size_t>(d.k) * d.k);
        matrix_view_to_dense(&v, D.data());
        rows = cols;
    }
    if (static_cast<int>(cols.size()) != d.k) return error(9000);

    // Equations of the column names: one score each.
    const int neq = stripe_has_eqnames(cols) ? stripe_equation_count(cols) : 1;
    if (neq != rec->nvars) return err_line("number of scores must equal number of equations", 198);
    for (int e = 0; e < rec->nvars; ++e) d.score_vars.push_back(parse_var_index(rec, e));
    if (neq == 1) {
        d.eq_ranges.emplace_back(0, d.k - 1);
    } else {
        int first = 0;
        for (int j = 1; j <= d.k; ++j)
            if (j == d.k || cols[static_cast<size_t>(j)].eq != cols[static_cast<size_t>(j - 1)].eq) {
                d.eq_ranges.emplace_back(first, j - 1);
                first = j;
            }
    }
    d.columns.resize(static_cast<size_t>(d.k));
    bool uses_ts = false;
    for (int j = 0; j < d.k; ++j)
        if (int rc = stripe_column_resolve(cols[static_cast<size_t>(j)].name, &d.columns[static_cast<size_t>(j)], &uses_ts))
            return rc;
    if (uses_ts)
        if (int rc = ts_settings_load()) return rc;

    rresult_reset();
    if (int rc = rbst_mark_sample(&d, rec)) return rc;
    std::vector<double> V, Vsrs;
    if (int rc = rbst_compute(&d, D, &V, &Vsrs)) return rc;
    if (d.obs.empty()) {
        rresult_set_scalar_slot("N", 0, SLOT_N);
        return 0;
    }

    // The srs variance first: D changes only when everything else worked.
    if (d.want_srs) {
        matrix_namespace = MATNS_PLAIN;
        matrix_drop_name(srsname);
        if (matrix_store(srsname, MAT_SYMMETRIC, Vsrs.data(), d.k, 0, d.k - 1, 0, d.k - 1) == nullptr) return 950;
        if (stripe_put(srsname, matrix_rowstripe_type(MATNS_PLAIN), rows.empty() ? cols : rows) ||
            stripe_put(srsname, matrix_colstripe_type(MATNS_PLAIN), cols)) {
            matrix_drop_name(srsname);
            return 950;
        }
    }
    // Store: the user's D, or the posted variance.
    if (user_d) {
        matrix_namespace = MATNS_PLAIN;
        if (matrix_store(vname, MAT_SYMMETRIC, V.data(), d.k, 0, d.k - 1, 0, d.k - 1) == nullptr) return 950;
    } else {
        matrix_namespace = MATNS_ESTIMATION;
        if (matrix_store("VCE", MAT_SYMMETRIC, V.data(), d.k, 0, d.k - 1, 0, d.k - 1) == nullptr) return 950;
        if (eresult_put_macro("vcetype", "Robust", STAMP_VISIBLE)) return error(950);
        eresult_drop("clustvar");
        eresult_drop("N_clust");
        if (d.psu_var &&
            (eresult_put_macro("clustvar", dsa_var_name(dsa_current, d.psu_var), STAMP_VISIBLE) ||
             eresult_put_scalar("N_clust", std::trunc(d.n_clust), STAMP_VISIBLE)))
            return error(950);
    }
    const bool weighted = rec->has_weight != 0;
    const bool fw = weighted && rec->weight_kind == WEIGHT_FW;
    const double N = fw ? d.sum_w : static_cast<double>(d.obs.size());
    rresult_set_scalar_slot("N", N, SLOT_N);
    rresult_set_scalar_slot("N_strata", d.n_strata, SLOT_N_STRATA);
    rresult_set_scalar_slot("N_clust", d.n_clust, SLOT_N_CLUST);
    rresult_set_scalar_slot("sum_w", weighted ? d.sum_w : N, SLOT_SUM_W);
    if (d.subpop_var) {
        const double nsub = fw ? d.sum_wsub : d.n_sub;
        rresult_set_scalar_slot("N_sub", nsub, SLOT_N_SUB);
        rresult_set_scalar_slot("sum_wsub", weighted ? d.sum_wsub : nsub, SLOT_SUM_WSUB);
    }
    return 0;
}
