// The random-effects normal panel command (see the header).
//
// The in range is read once into arrays (responses, regressors, offset,
// panel bounds and weights); each evaluation forms the linear predictor from
// b and hands every panel to the model's kernel: the quadrature evaluators
// shared with _XTLLCalc for the binary, count and interval models, the
// closed form for regress. Those add the gradient of the log likelihood and
// minus its Hessian; the maximiser wants both for minus the log likelihood.
#include "engine/stats/re_xtrenorm.h"

#include <cmath>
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
#include "engine/interp/tokenizer.h"
#include "engine/interp/var_lookup.h"
#include "engine/matrix/matrix_store.h"
#include "engine/matrix/stored_results.h"
#include "engine/stats/est_sample.h"
#include "engine/stats/ml_maximize.h"
#include "engine/stats/re_intreg_eval.h"
#include "engine/stats/re_panel_eval.h"
#include "engine/stats/re_quad_points.h"
#include "engine/stats/re_regress_kernel.h"
#include "engine/stats/re_rho_grid.h"
#include "engine/stats/wald_test.h"
#include "engine/syntax/parse_record.h"
#include "engine/syntax/tsop.h"
#include "engine/system/numeric_limits.h"
#include "engine/system/settings.h"

namespace {

constexpr int kRegress = 5;  // the linear model's kind beside XtqModel's codes
constexpr int kRcMissing = 416;
constexpr int kRcType = 109;

struct ModelRow {
    const char *word;
    int minabbrev;
    int kind;
    int equations;
    const char *cmd;
};

// The model switches in the order they are read.
constexpr ModelRow kModels[] = {
    {"probit", 3, XTQ_PROBIT, 2, "xtprobit"}, {"logit", 4, XTQ_LOGIT, 2, "xtlogit"},
    {"poisson", 3, XTQ_POISSON, 2, "xtpoiss"}, {"cloglog", 3, XTQ_CLOGLOG, 2, "xtclog"},
    {"regress", 3, kRegress, 3, "xtreg"},     {"intreg", 3, XTQ_INTREG, 3, "xtintreg"},
};

struct ReModel {
    const ModelRow *row = nullptr;
    int a = 0;                       // linear-predictor coefficients
    int kp = 0;                      // all parameters
    std::vector<XtqObs> obs;         // the in range, in row order
    std::vector<double> x;           // obs x a regressors, constant last
    std::vector<double> offset;      // empty without an offset
    std::vector<int> panel_start;    // first row of each panel, then the end
    std::vector<double> panel_weight;
    std::vector<double> nodes, weights;
    int n_cd = 0;
};

// The censoring type, rounded to the nearest integer; a missing or huge
// value is an interval like any other code outside 1 to 3.
int censoring_type(double c) {
    return std::isfinite(c) && std::fabs(c) < 2147483647.0 ? static_cast<int>(std::lround(c)) : 0;
}

void form_xb(ReModel &r, const double *b) {
    const size_t a = static_cast<size_t>(r.a);
    for (size_t t = 0; t < r.obs.size(); ++t) {
        double xb = r.offset.empty() ? 0.0 : r.offset[t];
        const double *xt = r.x.data() + t * a;
        for (size_t j = 0; j < a; ++j) xb += b[j] * xt[j];
        r.obs[t].xb = xb;
    }
}

int re_evaluator(MaximizeOpts *o, const double *bin, double *f, double *g, double *H, int mode) {
    ReModel &r = *static_cast<ReModel *>(o->model);
    const int k = r.kp;
    const size_t ku = static_cast<size_t>(k);
    std::vector<double> b(bin, bin + k);
    if (r.row->equations == 2) {
        double &th = b[ku - 1];
        if (th <= -XTRE_THETA_BOUND) th = -XTRE_THETA_BOUND;
        if (th >= XTRE_THETA_BOUND) th = XTRE_THETA_BOUND;
    }
    form_xb(r, b.data());
    std::vector<double> gll(ku, 0.0), Hn(ku * ku, 0.0);
    double ll = 0;
    r.n_cd = 0;
    int poll = 0;
    const int kind = r.row->kind;
    const int Q = static_cast<int>(r.nodes.size());
    for (size_t p = 0; p + 1 < r.panel_start.size(); ++p) {
        if (break_poll(&poll) && out_break) return out_break;
        const int s = r.panel_start[p], e = r.panel_start[p + 1];
        XtqEvalPanel pan;
        pan.model = kind == kRegress ? XTQ_INTREG : kind;
        pan.obs = r.obs.data() + s;
        pan.nobs = e - s;
        pan.x = r.x.data() + static_cast<size_t>(s) * static_cast<size_t>(r.a);
        pan.m = r.a;
        pan.weight = r.panel_weight[p];
        pan.floor_count = &r.n_cd;
        int rc = 0;
        const double *ancillary = b.data() + r.a;
        if (kind == kRegress)
            re_ll_regress_panel(pan, ancillary[0], ancillary[1], mode, &ll, gll.data(), Hn.data(), k);
        else if (kind == XTQ_INTREG)
            rc = xtq_intreg_eval_plain(pan, r.nodes.data(), r.weights.data(), Q, ancillary[0],
                                       ancillary[1], mode, &ll, gll.data(), Hn.data(), k);
        else
            rc = xtq_panel_eval_plain(pan, r.nodes.data(), r.weights.data(), Q, ancillary[0], mode,
                                      &ll, gll.data(), Hn.data(), k);
        if (rc) return rc;
    }
    *f = std::isfinite(ll) && ll < system_missing ? -ll : system_missing;
    if (mode) {
        for (size_t j = 0; j < ku; ++j) {
            g[j] = -gll[j];
            for (size_t l = j; l < ku; ++l) H[j * ku + l] = H[l * ku + j] = Hn[j * ku + l];
        }
    }
    return 0;
}

// The starting correlation of the binary and count models, over the
// dataset copy of the rule and linear predictor that the search reads.
int refine_start(ReModel &r, MaximizeOpts *mo, const ParseRecord *rec, int ivar, int wvar,
                 int yvar, std::vector<double> &b) {
    XtqQuadSpec spec;
    spec.panel_var = ivar;
    spec.panel_weight_var = wvar;
    spec.response_var = yvar;
    spec.logf_var = -1;
    spec.model = r.row->kind;
    spec.npoints = static_cast<int32_t>(r.nodes.size());
    spec.node_var = var_add_scratch(ST_DOUBLE, 1);
    spec.weight_var = var_add_scratch(ST_DOUBLE, 1);
    spec.sign_var = var_add_scratch(ST_LONG, 1);
    spec.work_var = var_add_scratch(ST_DOUBLE, 1);
    if (spec.work_var < 0) return -spec.work_var;
    for (int q = 0; q < spec.npoints; ++q) {
        dsa_set_num(dsa_current, spec.node_var, q + 1, r.nodes[static_cast<size_t>(q)]);
        dsa_set_num(dsa_current, spec.weight_var, q + 1, r.weights[static_cast<size_t>(q)]);
    }
    form_xb(r, b.data());
    const int first = rec->has_in ? rec->in_first : 1;
    for (size_t t = 0; t < r.obs.size(); ++t) {
        const int row = first + static_cast<int>(t);
        dsa_set_num(dsa_current, spec.work_var, row, r.obs[t].xb);
        dsa_set_i32(dsa_current, spec.sign_var, row, r.obs[t].q);
    }
    XtqQuadSpec *saved = xtq_quad_spec;
    xtq_quad_spec = &spec;
    double rho = 0;
    int rc = 0;
    switch (spec.model) {
    case XTQ_PROBIT: rc = xtre_rho_grid_probit(mo, &rho); break;
    case XTQ_LOGIT: rc = xtre_rho_grid_logit(mo, &rho); break;
    case XTQ_POISSON: rc = xtre_rho_grid_poisson(mo, &rho); break;
    default: rc = xtre_rho_grid_cloglog(mo, &rho); break;
    }
    xtq_quad_spec = saved;
    if (rc) return rc;
    b[static_cast<size_t>(r.a)] = std::log(rho / (1 - rho));
    return 0;
}

int post_results(const ReModel &r, MaximizeOpts &mo, ParseRecord *rec, const std::vector<double> &b,
                 const std::vector<double> &V, bool has_ll0, double ll0, bool constant, int first,
                 int last) {
    const int C = rec->nvars;
    const int first_x = r.row->kind == XTQ_INTREG ? 2 : 1;
    EstSample post;
    for (int t = first; t <= last; ++t) post.obs.push_back(t);
    post.k = r.kp;
    post.n_eff = last - first + 1;
    post.has_cons = constant;
    post.depvar = dsa_var_name(dsa_current, rec->vl_vr[0]);
    for (int c = first_x; c < C; ++c) post.names.emplace_back(dsa_var_name(dsa_current, rec->vl_vr[c]));
    if (constant) post.names.emplace_back("_cons");
    if (r.row->equations == 2) {
        post.names.emplace_back("_atanrho");
    } else {
        post.names.emplace_back("_lnsigu");
        post.names.emplace_back("_lnsige");
    }
    if (int rc = est_post(post, b, V, r.row->cmd, EST_KIND_XTRENORM, rec)) return rc;

    // The model test covers the regressors, not the constant or the
    // ancillary parameters.
    const int nreg = C - first_x;
    const size_t nr = static_cast<size_t>(nreg), kp = static_cast<size_t>(r.kp);
    std::vector<double> Vr(nr * nr);
    for (size_t j = 0; j < nr; ++j)
        for (size_t l = 0; l < nr; ++l) Vr[j * nr + l] = V[j * kp + l];
    double W = system_missing;
    int rank = 0;
    if (nreg > 0) wald_test_model(b.data(), Vr.data(), nreg, false, &W, &rank);
    const bool lr = has_ll0;
    const double chi2 = lr ? (mo.maximum < system_missing ? 2 * (mo.maximum - ll0) : system_missing) : W;
    if (int rc = est_put_scalar("ll", mo.maximum)) return rc;
    if (lr)
        if (int rc = est_put_scalar("ll_0", ll0)) return rc;
    struct {
        const char *name;
        double v;
        bool keep;
    } const scalars[] = {
        {"df_m", static_cast<double>(rank), true},
        {"chi2", chi2, true},
        {"N_cd", static_cast<double>(r.n_cd), r.n_cd != 0},
        {"ic", static_cast<double>(mo.iterations), true},
        {"converged", mo.state == ML_STATE_COEF || mo.state == ML_STATE_LL ? 1.0 : 0.0, true},
    };
    for (const auto &s : scalars)
        if (s.keep)
            if (int rc = est_put_scalar(s.name, s.v)) return rc;
    if (mo.offset_var > 0)
        if (int rc = est_put_macro("offset", tsop_var_name(nullptr, mo.offset_var))) return rc;
    const char *macros[][2] = {
        {"chi2type", lr ? "LR" : "Wald"}, {"crittype", mo.criterion}, {"properties", "b V"}};
    for (const auto &m : macros)
        if (int rc = est_put_macro(m[0], m[1])) return rc;
    return 0;
}

bool numeric(int v) { return vartype_is_numeric(static_cast<StorageType>(cur_tables.typ[v - 1])); }

int fit(ReModel &r, MaximizeOpts &mo, ParseRecord *rec, const char *bname, int ivar, int wvar,
        int cvar, bool constant, bool refine, bool has_ll0, double ll0) {
    const int C = rec->nvars;
    for (int c = 0; c < C; ++c)
        if (!numeric(rec->vl_vr[c])) return error(kRcType);
    for (int v : {ivar, wvar, cvar, mo.offset_var})
        if (v > 0 && !numeric(v)) return error(kRcType);
    const int kind = r.row->kind;
    const bool intreg = kind == XTQ_INTREG;
    const int first = rec->has_in ? rec->in_first : 1;
    const int last = rec->has_in ? rec->in_last : cur_N;
    const int n = last - first + 1;
    const int need = C - 1 + (constant ? 1 : 0) - (intreg ? 1 : 0);
    if (n < need) {
        if (n <= 0) return error(2000);
        error(2001);
        return 2000;
    }
    const int first_x = intreg ? 2 : 1;
    r.a = C - first_x + (constant ? 1 : 0);
    r.kp = r.a + r.row->equations - 1;
    if (r.kp > matsize) return error(908);

    matrix_namespace = MATNS_PLAIN;
    MatrixView v;
    if (!matrix_find(bname, &v) || v.rows != 1 || v.cols != r.kp) return error(198);
    std::vector<double> b(static_cast<size_t>(r.kp));
    for (int j = 0; j < r.kp; ++j) b[static_cast<size_t>(j)] = matrix_elem(&v, 0, j);

    // The data, read once.
    const size_t a = static_cast<size_t>(r.a);
    r.obs.assign(static_cast<size_t>(n), XtqObs{});
    r.x.assign(static_cast<size_t>(n) * a, 1.0);
    if (mo.offset_var > 0) r.offset.assign(static_cast<size_t>(n), 0.0);
    int poll = 0;
    double prev_id = 0;
    for (int t = first; t <= last; ++t) {
        if (break_poll_coarse(&poll) && out_break) return out_break;
        const size_t i = static_cast<size_t>(t - first);
        XtqObs &o = r.obs[i];
        o.y = dsa_get_num(dsa_current, rec->vl_vr[0], t);
        o.q = o.y == 0 ? -1 : 1;
        if (intreg) {
            o.y2 = dsa_get_num(dsa_current, rec->vl_vr[1], t);
            o.cens = censoring_type(dsa_get_num(dsa_current, cvar, t));
        }
        // A bound the observation's type uses, or a linear response, that is
        // missing has no likelihood: refused rather than fitted as 0.
        const bool need_y = kind == kRegress || (intreg && o.cens != XTQ_CENS_LEFT);
        const bool need_y2 = intreg && o.cens != XTQ_CENS_POINT && o.cens != XTQ_CENS_RIGHT;
        if ((need_y && num_is_missing_or_nan(o.y)) || (need_y2 && num_is_missing_or_nan(o.y2)))
            return err_line("missing values encountered", kRcMissing);
        double *xt = r.x.data() + i * a;
        for (int c = first_x; c < C; ++c) xt[c - first_x] = dsa_get_num(dsa_current, rec->vl_vr[c], t);
        if (!r.offset.empty()) r.offset[i] = dsa_get_num(dsa_current, mo.offset_var, t);
        // Missing identifiers are stored values too: equal ones match.
        const double id = dsa_get_num(dsa_current, ivar, t);
        if (t == first || id != prev_id) {
            r.panel_start.push_back(static_cast<int>(i));
            r.panel_weight.push_back(dsa_get_num(dsa_current, wvar, t));
        }
        prev_id = id;
    }
    r.panel_start.push_back(n);

    if (kind != kRegress) {
        const int Q = static_cast<int>(r.nodes.size());
        if (int rc = xtre_gh_rule(Q, r.nodes.data(), r.weights.data())) return rc;
    }
    if (refine && r.row->equations == 2)
        if (int rc = refine_start(r, &mo, rec, ivar, wvar, rec->vl_vr[0], b)) return rc;
    if (r.row->equations == 2) {
        double &th = b[static_cast<size_t>(r.kp) - 1];
        th = std::fmin(std::fmax(th, -XTRE_THETA_BOUND), XTRE_THETA_BOUND);
    }

    matrix_namespace = MATNS_ESTIMATION;
    mo.k = r.kp;
    mo.model = &r;
    const size_t kp = static_cast<size_t>(r.kp);
    std::vector<double> g(kp), V(kp * kp);
    if (int rc = maximize_loglik(&mo, re_evaluator, b.data(), g.data(), V.data())) {
        est_clear_all();
        return rc;
    }
    if (r.row->equations == 2) {
        double &th = b[kp - 1];
        th = std::fmin(std::fmax(th, -XTRE_THETA_BOUND), XTRE_THETA_BOUND);
    }
    if (mo.state == ML_STATE_LIMIT) {
        out_class = OUT_RESULT;
        out_text("convergence not achieved");
        out_newline();
    }
    // One more evaluation at the estimates, so that e(N_cd) is theirs.
    double f = 0;
    if (int rc = re_evaluator(&mo, b.data(), &f, nullptr, nullptr, 0)) return rc;
    return post_results(r, mo, rec, b, V, has_ll0, ll0, constant, first, last);
}

int run() {
    rresult_reset();
    ParseRecord *rec = &cmd_parse;
    parse_record_reset_specs(rec);
    rec->varlist_spec = CLAUSE_OPTIONAL;
    rec->vl_existing = 1;
    rec->in_spec = CLAUSE_OPTIONAL;
    rec->options_spec = CLAUSE_OPTIONAL;
    // An empty optional list would be taken as every variable.
    const char *first_word = tok_peek_nonblank(&cmd_tok);
    const bool has_list =
        *first_word != '\0' && *first_word != ',' && std::strncmp(first_word, "in ", 3) != 0;
    if (int rc = parse_std_syntax(&cmd_tok, rec)) return rc;
    if (int rc = opt_level(&cmd_tok, rec, 1)) return rc;
    if (!has_list || rec->nvars == 0) return opt_check_leftover(&cmd_tok, rec);

    MaximizeOpts mo;
    mo.log = true;
    if (int rc = maximize_opts_parse(&cmd_tok, rec, &mo, 3)) return rc;
    const bool constant = opt_switch(&cmd_tok, rec, "constant", 3, 1) == 1;
    const int ivar = xtq_opt_var(rec, "i", 1);
    if (!ivar) return 101;
    const int wvar = xtq_opt_var(rec, "w", 1);
    if (!wvar) return 101;
    char bname[NAME_SIZE] = {};
    opt_text(&cmd_tok, rec, "b", 1, bname, sizeof bname);
    if (bname[0] == 0) return 110;
    const int Q = opt_int(&cmd_tok, rec, "quad", 4, XTRE_DEFAULT_POINTS);
    double ll0 = system_missing;
    const bool has_ll0 = opt_numbers(&cmd_tok, rec, "ll_0", 3, &ll0, 1, false) == 1;
    (void)opt_switch(&cmd_tok, rec, "display", 4, 1);
    const ModelRow *row = nullptr;
    int nmodels = 0;
    for (const ModelRow &m : kModels)
        if (opt_switch(&cmd_tok, rec, m.word, m.minabbrev, 0) == 1) {
            row = &m;
            ++nmodels;
        }
    if (nmodels > 1) return 198;
    if (nmodels == 0) return 197;
    const bool refine = opt_switch(&cmd_tok, rec, "refine", 6, 1) == 1;
    int cvar = 0;
    if (row->kind == XTQ_INTREG) {
        cvar = xtq_opt_var(rec, "cvar", 4);
        if (!cvar) return 101;
    }
    if (int rc = opt_check_leftover(&cmd_tok, rec)) return rc;
    const int min_vars = row->kind == XTQ_INTREG ? 2 : 1;
    if (rec->nvars < min_vars) return error(102);

    ReModel r;
    r.row = row;
    if (row->kind != kRegress) {
        // The rule and the search keep one value per point in observations
        // 1..Q, so Q is held to what _GetQuad allows.
        if (Q < 1) return xtq_flushed_error("quad() must be at least 1", 198);
        if (Q > cur_N)
            return xtq_flushed_error(
                "number of quadrature points must be less than or equal to number of obs", 459);
        if (Q > XTQ_MAX_POINTS)
            return xtq_flushed_error("number of quadrature points must be less than or equal to 195",
                                     459);
        r.nodes.assign(static_cast<size_t>(Q), 0.0);
        r.weights.assign(static_cast<size_t>(Q), 0.0);
    }
    const int rc = fit(r, mo, rec, bname, ivar, wvar, cvar, constant, refine, has_ll0, ll0);
    if (rc) {
        est_clear_all();
        return by_ignore_noobs_rc(rc);
    }
    return out_break;
}

}  // namespace

int xtrenorm_cmd(int) {
    const int saved_ns = matrix_namespace;
    const int rc = run();
    matrix_namespace = saved_ns;
    return rc;
}
