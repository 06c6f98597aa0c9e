#include "engine/stats/huber_cmd.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/data/dsa_cells.h"
#include "engine/data/dsa_store.h"
#include "engine/interp/break_poll.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/options.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/var_lookup.h"
#include "engine/matrix/coef_table.h"
#include "engine/matrix/matrix_store.h"
#include "engine/matrix/matrix_stripes.h"
#include "engine/matrix/stored_results.h"
#include "engine/stats/est_identity.h"
#include "engine/stats/est_sample.h"
#include "engine/stats/robust_kernel.h"
#include "engine/stats/weighted_sums.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/condition_tests.h"
#include "engine/system/numeric_limits.h"
#include "engine/system/settings.h"

namespace {

constexpr int EFORM_TEXT_MAX = 9;

bool missing(double v) { return num_is_missing_or_nan(v); }

int show(const char *eform, const char *group, const CoefTableOpts *disp) {
    if (out_quiet_level >= QUIET_QUIETLY) return 0;
    if (group[0]) {
        out_class = OUT_TEXT;
        out_text(("Grouping variable: " + std::string(group)).c_str());
        out_newline();
    }
    const int saved = matrix_namespace;
    matrix_namespace = MATNS_ESTIMATION;
    const int rc = coeftab_show(eform[0] != '\0', true, eform[0] ? eform : "Coef.", nullptr, disp);
    matrix_namespace = saved;
    return rc ? 1 : out_break;
}

// The regression's b, V and coefficient names; 950 without a stripe.
int read_results(std::vector<double> *b, std::vector<double> *V, std::vector<std::string> *names) {
    const int saved = matrix_namespace;
    matrix_namespace = MATNS_ESTIMATION;
    MatrixView bv, vv;
    Stripe st;
    const bool have = matrix_find("_b", &bv) && matrix_find("VCE", &vv) &&
                      stripe_get("colnames", STRIPE_COEF_KIND, &st) == 0;
    matrix_namespace = saved;
    if (!have) return 950;
    const int k = static_cast<int>(st.size());
    if (bv.cols != k || vv.rows != k || vv.cols != k) return 950;
    b->resize(static_cast<size_t>(k));
    V->resize(static_cast<size_t>(k) * static_cast<size_t>(k));
    matrix_view_to_dense(&bv, b->data());
    matrix_view_to_dense(&vv, V->data());
    for (const StripeElem &e : st) names->push_back(e.name);
    return 0;
}

}  // namespace

int huber_cmd(int) {
    rresult_reset();
    ParseRecord *rec = &cmd_parse;
    parse_record_reset_specs(rec);
    rec->varlist_spec = CLAUSE_OPTIONAL;
    rec->if_spec = CLAUSE_OPTIONAL;
    rec->in_spec = CLAUSE_OPTIONAL;
    rec->weight_spec = CLAUSE_OPTIONAL;
    rec->weight_mask = WEIGHT_AW | WEIGHT_FW | WEIGHT_PW | WEIGHT_IW;
    rec->options_spec = CLAUSE_OPTIONAL;
    if (int rc = parse_std_syntax(&cmd_tok, rec)) return rc;
    weight_assume_note(rec, WEIGHT_PW);
    opt_clear_marks(rec);
    char eform[EFORM_TEXT_MAX + 1] = {};
    opt_text(&cmd_tok, rec, "eform", 2, eform, sizeof eform);
    int32_t group_var = 0;
    opt_varlist(&cmd_tok, rec, "group", 1, &group_var, 1);
    char depname[NAME_SIZE] = {};
    if (rec->has_varlist) opt_text(&cmd_tok, rec, "depname", 3, depname, sizeof depname);
    if (int rc = opt_level(&cmd_tok, rec, 1)) return rc;
    CoefTableOpts disp;
    if (int rc = coeftab_parse_display(rec, &disp)) return rc;
    if (int rc = opt_check_leftover(&cmd_tok, rec)) return rc;

    if (est_names_have_ops || (est_kind != EST_KIND_REGRESS && est_kind != EST_KIND_HUBER)) return error(301);
    char group_name[NAME_SIZE] = {};
    if (group_var > 0) std::snprintf(group_name, sizeof group_name, "%s", dsa_var_name(dsa_current, group_var));
    if (!rec->has_varlist) {
        if (est_kind != EST_KIND_HUBER) return 950;
        return show(eform, group_name, &disp);
    }
    if (rec->nvars < 2) return error(102);
    if (rec->nvars > 2) return error(103);
    const int r_var = parse_var_index(rec, 0), b_var = parse_var_index(rec, 1);

    std::vector<double> b, V;
    std::vector<std::string> names;
    if (read_results(&b, &V, &names)) return 950;
    const int k = static_cast<int>(names.size());
    char depvar[NAME_SIZE] = {};
    eresult_get_macro("depvar", depvar, sizeof depvar);
    const int y_var = var_find(depvar);
    if (y_var <= 0) return error(301);
    const double n_obs = eresult_get_double_or("N", system_missing);
    // Per coefficient: -1 the constant, 0 omitted (zero variance), else its variable.
    std::vector<int> xvar(static_cast<size_t>(k));
    for (int i = 0; i < k; ++i) {
        const std::string &nm = names[static_cast<size_t>(i)];
        if (nm == "_cons") xvar[static_cast<size_t>(i)] = -1;
        else if (V[static_cast<size_t>(i) * k + i] == 0) xvar[static_cast<size_t>(i)] = 0;
        else xvar[static_cast<size_t>(i)] = var_find(nm.c_str()) > 0 ? var_find(nm.c_str()) : -1;
    }

    const int last = rec->in_last < cur_N ? rec->in_last : cur_N;
    const size_t span = last >= rec->in_first ? static_cast<size_t>(last - rec->in_first + 1) : 0;
    std::vector<double> xs(span * static_cast<size_t>(k), 0.0);
    std::vector<HuberObs> obs(span);
    int poll = 0;
    for (size_t t = 0; t < span; ++t) {
        if (break_poll(&poll) && out_break) return out_break;
        const int i = rec->in_first + static_cast<int>(t);
        HuberObs &o = obs[t];
        o.x = &xs[t * static_cast<size_t>(k)];
        o.g = group_var > 0 ? dsa_get_num(dsa_current, group_var, i) : static_cast<double>(i);
        o.r = dsa_get_num(dsa_current, r_var, i);
        o.b = dsa_get_num(dsa_current, b_var, i);
        o.w = 1;
        o.used = false;
        if (rec->has_weight) {
            const int rc = weight_value_check(rec, &o.w, i);
            if (rc > 0) return rc;
            if (rc < 0) continue;
        }
        const double y = dsa_get_num(dsa_current, y_var, i);
        if (missing(y) || missing(o.r) || missing(o.b) || !(o.w > 0) || missing(o.g)) continue;
        if (rec->has_if && !ifpgm_true(rec, i)) continue;
        bool complete = true;
        for (int j = 0; j < k && complete; ++j) {
            const int v = xvar[static_cast<size_t>(j)];
            const double x = v < 0 ? 1.0 : v == 0 ? 0.0 : dsa_get_num(dsa_current, v, i);
            complete = !missing(x);
            xs[t * static_cast<size_t>(k) + static_cast<size_t>(j)] = x;
        }
        o.used = complete;
    }
    if (int rc = cond_eval_take()) return error(rc);
    HuberSums sums;
    const bool fweight_alone = rec->has_weight && rec->weight_kind == WEIGHT_FW && group_var == 0;
    if (int rc = huber_accumulate(k, obs, fweight_alone, &sums)) return rc;
    const bool const_last = k > 0 && names.back() == "_cons";
    std::vector<double> Vr;
    if (int rc = huber_sandwich(sums, const_last, &Vr)) return rc;

    const int saved = matrix_namespace;
    matrix_namespace = MATNS_ESTIMATION;
    const bool ok = matrix_put_dense("VCE", Vr.data(), k, k) != nullptr &&
                    matrix_put_dense("mns", sums.means.data(), 1, k) != nullptr;
    matrix_namespace = saved;
    if (!ok) {
        est_clear_all();
        return error(950);
    }
    eresult_clear_values();
    const char *shown_dep = depname[0] ? depname : depvar;
    if (int rc = est_set_cmd_depvar_text("_huber", shown_dep)) return rc;
    if (int rc = est_put_scalar("N", n_obs)) return rc;
    if (int rc = est_put_scalar("df_r", n_obs - k)) return rc;
    if (int rc = est_put_macro("vcetype", "Robust")) return rc;
    est_kind = EST_KIND_HUBER;
    est_names_have_ops = 0;
    return show(eform, group_name, &disp);
}
