#include "engine/stats/clogit_lf.h"

#include <cstdio>
#include <string>
#include <vector>

#include "engine/data/dsa_cells.h"
#include "engine/data/dsa_store.h"
#include "engine/data/ds_changes.h"
#include "engine/data/storage_type.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/names.h"
#include "engine/interp/options.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/tokenizer.h"
#include "engine/interp/var_lookup.h"
#include "engine/matrix/matrix_store.h"
#include "engine/matrix/scalars.h"
#include "engine/stats/clogit_lik.h"
#include "engine/stats/est_sample.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/numeric_limits.h"

namespace {

constexpr int LF_NAME_SIZE = 129;

int put_matrix(const char *name, const std::vector<double> &v, int rows, int cols) {
    matrix_drop_all(name, MATNS_PLAIN);
    return matrix_put_dense(name, v.data(), rows, cols) != nullptr ? 0 : error(950);
}

}  // namespace

int clogit_lf_cmd(int) {
    ParseRecord *rec = &cmd_parse;
    parse_record_reset_specs(rec);
    rec->varlist_spec = CLAUSE_REQUIRED;
    rec->tsop_spec = CLAUSE_OPTIONAL;
    rec->if_spec = CLAUSE_OPTIONAL;
    rec->in_spec = CLAUSE_OPTIONAL;
    rec->weight_spec = CLAUSE_OPTIONAL;
    rec->weight_mask = WEIGHT_FW | WEIGHT_IW;
    rec->options_spec = CLAUSE_OPTIONAL;
    rec->using_spec = CLAUSE_NOT_ALLOWED;
    rec->exp_spec = CLAUSE_NOT_ALLOWED;
    rec->by_spec = CLAUSE_NOT_ALLOWED;
    if (int rc = parse_std_syntax(&cmd_tok, rec)) return rc;
    int32_t gvar = 0, ovar = 0;
    opt_varlist(&cmd_tok, rec, "group", 2, &gvar, 1);
    if (gvar <= 0) opt_varlist(&cmd_tok, rec, "strata", 2, &gvar, 1);
    if (gvar <= 0) return err_required("group");
    opt_varlist(&cmd_tok, rec, "offset", 3, &ovar, 1);
    char lnf[LF_NAME_SIZE] = {}, beta[LF_NAME_SIZE] = {}, grad[LF_NAME_SIZE] = {}, hname[LF_NAME_SIZE] = {},
         score[LF_NAME_SIZE] = {};
    opt_text(&cmd_tok, rec, "lnf", 3, lnf, sizeof lnf);
    const bool sorted = opt_switch(&cmd_tok, rec, "sorted", 4, 0) == 1;
    const bool covariates = rec->nvars > 1;
    int level = 0;
    if (covariates) {
        opt_text(&cmd_tok, rec, "beta", 4, beta, sizeof beta);
        if (!beta[0]) return err_invalid("beta()");
        opt_text(&cmd_tok, rec, "grad", 4, grad, sizeof grad);
        opt_text(&cmd_tok, rec, "score", 2, score, sizeof score);
        opt_text(&cmd_tok, rec, "h", 1, hname, sizeof hname);
        level = hname[0] ? 2 : grad[0] || score[0] ? 1 : 0;
    }
    if (int rc = opt_check_leftover(&cmd_tok, rec)) return rc;
    int score_var = 0;
    if (score[0]) {
        if (int rc = name_check(score, true)) return rc;
        if (var_find(score) > 0) {
            char line[LF_NAME_SIZE + 40];
            std::snprintf(line, sizeof line, "%s already defined", score);
            return err_line(line, 110);
        }
        if (int rc = var_add(score, ST_DOUBLE)) return rc;
        score_var = var_find(score);
        for (int i = 1; i <= cur_N; ++i) dsa_set_num(dsa_current, score_var, i, system_missing);
    }
    // Until the floor is raised over it at the end, the score variable is a
    // working variable, dropped if the command fails.
    EstSample s;
    if (int rc = est_sample_build(rec, 1, false, 0, &s, ovar)) return rc;
    const int k = s.k;
    const int saved_ns = matrix_namespace;
    matrix_namespace = MATNS_PLAIN;
    std::vector<double> b(static_cast<size_t>(k), 0.0);
    if (k > 0) {
        MatrixView bv;
        if (int rc = matrix_find_checked(beta, &bv)) return rc;
        if (bv.cols != k) return err_line("dimension of beta incorrect", 503);
        for (int j = 0; j < k; ++j) b[static_cast<size_t>(j)] = matrix_elem(&bv, 0, j);
    }
    if (lnf[0]) {
        if (int rc = name_check(lnf, true)) return rc;
        if (int rc = scalar_set(lnf, system_missing)) return rc;
    }
    if (level >= 1 && grad[0])
        if (int rc = name_check(grad, true)) return rc;
    if (level >= 2)
        if (int rc = name_check(hname, true)) return rc;
    weight_assume_note(rec, WEIGHT_FW);
    if (int rc = clogit_sample_groups(&s, gvar)) return rc;
    if (s.obs.size() < 2) {
        out_class = OUT_TEXT;
        out_text("insufficient observations");
        out_newline();
        return 2000;
    }
    ClogitData d;
    if (int rc = clogit_prepare(s, gvar, sorted, true, &d)) return rc;
    double ll = d.ll_free;
    std::vector<double> g(static_cast<size_t>(k), 0.0), H(static_cast<size_t>(k) * static_cast<size_t>(k), 0.0);
    std::vector<double> sc(score_var > 0 ? s.obs.size() : 0, system_missing);
    if (k > 0 || !s.offset.empty()) {
        if (int rc = clogit_loglik(s, d, b.data(), k > 0 ? level : 0, &ll, g.data(), H.data(),
                                   score_var > 0 ? sc.data() : nullptr))
            return rc;
    }
    if (lnf[0])
        if (int rc = scalar_set(lnf, ll)) return rc;
    if (level >= 1 && grad[0])
        if (int rc = put_matrix(grad, g, 1, k)) return rc;
    if (level >= 2)
        if (int rc = put_matrix(hname, H, k, k)) return rc;
    matrix_namespace = saved_ns;
    if (score_var > 0) {
        for (size_t i = 0; i < s.obs.size(); ++i) dsa_set_num(dsa_current, score_var, s.obs[i], sc[i]);
        if (scratch_var_floor < cur_K) scratch_var_floor = cur_K;
        ds_changed_bump();
    }
    return out_break ? 1 : 0;
}
