#include "engine/stats/rmcoll.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/expr/num_normal.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/options.h"
#include "engine/matrix/stored_results.h"
#include "engine/stats/est_sample.h"
#include "engine/stats/perfect_prediction.h"
#include "engine/stats/rmcoll_outcomes.h"
#include "engine/matrix/matrix_store.h"
#include "engine/matrix/matrix_stripes.h"
#include "engine/data/dsa_cells.h"
#include "engine/data/dsa_store.h"
#include "engine/data/storage_type.h"
#include "engine/system/numeric_limits.h"
#include "engine/syntax/parse_record.h"

namespace {

constexpr int NAME_TEXT_SIZE = 130;

// r(mns): the sample means of the kept columns (1 for the constant).
int post_means(const EstSample &s) {
    const size_t k = static_cast<size_t>(s.k);
    std::vector<double> m(k, 0.0);
    double W = 0;
    for (size_t i = 0; i < s.obs.size(); ++i) {
        const double w = s.w.empty() ? 1.0 : s.w[i];
        W += w;
        for (size_t j = 0; j < k; ++j) m[j] += w * s.x[i * k + j];
    }
    for (double &v : m) v = W > 0 ? v / W : system_missing;
    Stripe rows(1), cols(k);
    rows[0].name = "r1";
    for (size_t j = 0; j < k; ++j) cols[j].name = s.names[j];
    const int saved = matrix_namespace;
    matrix_namespace = MATNS_R;
    const bool ok = k > 0 && matrix_put_dense("mns", m.data(), 1, static_cast<int>(k)) != nullptr &&
                    stripe_put("mns", matrix_rowstripe_type(MATNS_R), rows) == 0 &&
                    stripe_put("mns", matrix_colstripe_type(MATNS_R), cols) == 0;
    matrix_namespace = saved;
    return ok || k == 0 ? 0 : error(950);
}

}  // namespace

int rmcoll_cmd(int) {
    rresult_reset();
    ParseRecord *rec = &cmd_parse;
    parse_record_reset_specs(rec);
    rec->varlist_spec = CLAUSE_REQUIRED;
    rec->tsop_spec = CLAUSE_OPTIONAL;
    rec->if_spec = CLAUSE_OPTIONAL;
    rec->in_spec = CLAUSE_OPTIONAL;
    rec->weight_spec = CLAUSE_OPTIONAL;
    rec->weight_mask = WEIGHT_AW | WEIGHT_FW | WEIGHT_PW | WEIGHT_IW;
    rec->options_spec = CLAUSE_OPTIONAL;
    rec->using_spec = CLAUSE_NOT_ALLOWED;
    rec->exp_spec = CLAUSE_NOT_ALLOWED;
    if (int rc = parse_std_syntax(&cmd_tok, rec)) return rc;
    const bool cons = opt_switch(&cmd_tok, rec, "constant", 3, 1) == 1;
    const bool keep_collinear = opt_switch(&cmd_tok, rec, "collinear", 3, 0) == 1;
    const bool logit = opt_switch(&cmd_tok, rec, "logit", 5, 0) == 1;
    const bool probit = opt_switch(&cmd_tok, rec, "probit", 6, 0) == 1;
    const bool ologit = opt_switch(&cmd_tok, rec, "ologit", 6, 0) == 1;
    const bool oprobit = opt_switch(&cmd_tok, rec, "oprobit", 7, 0) == 1;
    const bool mlogit = opt_switch(&cmd_tok, rec, "mlogit", 6, 0) == 1;
    double base = system_missing;
    opt_numbers(&cmd_tok, rec, "baseoutcome", 1, &base, 1, true);
    const bool asis = opt_switch(&cmd_tok, rec, "asis", 4, 0) == 1;
    const bool forcedrop = opt_switch(&cmd_tok, rec, "forcedrop", 5, 0) == 1;
    int32_t touse = 0;
    opt_varlist(&cmd_tok, rec, "touse", 5, &touse, 1);
    if (int rc = opt_check_leftover(&cmd_tok, rec)) return rc;
    if (logit + probit + ologit + oprobit + mlogit > 1) return error(198);
    if (touse > 0 && cur_tables.typ[touse - 1] != ST_BYTE) {
        char line[NAME_TEXT_SIZE + 16];
        std::snprintf(line, sizeof line, "%s not byte", dsa_var_name(dsa_current, touse));
        return err_line(line, 198);
    }
    const bool binary = logit || probit;
    const bool model = binary || ologit || oprobit || mlogit;
    if (model && forcedrop) return error(198);
    if (model && rec->nvars < 2 && !cons) return error(102);

    EstSample s;
    if (int rc = est_sample_build(rec, model ? 1 : 0, cons, 0, &s)) return rc;
    double n0 = 0, n1 = 0;
    std::vector<PerfectRule> rules;
    if (binary) {
        for (double &y : s.y) y = y != 0 ? 1.0 : 0.0;
        if (!asis)
            if (int rc = perfect_prediction_rules(&s, &rules)) return rc;
        for (size_t i = 0; i < s.y.size(); ++i) (s.y[i] != 0 ? n1 : n0) += s.w.empty() ? 1.0 : s.w[i];
    }
    const int found = keep_collinear ? 0 : est_sample_collinear(&s, false);
    std::string list;
    if (model) list = s.depvar;
    const int p = s.has_cons ? s.k - 1 : s.k;
    for (int j = 0; j < p; ++j) {
        const bool omitted = s.omitted[static_cast<size_t>(j)] != 0;
        if (omitted && forcedrop) continue;
        if (!list.empty()) list += " ";
        list += (omitted ? "o." : "") + s.names[static_cast<size_t>(j)];
        if (omitted && binary) {
            PerfectRule r;
            r.name = s.names[static_cast<size_t>(j)];
            r.type = PERFECT_RULE_COLLINEAR;
            rules.push_back(r);
        }
    }
    if (int rc = rresult_set_macro("varlist", list.c_str(), static_cast<int>(list.size()))) return error(rc);
    rresult_set_scalar("k_omitted", found, 0);
    if (binary) {
        const double pr = n1 / (n0 + n1);
        rresult_set_scalar("b0", logit ? std::log(pr / (1 - pr)) : inv_normal_cdf(pr), 0);
        rresult_set_scalar("n0", n0, 0);
        rresult_set_scalar("n1", n1, 0);
        if (int rc = perfect_rules_post(rules, false)) return rc;
        est_sample_drop_marked(&s);
        if (int rc = post_means(s)) return rc;
    }
    if (ologit || oprobit)
        if (int rc = rmcoll_ologit_table(s, oprobit)) return rc;
    if (mlogit)
        if (int rc = rmcoll_mlogit_table(s, base, s.has_cons, s.k - found)) return rc;
    if (touse > 0) {
        // The calling program's marker loses the observations that left.
        std::vector<uint8_t> in(static_cast<size_t>(cur_N) + 1, 0);
        for (int32_t o : s.obs) in[static_cast<size_t>(o)] = 1;
        const int last = rec->in_last < cur_N ? rec->in_last : cur_N;
        for (int i = rec->in_first; i <= last; ++i)
            if (!in[static_cast<size_t>(i)]) dsa_set_num(dsa_current, touse, i, 0.0);
    }
    return 0;
}
