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

// Reads the equation column values of eq at obs into x; false at the first
// missing one.
bool read_columns(const MlEquation &eq, int obs, double *x) {
    const int k = eq.k();
    for (int j = 0; j < k; ++j) {
        x[j] = eq.value(j, obs);
        if (missing(x[j])) return false;
    }
    return true;
}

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
    // The accumulation here is the plain one for every list.
    opt_switch(&cmd_tok, rec, "oldbuildraw", 11, 0);
    if (int rc = opt_check_leftover(&cmd_tok, rec)) return rc;
    int samp = 0, wvar = 0;
    std::vector<int> obs;
    if (int rc = model_setup(&e, 1, &samp, &wvar, &obs)) return rc;
    MlEquation eq;
    if (int rc = ml_load_equation(e, obs, &eq)) return rc;
    const int k = eq.k();
    std::vector<double> g(static_cast<size_t>(k), 0.0), x(static_cast<size_t>(k));
    bool flagged = false;
    int poll = 0;
    for (int i : obs) {
        if (break_poll(&poll) && out_break) return out_break;
        const double v = exp_at(i);
        const double w = wvar > 0 ? dsa_get_num(dsa_current, wvar, i) : 1.0;
        if (!read_columns(eq, i, x.data()) || missing(v) || missing(w)) {
            flagged = true;
            continue;
        }
        const double vw = v * w;
        for (int j = 0; j < k; ++j) g[static_cast<size_t>(j)] += vw * x[static_cast<size_t>(j)];
    }
    if (flagged) g[0] = system_missing;
    std::vector<std::string> cols;
    ml_equation_stripe(eq, &cols);
    if (ml_store_matrix(names[1].c_str(), g.data(), k, 1, k, false, {"r1"}, cols)) return error(950);
    if (flagged && scalar_set(names[0].c_str(), system_missing)) return error(950);
    return 0;
}

int mlmatsum_cmd(int) {
    std::string names[2];
    if (int rc = parse_head(2, names)) return rc;
    ParseRecord *rec = &cmd_parse;
    double eqv[EQ_NUMBERS_MAX] = {1, 1};
    const int n = opt_numlist(&cmd_tok, rec, "equations", 2, eqv, EQ_NUMBERS_MAX, false);
    if (n == 1) eqv[1] = eqv[0];
    opt_switch(&cmd_tok, rec, "oldbuildraw", 11, 0);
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
    const MlEquation &zb = one ? ea : eb;
    const int ka = ea.k(), kb = zb.k();
    std::vector<double> H(static_cast<size_t>(ka) * kb, 0.0), x(static_cast<size_t>(ka)), z(static_cast<size_t>(kb));
    bool flagged = false;
    int poll = 0;
    for (int i : obs) {
        if (break_poll(&poll) && out_break) return out_break;
        const double v = exp_at(i);
        const double w = wvar > 0 ? dsa_get_num(dsa_current, wvar, i) : 1.0;
        const bool ok = read_columns(ea, i, x.data()) && (one || read_columns(zb, i, z.data()));
        if (!ok || missing(v) || missing(w)) {
            flagged = true;
            continue;
        }
        const double vw = v * w;
        const double *zz = one ? x.data() : z.data();
        for (int j = 0; j < ka; ++j) {
            const double a = vw * x[static_cast<size_t>(j)];
            const int last = one ? j : kb - 1;
            for (int l = 0; l <= last; ++l) H[static_cast<size_t>(j) * kb + l] += a * zz[l];
        }
    }
    if (one)
        for (int j = 0; j < ka; ++j)
            for (int l = 0; l < j; ++l) H[static_cast<size_t>(l) * kb + j] = H[static_cast<size_t>(j) * kb + l];
    if (flagged) H[0] = system_missing;
    std::vector<std::string> rn, cn;
    ml_equation_stripe(ea, &rn);
    ml_equation_stripe(zb, &cn);
    if (ml_store_matrix(names[1].c_str(), H.data(), kb, ka, kb, one, rn, cn)) return error(950);
    if (flagged && scalar_set(names[0].c_str(), system_missing)) return error(950);
    return 0;
}
