#include "engine/stats/ml_sums.h"

#include <cmath>
#include <string>
#include <vector>

#include "engine/data/dsa_cells.h"
#include "engine/data/dsa_store.h"
#include "engine/expr/expr_eval.h"
#include "engine/expr/expr_program.h"
#include "engine/interp/break_poll.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/macro_store.h"
#include "engine/interp/names.h"
#include "engine/interp/options.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/tokenizer.h"
#include "engine/matrix/matrix_store.h"
#include "engine/matrix/ml_accum.h"
#include "engine/matrix/scalars.h"
#include "engine/stats/ml_model.h"
#include "engine/stats/weighted_sums.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/condition_tests.h"
#include "engine/system/numeric_limits.h"

namespace {

constexpr int EQ_NUMBERS_MAX = 2;

bool missing(double v) { return num_is_missing_or_nan(v); }

// The result names at the head of the line, then the =exp, if and options.
int parse_head(int nnames, std::string *names) {
    for (int i = 0; i < nnames; ++i) {
        names[i] = tok_get(&cmd_tok, tok_delims);
        if (names[i].empty() || names[i] == "=") return error(198);
        if (int rc = name_check(names[i].c_str(), true)) return rc;
    }
    ParseRecord *rec = &cmd_parse;
    parse_record_reset_specs(rec);
    rec->varlist_spec = CLAUSE_NOT_ALLOWED;
    rec->exp_spec = CLAUSE_REQUIRED;
    rec->if_spec = CLAUSE_OPTIONAL;
    rec->in_spec = CLAUSE_NOT_ALLOWED;
    rec->weight_spec = CLAUSE_NOT_ALLOWED;
    rec->options_spec = CLAUSE_OPTIONAL;
    return parse_std_syntax(&cmd_tok, rec);
}

// Value of the =exp at obs.
double exp_at(int obs) { return expr_eval_double(&cmd_parse, cmd_parse.wepgm, obs); }

// ML_n, the equation numbers, ML_samp, ML_w and the sample: the checks the
// vector and matrix sums share, in their order.
int model_setup(const int *eqs, int neqs, int *samp, int *wvar, std::vector<int> *obs) {
    int neq = 0;
    if (int rc = ml_read_neq(&neq)) return rc;
    for (int i = 0; i < neqs; ++i)
        if (i == 0 || eqs[i] != eqs[0])
            if (int rc = ml_check_equation(eqs[i], neq)) return rc;
    *samp = ml_read_sample_var();
    if (*samp < 0) return -*samp;
    *wvar = ml_read_weight_var();
    if (*wvar < 0) return -*wvar;
    return ml_sample(*samp, cmd_parse.has_if ? &cmd_parse : nullptr, obs);
}

// The per-observation factor d w (missing when either is), d the =exp.
int factors(const std::vector<int> &obs, int wvar, std::vector<double> *f) {
    f->resize(obs.size());
    int poll = 0;
    for (size_t i = 0; i < obs.size(); ++i) {
        if (break_poll(&poll) && out_break) return out_break;
        const double v = exp_at(obs[i]);
        const double w = wvar > 0 ? dsa_get_num(dsa_current, wvar, obs[i]) : 1.0;
        (*f)[i] = missing(v) || missing(w) ? system_missing : v * w;
    }
    return 0;
}

}  // namespace

int mlsum_cmd(int) {
    std::string name;
    if (int rc = parse_head(1, &name)) return rc;
    ParseRecord *rec = &cmd_parse;
    const bool weighted = opt_switch(&cmd_tok, rec, "weight", 3, 1) != 0;
    if (int rc = opt_check_leftover(&cmd_tok, rec)) return rc;
    const int samp = ml_read_sample_var();
    if (samp < 0) return -samp;
    const int wvar = weighted ? ml_read_weight_var() : 0;
    if (wvar < 0) return -wvar;

    bool use_if = rec->has_if;
    // A weighted sum over part of the sample would not be a likelihood.
    if (weighted && use_if && macro_value("ML_wtyp") != nullptr) {
        for (int i = 1; i <= cur_N; ++i)
            if (dsa_get_num(dsa_current, samp, i) != 0 && !ifpgm_true(rec, i)) {
                err_line("mlsum must be over entire estimation sample when weights");
                return err_line("are specified", 499);
            }
        if (int rc = cond_eval_take()) return error(rc);
        use_if = false;
    }
    CompSum sum;
    for (int i = 1; i <= cur_N; ++i) {
        if (dsa_get_num(dsa_current, samp, i) == 0) continue;
        if (use_if && !ifpgm_true(rec, i)) continue;
        double v = exp_at(i);
        if (missing(v)) return scalar_set(name.c_str(), system_missing) ? error(950) : 0;
        if (wvar > 0) {
            const double w = dsa_get_num(dsa_current, wvar, i);
            if (missing(w)) return scalar_set(name.c_str(), system_missing) ? error(950) : 0;
            v *= w;
        }
        sum.add(v);
    }
    if (int rc = cond_eval_take()) return error(rc);
    double s = sum.value();
    if (!std::isfinite(s) || missing(s) || rec->wepgm->run_failed) s = system_missing;
    return scalar_set(name.c_str(), s) ? error(950) : 0;
}

int mlvecsum_cmd(int) {
    std::string names[2];
    if (int rc = parse_head(2, names)) return rc;
    ParseRecord *rec = &cmd_parse;
    const int e = opt_int(&cmd_tok, rec, "equation", 2, 1);
    const bool plain = opt_switch(&cmd_tok, rec, "oldbuildraw", 11, 0) != 0;
    if (int rc = opt_check_leftover(&cmd_tok, rec)) return rc;
    int samp = 0, wvar = 0;
    std::vector<int> obs;
    if (int rc = model_setup(&e, 1, &samp, &wvar, &obs)) return rc;
    MlEquation eq;
    if (int rc = ml_load_equation(e, obs, &eq)) return rc;
    std::vector<double> f;
    if (int rc = factors(obs, wvar, &f)) return rc;
    MlAccumRequest req;
    req.x = MlAccumList{&eq.toc, eq.has_cons};
    req.obs = &obs;
    req.factor = &f;
    req.compensated = eq.toc.has_fv && !plain;
    const int k = eq.k();
    std::vector<double> g(static_cast<size_t>(k), 0.0);
    if (int rc = ml_vecsum(&req, g.data())) return rc;
    if (req.missing_found) g[0] = system_missing;
    std::vector<std::string> cols;
    ml_equation_stripe(eq, &cols);
    if (ml_store_matrix(names[1].c_str(), g.data(), k, 1, k, false, {"r1"}, cols)) return error(950);
    if (req.missing_found && scalar_set(names[0].c_str(), system_missing)) return error(950);
    return 0;
}

int mlmatsum_cmd(int) {
    std::string names[2];
    if (int rc = parse_head(2, names)) return rc;
    ParseRecord *rec = &cmd_parse;
    double eqv[EQ_NUMBERS_MAX] = {1, 1};
    const int n = opt_numlist(&cmd_tok, rec, "equations", 2, eqv, EQ_NUMBERS_MAX, false);
    if (n == 1) eqv[1] = eqv[0];
    const bool plain = opt_switch(&cmd_tok, rec, "oldbuildraw", 11, 0) != 0;
    if (int rc = opt_check_leftover(&cmd_tok, rec)) return rc;
    const int eqs[EQ_NUMBERS_MAX] = {static_cast<int>(std::lround(eqv[0])), static_cast<int>(std::lround(eqv[1]))};
    int samp = 0, wvar = 0;
    std::vector<int> obs;
    if (int rc = model_setup(eqs, EQ_NUMBERS_MAX, &samp, &wvar, &obs)) return rc;
    const bool one = eqs[0] == eqs[1];
    MlEquation ea, eb;
    if (int rc = ml_load_equation(eqs[0], obs, &ea)) return rc;
    if (!one)
        if (int rc = ml_load_equation(eqs[1], obs, &eb)) return rc;
    std::vector<double> f;
    if (int rc = factors(obs, wvar, &f)) return rc;
    const MlEquation &zb = one ? ea : eb;
    const MlAccumList zl{&zb.toc, zb.has_cons};
    MlAccumRequest req;
    req.x = MlAccumList{&ea.toc, ea.has_cons};
    if (!one) req.z = &zl;
    req.obs = &obs;
    req.factor = &f;
    req.compensated = (ea.toc.has_fv || zb.toc.has_fv) && !plain;
    const int ka = ea.k(), kb = zb.k();
    std::vector<double> H(static_cast<size_t>(ka) * kb, 0.0);
    if (int rc = ml_matsum(&req, H.data(), kb)) return rc;
    if (req.missing_found) H[0] = system_missing;
    std::vector<std::string> rn, cn;
    ml_equation_stripe(ea, &rn);
    ml_equation_stripe(zb, &cn);
    if (ml_store_matrix(names[1].c_str(), H.data(), kb, ka, kb, one, rn, cn)) return error(950);
    if (req.missing_found && scalar_set(names[0].c_str(), system_missing)) return error(950);
    return 0;
}
