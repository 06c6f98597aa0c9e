// Random-effects starting correlation search and _GetRho (see the header).
#include "engine/stats/re_rho_grid.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/data/dsa_cells.h"
#include "engine/data/dsa_store.h"
#include "engine/data/storage_type.h"
#include "engine/expr/math_kernels.h"
#include "engine/interp/break_poll.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/names.h"
#include "engine/interp/options.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/tokenizer.h"
#include "engine/interp/var_lookup.h"
#include "engine/matrix/matrix_store.h"
#include "engine/matrix/matrix_stripes.h"
#include "engine/matrix/scalars.h"
#include "engine/matrix/stored_results.h"
#include "engine/output/number_format.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/numeric_limits.h"
#include "engine/system/settings.h"

namespace {
constexpr double kSqrtPi = 1.77245385090551602730;
}  // namespace

int xtre_rho_panel_ll(int model, const XtqObs *obs, int nobs, double rho, const double *a,
                      const double *w, int n, double m, double *ll) {
    const double c = std::sqrt(2 * rho / (1 - rho));
    double L = 0;
    for (int j = 0; j < n; ++j) {
        double S = 0;
        for (int t = 0; t < nobs; ++t) S += xtq_obs_terms(model, obs[t], c * a[j] + obs[t].xb, 1).l;
        // A node whose sum is missing (a zero factor) is left out.
        if (S < system_missing) L += w[j] * safe_exp(S - m);
    }
    if (!(L > XTRE_PANEL_FLOOR)) return XTRE_RC_NO_START;
    *ll = m + std::log(L / kSqrtPi);
    return 0;
}

namespace {

constexpr int kStripeRowPlain = 10;
constexpr int kStripeColPlain = 11;

// ll(rho) over the in range, panels being runs of equal identifiers.
int grid_loglik(int model, double rho, double *ll) {
    const XtqQuadSpec *q = xtq_quad_spec;
    const ParseRecord *rec = &cmd_parse;
    const int first = rec->has_in ? rec->in_first : 1;
    const int last = rec->has_in ? rec->in_last : cur_N;
    const int n = q->npoints;
    std::vector<double> a(static_cast<size_t>(n > 0 ? n : 0)), w(a.size());
    for (int j = 0; j < n; ++j) {
        a[static_cast<size_t>(j)] = dsa_get_num(dsa_current, q->node_var, j + 1);
        w[static_cast<size_t>(j)] = dsa_get_num(dsa_current, q->weight_var, j + 1);
    }
    std::vector<XtqObs> obs;
    double total = 0;
    int poll = 0;
    for (int s = first; s <= last;) {
        const double id = dsa_get_num(dsa_current, q->panel_var, s);
        int e = s;
        // Missing identifiers are stored values too: equal ones match.
        while (e + 1 <= last && dsa_get_num(dsa_current, q->panel_var, e + 1) == id) ++e;
        obs.clear();
        for (int t = s; t <= e; ++t) {
            XtqObs o;
            o.xb = dsa_get_num(dsa_current, q->work_var, t);
            o.q = dsa_get_i32(dsa_current, q->sign_var, t);
            o.y = dsa_get_num(dsa_current, q->response_var, t);
            obs.push_back(o);
        }
        const double m = q->logf_var > 0 ? dsa_get_num(dsa_current, q->logf_var, s) : 0.0;
        const double pw = dsa_get_num(dsa_current, q->panel_weight_var, s);
        double pll = 0;
        if (break_poll(&poll) && out_break) return out_break;
        if (xtre_rho_panel_ll(model, obs.data(), static_cast<int>(obs.size()), rho, a.data(),
                              w.data(), n, m, &pll)) {
            out_class = OUT_ERROR;
            out_text("cannot compute lnsig2u initial value ");
            out_newline();
            out_flush();
            return XTRE_RC_NO_START;
        }
        total += pw * pll;
        s = e + 1;
    }
    *ll = total;
    return 0;
}

void log_line(const MaximizeOpts *o, const char *label, double rho, double ll) {
    if (!o->log) return;
    char nb[FMT_RESULT_MAX + 1];
    char rb[32];
    std::snprintf(rb, sizeof rb, "%4.1f", rho);
    out_class = OUT_TEXT;
    out_text(label);
    out_class = OUT_RESULT;
    out_text(rb);
    out_class = OUT_TEXT;
    out_spaces(5);
    out_text(o->criterion);
    out_text(" = ");
    out_class = OUT_RESULT;
    out_text(format_number_to(nb, "%10.0g", ll));
    out_newline();
    out_flush();
}

int rho_grid(int model, const char *label, MaximizeOpts *o, double *out) {
    double rho = 0, ll = 0;
    if (int rc = grid_loglik(model, rho, &ll)) return rc;
    log_line(o, label, rho, ll);
    for (;;) {
        const double before = ll;
        rho += XTRE_RHO_STEP;
        if (int rc = grid_loglik(model, rho, &ll)) return rc;
        log_line(o, label, rho, ll);
        if (!(ll > before) || rho >= XTRE_RHO_STOP) break;
    }
    rho -= XTRE_RHO_STEP;
    *out = rho < XTRE_RHO_LEAST ? XTRE_RHO_LEAST : rho;
    return out_break;
}

int getrho_run(std::vector<double> &b) {
    rresult_reset();
    if (int rc = xtq_parse_varlist()) return rc;
    ParseRecord *rec = &cmd_parse;
    const int C = rec->nvars;

    MaximizeOpts mo;
    mo.log = true;
    if (int rc = maximize_opts_parse(&cmd_tok, rec, &mo, 3)) return rc;
    XtqQuadSpec spec;
    spec.has_constant = opt_switch(&cmd_tok, rec, "constant", 3, 1) == 1 ? 1 : 0;
    spec.panel_weight_var = xtq_opt_var(rec, "w", 1);
    if (!spec.panel_weight_var) return xtq_flushed_error("w() required ", 100);
    const int logf = xtq_opt_var(rec, "logF", 4);
    spec.logf_var = logf ? logf : -1;
    char bname[NAME_SIZE] = {};
    opt_text(&cmd_tok, rec, "b", 1, bname, sizeof bname);
    if (bname[0] == 0) return err_line("b() required", 100);

    if (int rc = xtq_load_row(bname, matsize, &b)) return rc;
    const int K = static_cast<int>(b.size());
    spec.variance_pos = K - 1;

    const int nmodels = xtq_read_model(rec, false, &spec.model);
    char rname[NAME_SIZE] = {};
    opt_text(&cmd_tok, rec, "rho", 3, rname, sizeof rname);
    if (rname[0] == 0) return err_line("rho() required", 100);
    spec.panel_var = xtq_opt_var(rec, "ivar", 4);
    if (!spec.panel_var) return err_line("ivar() required and must contain 1 variable", 100);
    const int avar = xtq_opt_var(rec, "avar", 3);
    const int wvar = xtq_opt_var(rec, "wvar", 3);
    spec.npoints = opt_int(&cmd_tok, rec, "quad", 4, XTQ_DEFAULT_POINTS);
    xtq_quad_spec = &spec;

    if (nmodels > 1) {
        xtq_flushed_error("too many type options", 0);
        return error(198);
    }
    if (nmodels == 0) {
        xtq_flushed_error("option logit, probit, poisson or cloglog required", 0);
        return error(197);
    }
    spec.response_var = rec->vl_vr[0];
    if (int rc = opt_check_leftover(&cmd_tok, rec)) return rc;
    // The rule lives in observations 1..n, so n is held to what _GetQuad allows.
    if (spec.npoints > cur_N)
        return xtq_flushed_error("number of quadrature points must be less than or equal to number of obs", 459);
    if (spec.npoints > XTQ_MAX_POINTS)
        return xtq_flushed_error("number of quadrature points must be less than or equal to 195", 459);
    // The row must hold every regressor, the constant and the variance slot.
    if (K < C - 1 + spec.has_constant + 1) return xtq_flushed_error("b() has too few elements", 503);

    const bool own_rule = !(avar && wvar);
    if (own_rule) {
        spec.node_var = var_add_scratch(ST_DOUBLE, 1);
        spec.weight_var = var_add_scratch(ST_DOUBLE, 1);
    } else {
        spec.node_var = avar;
        spec.weight_var = wvar;
    }
    spec.sign_var = var_add_scratch(ST_LONG, 1);
    spec.work_var = var_add_scratch(ST_DOUBLE, 1);
    if (spec.work_var < 0) return -spec.work_var;
    if (own_rule)
        if (int rc = xtre_gh_nodes()) return rc;

    const int first = rec->has_in ? rec->in_first : 1;
    const int last = rec->has_in ? rec->in_last : cur_N;
    const bool binary = spec.model != XTQ_POISSON;
    int poll = 0;
    for (int t = first; t <= last; ++t) {
        if (break_poll_coarse(&poll) && out_break) return out_break;
        double xb = mo.offset_var ? dsa_get_num(dsa_current, mo.offset_var, t) : 0.0;
        for (int c = 1; c < C; ++c)
            xb += dsa_get_num(dsa_current, rec->vl_vr[c], t) * b[static_cast<size_t>(c - 1)];
        if (spec.has_constant) xb += b[static_cast<size_t>(C - 1)];
        dsa_set_num(dsa_current, spec.work_var, t, xb);
        if (binary)
            dsa_set_i32(dsa_current, spec.sign_var, t,
                        dsa_get_num(dsa_current, spec.response_var, t) == 0 ? -1 : 1);
    }

    double rho = 0;
    int rc = 0;
    switch (spec.model) {
    case XTQ_PROBIT: rc = xtre_rho_grid_probit(&mo, &rho); break;
    case XTQ_LOGIT: rc = xtre_rho_grid_logit(&mo, &rho); break;
    case XTQ_POISSON: rc = xtre_rho_grid_poisson(&mo, &rho); break;
    default: rc = xtre_rho_grid_cloglog(&mo, &rho); break;
    }
    if (rc) return rc;
    const double theta = rho == 0 ? XTRE_THETA_AT_ZERO : std::log(rho / (1 - rho));
    if (int src = scalar_set(rname, theta)) return src;
    b[static_cast<size_t>(K - 1)] = theta;
    matrix_drop_name(bname);
    if (!matrix_put_rowvector(bname, b.data(), 0, K - 1)) return err_line("could not save beta matrix", 950);
    if (int src = stripe_put(bname, kStripeRowPlain, stripe_default("r", 1))) {
        matrix_drop_name(bname);
        return src;
    }
    if (int src = stripe_put(bname, kStripeColPlain, stripe_default("r", K))) {
        matrix_drop_name(bname);
        return src;
    }
    return out_break;
}

}  // namespace

int xtre_rho_grid_probit(MaximizeOpts *o, double *rho) { return rho_grid(XTQ_PROBIT, "rho = ", o, rho); }
int xtre_rho_grid_logit(MaximizeOpts *o, double *rho) { return rho_grid(XTQ_LOGIT, "tau = ", o, rho); }
int xtre_rho_grid_poisson(MaximizeOpts *o, double *rho) { return rho_grid(XTQ_POISSON, "tau = ", o, rho); }
int xtre_rho_grid_cloglog(MaximizeOpts *o, double *rho) { return rho_grid(XTQ_CLOGLOG, "tau = ", o, rho); }

int xtq_getrho_cmd(int) {
    std::vector<double> b;
    return getrho_run(b);
}
