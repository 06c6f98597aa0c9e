#include "engine/stats/rmcoll.h"

#include <cmath>
#include <string>

#include "engine/expr/num_normal.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/options.h"
#include "engine/matrix/stored_results.h"
#include "engine/stats/est_sample.h"
#include "engine/stats/perfect_prediction.h"
#include "engine/syntax/parse_record.h"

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
    const bool forcedrop = opt_switch(&cmd_tok, rec, "forcedrop", 5, 0) == 1;
    const bool logit = opt_switch(&cmd_tok, rec, "logit", 5, 0) == 1;
    const bool probit = opt_switch(&cmd_tok, rec, "probit", 6, 0) == 1;
    if (int rc = opt_check_leftover(&cmd_tok, rec)) return rc;
    if (logit && probit) return error(198);
    const bool model = logit || probit;
    if (model && forcedrop) return error(198);
    if (model && rec->nvars < 2 && !cons) return error(102);

    EstSample s;
    if (int rc = est_sample_build(rec, model ? 1 : 0, cons, 0, &s)) return rc;
    double n0 = 0, n1 = 0;
    if (model) {
        for (double &y : s.y) y = y != 0 ? 1.0 : 0.0;
        if (int rc = perfect_prediction_rules(&s)) return rc;
        for (size_t i = 0; i < s.y.size(); ++i) (s.y[i] != 0 ? n1 : n0) += s.w.empty() ? 1.0 : s.w[i];
    }
    const int found = est_sample_collinear(&s, false);
    std::string list;
    if (model) list = s.depvar;
    const int p = s.has_cons ? s.k - 1 : s.k;
    for (int j = 0; j < p; ++j) {
        const bool omitted = s.omitted[static_cast<size_t>(j)] != 0;
        if (omitted && forcedrop) continue;
        if (!list.empty()) list += " ";
        list += (omitted ? "o." : "") + s.names[static_cast<size_t>(j)];
    }
    if (int rc = rresult_set_macro("varlist", list.c_str(), static_cast<int>(list.size()))) return error(rc);
    rresult_set_scalar("k_omitted", found, 0);
    if (model) {
        const double pr = n1 / (n0 + n1);
        rresult_set_scalar("b0", logit ? std::log(pr / (1 - pr)) : inv_normal_cdf(pr), 0);
        rresult_set_scalar("n0", n0, 0);
        rresult_set_scalar("n1", n1, 0);
    }
    return 0;
}
