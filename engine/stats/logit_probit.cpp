#include "engine/stats/logit_probit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/expr/num_normal.h"
#include "engine/interp/break_poll.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/options.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/tokenizer.h"
#include "engine/matrix/estimation_header.h"
#include "engine/matrix/matrix_store.h"
#include "engine/matrix/matrix_stripes.h"
#include "engine/matrix/stored_results.h"
#include "engine/output/int_text.h"
#include "engine/matrix/coef_table.h"
#include "engine/stats/est_sample.h"
#include "engine/stats/ml_maximize.h"
#include "engine/stats/perfect_prediction.h"
#include "engine/stats/robust_variance.h"
#include "engine/stats/score_vars.h"
#include "engine/stats/wald_test.h"
#include "engine/syntax/parse_record.h"
#include "engine/syntax/tsop.h"
#include "engine/system/numeric_limits.h"
#include "engine/system/settings.h"

namespace {

constexpr double LOGIT_BOUND = 18;
constexpr double PROBIT_BOUND = 6;
constexpr int NAME_TEXT_SIZE = 130;

struct Binary {
    const EstSample *s = nullptr;
    bool logit = true;
    double bound = LOGIT_BOUND;
    double n_cdf = 0, n_cds = 0;     // completely determined, weighted under fweights
    int cd_rows_f = 0, cd_rows_s = 0;
};

// The linear predictor of row i, or false when the row is completely
// determined (then counted). A disagreeing row beyond the bound is pulled
// back to it.
bool binary_xb(Binary *m, const double *b, size_t i, double *xb_out) {
    const EstSample &s = *m->s;
    const size_t k = static_cast<size_t>(s.k);
    const double *xi = &s.x[i * k];
    double xb = s.offset.empty() ? 0.0 : s.offset[i];
    for (size_t j = 0; j < k; ++j) xb += xi[j] * b[j];
    if (std::fabs(xb) > m->bound) {
        const bool t = xb >= 0;
        const bool y = s.y[i] != 0;
        if (t == y) {
            const double w = s.w.empty() ? 1.0 : s.w[i];
            if (y) m->n_cds += w, ++m->cd_rows_s;
            else m->n_cdf += w, ++m->cd_rows_f;
            return false;
        }
        xb = xb > 0 ? m->bound : -m->bound;
    }
    *xb_out = xb;
    return true;
}

// The log-likelihood term, the first derivative and minus the second
// derivative with respect to xb.
void binary_terms(bool logit, bool y, double xb, double *ll, double *r, double *s) {
    if (logit) {
        const double P = 1 / (1 + std::exp(-xb));
        *ll = y ? -std::log1p(std::exp(-xb)) : -std::log1p(std::exp(xb));
        *r = (y ? 1.0 : 0.0) - P;
        *s = P * (1 - P);
    } else {
        const double q = y ? xb : -xb;
        const double Phi = normal_cdf(q);
        *ll = std::log(Phi);
        double lambda = normal_density(xb) / Phi;
        if (!y) lambda = -lambda;
        *r = lambda;
        *s = lambda * (xb + lambda);
    }
}

int binary_eval(MaximizeOpts *o, const double *b, double *f, double *g, double *H, int mode) {
    Binary *m = static_cast<Binary *>(o->model);
    const EstSample &s = *m->s;
    const size_t k = static_cast<size_t>(s.k);
    m->n_cdf = m->n_cds = 0;
    m->cd_rows_f = m->cd_rows_s = 0;
    double ll = 0, llc = 0;
    if (mode) {
        std::fill(g, g + k, 0.0);
        std::fill(H, H + k * k, 0.0);
    }
    int counter = 0;
    const size_t n = s.obs.size();
    for (size_t i = 0; i < n; ++i) {
        if (break_poll(&counter) && out_break) return out_break;
        double xb;
        if (!binary_xb(m, b, i, &xb)) continue;
        const double w = s.w.empty() ? 1.0 : s.w[i];
        double t, r, sd;
        binary_terms(m->logit, s.y[i] != 0, xb, &t, &r, &sd);
        // Compensated: the log likelihood decides convergence.
        const double add = w * t - llc;
        const double nl = ll + add;
        llc = (nl - ll) - add;
        ll = nl;
        if (!mode) continue;
        const double *xi = &s.x[i * k];
        const double wr = w * r, ws = w * sd;
        for (size_t j = 0; j < k; ++j) {
            g[j] -= wr * xi[j];
            const double a = ws * xi[j];
            double *row = H + j * k;
            for (size_t l = j; l < k; ++l) row[l] += a * xi[l];
        }
    }
    if (mode)
        for (size_t j = 0; j < k; ++j)
            for (size_t l = 0; l < j; ++l) H[j * k + l] = H[l * k + j];
    *f = std::isfinite(ll) ? -ll : system_missing;
    return 0;
}

// Scores w*dll/dxb of each row, 0 for completely determined rows.
void binary_scores(Binary *m, const double *b, std::vector<double> *u) {
    const EstSample &s = *m->s;
    u->assign(s.obs.size(), 0.0);
    for (size_t i = 0; i < s.obs.size(); ++i) {
        double xb;
        if (!binary_xb(m, b, i, &xb)) continue;
        double t, r, sd;
        binary_terms(m->logit, s.y[i] != 0, xb, &t, &r, &sd);
        (*u)[i] = r * (s.w.empty() ? 1.0 : s.w[i]);
    }
}

void determined_note(double nf, double ns) {
    if (nf + ns == 0) return;
    char a[40], c[40];
    int_text_commas(a, 0, static_cast<int>(nf));
    int_text_commas(c, 0, static_cast<int>(ns));
    std::string t = std::string("Note: ") + a + " failure" + (nf == 1 ? "" : "s") + " and " + c + " success" +
                    (ns == 1 ? "" : "es") + " completely determined.";
    out_class = OUT_TEXT;
    out_text(t.c_str());
    out_newline();
}

// replay: the notes of the perfect-prediction rules come first, as in the
// fit.
int display(bool logit, bool odds, bool coef, const CoefTableOpts *disp, bool replay = false) {
    if (est_kind != (logit ? EST_KIND_LOGIT : EST_KIND_PROBIT)) return error(301);
    if (replay) {
        std::vector<PerfectRule> rules;
        perfect_rules_read(&rules);
        for (const PerfectRule &r : rules)
            if (r.type != PERFECT_RULE_COLLINEAR) perfect_rule_note(r);
    }
    if (!coef) return 0;
    esthdr_show_posted(logit ? "Logistic regression" : "Probit regression");
    vce_cluster_note();
    const int saved = matrix_namespace;
    matrix_namespace = MATNS_ESTIMATION;
    const int rc = coeftab_show(odds, true, odds ? "Odds Ratio" : "Coef.", nullptr, disp);
    matrix_namespace = saved;
    if (rc) return rc;
    determined_note(eresult_get_scalar("N_cdf"), eresult_get_scalar("N_cds"));
    return 0;
}

int post(const EstSample &s, const MaximizeOpts &o, const Binary &m, const std::vector<double> &b,
         const std::vector<double> &V, ParseRecord *rec, bool robust, const char *clname, int offset_var,
         bool offset_zero_mean, const std::vector<std::string> &layout) {
    const bool logit = m.logit;
    const char *cmd = logit ? "logit" : "probit";
    const int kind = logit ? EST_KIND_LOGIT : EST_KIND_PROBIT;
    if (layout.empty()) {
        if (int rc = est_post(s, b, V, cmd, kind, rec)) return rc;
    } else {
        // Base and omitted columns of a factor-variable list are posted as zeros.
        EstSample shown = s;
        shown.names = layout;
        shown.k = static_cast<int>(layout.size());
        std::vector<double> bo, Vo;
        est_expand_to(layout, s, b, V, &bo, &Vo);
        if (int rc = est_post(shown, bo, Vo, cmd, kind, rec)) return rc;
    }
    const bool lr = !robust && offset_zero_mean;
    const bool has_ll0 = s.has_cons && offset_zero_mean;
    double chi2 = system_missing, df_m = s.k - (s.has_cons ? 1 : 0);
    if (lr) {
        if (has_ll0 && o.maximum < system_missing) chi2 = 2 * (o.maximum - o.ll_0);
    } else {
        int rank = 0;
        wald_test_model(b.data(), V.data(), s.k, s.has_cons, &chi2, &rank);
        df_m = rank;
    }
    const bool fw = s.weight_kind == WEIGHT_FW && !s.w.empty();
    if (int rc = est_put_scalar("ll", o.maximum)) return rc;
    if (has_ll0)
        if (int rc = est_put_scalar("ll_0", o.ll_0)) return rc;
    if (int rc = est_put_scalar("df_m", df_m)) return rc;
    if (chi2 < system_missing || !lr)
        if (int rc = est_put_scalar("chi2", chi2)) return rc;
    if (has_ll0 && o.maximum < system_missing)
        if (int rc = est_put_scalar("r2_p", 1 - o.maximum / o.ll_0)) return rc;
    struct {
        const char *name;
        double v;
    } const tail[] = {{"N_cdf", fw ? std::trunc(m.n_cdf) : m.cd_rows_f},
                      {"N_cds", fw ? std::trunc(m.n_cds) : m.cd_rows_s},
                      {"ic", static_cast<double>(o.iterations)},
                      {"converged", o.state == ML_STATE_COEF || o.state == ML_STATE_LL ? 1.0 : 0.0},
                      {"rank", static_cast<double>(s.k)}};
    for (const auto &t : tail)
        if (int rc = est_put_scalar(t.name, t.v)) return rc;
    if (eresult_set_scalar("ml_state", o.state, STAMP_HIDDEN)) {
        est_clear_all();
        return error(950);
    }
    if (robust)
        if (int rc = robust_post(s, clname, "Robust")) return rc;
    if (offset_var > 0)
        if (int rc = est_put_macro("offset", tsop_var_name(nullptr, offset_var))) return rc;
    const char *macros[][2] = {{"chi2type", lr ? "LR" : "Wald"},
                               {"crittype", o.criterion},
                               {"title", logit ? "Logistic regression" : "Probit regression"},
                               {"predict", logit ? "logit_p" : "probit_p"},
                               {"estat_cmd", logit ? "logit_estat" : "probit_estat"},
                               {"properties", "b V"}};
    for (const auto &mc : macros)
        if (int rc = est_put_macro(mc[0], mc[1])) return rc;
    return 0;
}

}  // namespace

int logit_cmd(int mode) {
    const bool logit = mode == 1;
    rresult_reset();
    ParseRecord *rec = &cmd_parse;
    if (int rc = est_parse_byable(rec, WEIGHT_FW | WEIGHT_PW | WEIGHT_IW, true)) return rc;
    const bool coef = opt_switch(&cmd_tok, rec, "coef", 3, 1) == 1;
    const bool odds = logit && opt_switch(&cmd_tok, rec, "or", 2, 0) == 1;
    if (int rc = opt_level(&cmd_tok, rec, 1)) return rc;
    CoefTableOpts disp;
    if (int rc = coeftab_parse_display(rec, &disp)) return rc;
    if (!rec->has_varlist) {
        if (int rc = opt_check_leftover(&cmd_tok, rec)) return rc;
        return display(logit, odds, coef, &disp, true);
    }
    int32_t clvar = 0;
    opt_varlist(&cmd_tok, rec, "cluster", 2, &clvar, 1);
    const int robust_opt = opt_switch(&cmd_tok, rec, "robust", 1, 2);
    if (robust_opt == 0 && rec->has_weight && rec->weight_kind == WEIGHT_PW)
        return err_line("may not specify norobust with pweights", 403);
    bool robust = robust_opt == 1;
    int hc = 0;
    if (int rc = robust_vce_option(&cmd_tok, rec, false, &robust, &clvar, &hc)) return rc;
    const bool clustered = clvar > 0;
    // Sampling weights have no model-based variance.
    robust = robust || clustered || (rec->has_weight && rec->weight_kind == WEIGHT_PW);
    const bool cons = opt_switch(&cmd_tok, rec, "constant", 3, 1) == 1;
    if (rec->nvars < 2 && !cons) return error(102);
    MaximizeOpts o;
    if (int rc = maximize_opts_parse(&cmd_tok, rec, &o, 3)) return rc;
    const bool asis = opt_switch(&cmd_tok, rec, "asis", 4, 0) == 1;
    std::string score_name;
    if (int rc = score_var_option(&cmd_tok, rec, 2, &score_name)) return rc;
    // A score variable holds one fit: the next group would find it taken.
    if (by_state != 0 && !score_name.empty()) return err_line("option score may not be combined with by", 190);
    if (int rc = opt_check_leftover(&cmd_tok, rec)) return rc;
    if (robust && rec->has_weight && rec->weight_kind == WEIGHT_IW) return error(6106);

    EstSample s;
    if (int rc = est_sample_build(rec, 1, cons, clustered ? clvar : 0, &s, o.offset_var))
        return by_ignore_noobs_rc(rc);
    std::vector<std::string> layout;
    if (std::find(s.omitted.begin(), s.omitted.end(), 1) != s.omitted.end()) {
        layout = s.names;
        est_sample_drop_marked(&s);
    }
    double n_pos = 0, n_neg = 0;
    for (size_t i = 0; i < s.y.size(); ++i) {
        s.y[i] = s.y[i] != 0 ? 1.0 : 0.0;
        const double w = s.w.empty() ? 1.0 : s.w[i];
        (s.y[i] != 0 ? n_pos : n_neg) += w;
    }
    if (n_pos == 0 || n_neg == 0) return by_ignore_noobs_rc(outcome_does_not_vary());
    std::vector<PerfectRule> rules;
    if (!asis) {
        if (int rc = perfect_prediction_rules(&s, &rules)) return by_ignore_noobs_rc(rc);
        n_pos = n_neg = 0;
        for (size_t i = 0; i < s.y.size(); ++i) (s.y[i] != 0 ? n_pos : n_neg) += s.w.empty() ? 1.0 : s.w[i];
    }
    const std::vector<std::string> before = s.names;
    est_sample_collinear(&s, true);
    // The collinearity notes stand apart from the iteration log.
    if (o.log) out_newline();
    for (const std::string &nm : before)
        if (std::find(s.names.begin(), s.names.end(), nm) == s.names.end()) {
            PerfectRule r;
            r.name = nm;
            r.type = PERFECT_RULE_COLLINEAR;
            rules.push_back(r);
        }
    crit_name_pseudo(&o, robust);
    double mean_off = 0;
    if (!s.offset.empty()) {
        double t = 0;
        for (double v : s.offset) t += v;
        mean_off = t / static_cast<double>(s.offset.size());
    }
    const double p = n_pos / (n_pos + n_neg);
    o.k = s.k;
    std::vector<double> b(static_cast<size_t>(s.k), 0.0), g(static_cast<size_t>(s.k), 0.0);
    std::vector<double> H(static_cast<size_t>(s.k) * static_cast<size_t>(s.k), 0.0);
    if (s.has_cons) b[static_cast<size_t>(s.k - 1)] = (logit ? std::log(p / (1 - p)) : inv_normal_cdf(p)) - mean_off;
    o.ll_0 = s.has_cons && mean_off == 0 ? n_pos * std::log(p) + n_neg * std::log(1 - p) : system_missing;
    Binary m;
    m.s = &s;
    m.logit = logit;
    m.bound = logit ? LOGIT_BOUND : PROBIT_BOUND;
    o.model = &m;
    if (s.k > 0) {
        if (int rc = maximize_loglik(&o, binary_eval, b.data(), g.data(), H.data())) {
            est_clear_all();
            return rc == 430 ? error(430) : rc;
        }
    }
    // Counts of completely determined rows at the estimates.
    {
        double f = 0;
        binary_eval(&o, b.data(), &f, g.data(), nullptr, 0);
    }
    if (o.state == ML_STATE_NOT_CONCAVE)
        for (int j = 0; j < s.k; ++j) H[static_cast<size_t>(j) * static_cast<size_t>(s.k) + static_cast<size_t>(j)] = 0;
    std::vector<double> V = H;
    std::vector<double> u;
    if (robust || !score_name.empty()) binary_scores(&m, b.data(), &u);
    if (robust) {
        RobustSpec spec;
        robust_variance(s, u, H, &spec, &V);
    }
    char clname[NAME_TEXT_SIZE] = {};
    if (clustered) std::snprintf(clname, sizeof clname, "%s", tsop_var_name(nullptr, clvar));
    if (int rc = post(s, o, m, b, V, rec, robust, clname, o.offset_var, mean_off == 0, layout)) return rc;
    if (int rc = perfect_rules_post(rules)) return rc;
    if (!score_name.empty())
        if (int rc = score_var_store(score_name, s, u, true)) return rc;
    return display(logit, odds, coef, &disp);
}
