// The random-intercept log-likelihood command (see the header).
#include "engine/stats/re_xtllcalc.h"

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
#include "engine/matrix/matrix_stripes.h"
#include "engine/matrix/stored_results.h"
#include "engine/matrix/work_arrays.h"
#include "engine/stats/re_intreg_eval.h"
#include "engine/stats/re_madapt.h"
#include "engine/stats/re_panel_eval.h"
#include "engine/stats/re_quad_points.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/numeric_limits.h"

namespace {

// Stripe kinds of a plain matrix's row and column names.
constexpr int kStripeRowPlain = 10;
constexpr int kStripeColPlain = 11;

bool finite_value(double v) { return std::isfinite(v) && v < system_missing; }

// The cvar() value truncated toward zero; a missing or huge value is an
// interval like any other code outside 1 to 3.
int censoring_type(double c) {
    return std::isfinite(c) && std::fabs(c) < 2147483647.0 ? static_cast<int>(c) : 0;
}

int name_like_b(const char *name, const char *bname, int k, bool rows_too) {
    Stripe cols;
    if (stripe_get(bname, kStripeColPlain, &cols) != 0 || static_cast<int>(cols.size()) != k)
        cols = stripe_default("c", k);
    if (int rc = stripe_put(name, kStripeColPlain, cols)) return rc;
    return stripe_put(name, kStripeRowPlain, rows_too ? cols : stripe_default("r", 1));
}

int run() {
    rresult_reset();
    if (int rc = xtq_parse_varlist()) return rc;
    ParseRecord *rec = &cmd_parse;

    const int xb_var = xtq_opt_var(rec, "xbeta", 5);
    if (!xb_var) return 101;
    const int w_var = xtq_opt_var(rec, "w", 1);
    if (!w_var) return 101;
    const int lnf_var = xtq_opt_var(rec, "lnf", 3);
    if (!lnf_var) return 101;
    const int logf_var = xtq_opt_var(rec, "logF", 4);
    const bool adapt = opt_switch(&cmd_tok, rec, "noadapt", 4, 0) != 1;
    int shat_var = 0, hh_var = 0;
    if (adapt) {
        shat_var = xtq_opt_var(rec, "shat", 4);
        if (!shat_var) return err_line("shat() required", 100);
        hh_var = xtq_opt_var(rec, "hh", 2);
        if (!hh_var) return err_line("hh() required", 100);
    }
    (void)xtq_opt_var(rec, "offset", 3);
    const int avar = xtq_opt_var(rec, "avar", 3);
    const int wvar = xtq_opt_var(rec, "wvar", 3);
    char bname[NAME_SIZE] = {}, gname[NAME_SIZE] = {}, hname[NAME_SIZE] = {};
    opt_text(&cmd_tok, rec, "b", 1, bname, sizeof bname);
    if (bname[0] == 0) return err_line("b() required", 100);
    opt_text(&cmd_tok, rec, "g", 1, gname, sizeof gname);
    if (gname[0] == 0) return err_line("g() required", 100);
    opt_text(&cmd_tok, rec, "negH", 4, hname, sizeof hname);
    if (hname[0] == 0) return err_line("negH() required", 100);
    const int n = opt_int(&cmd_tok, rec, "quad", 4, XTQ_DEFAULT_POINTS);
    const int todo = opt_int(&cmd_tok, rec, "todo", 4, 1);
    const int ivar = xtq_opt_var(rec, "ivar", 4);
    if (!ivar) return err_line("ivar() required and must contain 1 variable", 100);
    const bool constant = opt_switch(&cmd_tok, rec, "constant", 3, 1) != 0;
    double ll0 = 0;
    (void)opt_numbers(&cmd_tok, rec, "ll_0", 3, &ll0, 1, false);
    int model = 0;
    const int nmodels = xtq_read_model(rec, true, &model);
    const bool madapt = opt_switch(&cmd_tok, rec, "madapt", 3, 0) == 1;
    const int cvar = model == XTQ_INTREG && nmodels == 1 ? xtq_opt_var(rec, "cvar", 4) : 0;
    if (model == XTQ_INTREG && nmodels == 1 && !cvar) return 101;
    if (int rc = opt_check_leftover(&cmd_tok, rec)) return rc;

    std::vector<double> b;
    if (int rc = xtq_load_row(bname, matsize - 1, &b)) return rc;
    const int k = static_cast<int>(b.size());
    if (nmodels > 1) return 198;
    if (nmodels == 0) return 197;
    if (n < 1 || n > XTQ_MAX_POINTS) return xtq_flushed_error("quad() out of range", 198);

    const bool intreg = model == XTQ_INTREG;
    // String variables have no values to integrate over.
    for (int c = 0; c < rec->nvars; ++c)
        if (!vartype_is_numeric(static_cast<StorageType>(cur_tables.typ[rec->vl_vr[c] - 1])))
            return error(109);
    for (int v : {ivar, w_var, xb_var, cvar})
        if (v > 0 && !vartype_is_numeric(static_cast<StorageType>(cur_tables.typ[v - 1])))
            return error(109);
    // Betas, then theta; intreg: betas, then p_u and p_e.
    const int m = k - (intreg ? 2 : 1);
    const int C = rec->nvars;
    const int first_x = intreg ? 2 : 1;
    // The regressors must cover every beta: the list's columns plus the
    // constant.
    if (m < 0 || C < first_x || (C - first_x) + (constant ? 1 : 0) != m)
        return xtq_flushed_error("b() does not match the varlist", 503);

    std::vector<double> a(static_cast<size_t>(n)), w(static_cast<size_t>(n));
    if (avar && wvar) {
        if (n > cur_N) return xtq_flushed_error("quad() exceeds the number of observations", 198);
        for (int q = 0; q < n; ++q) {
            a[static_cast<size_t>(q)] = dsa_get_num(dsa_current, avar, q + 1);
            w[static_cast<size_t>(q)] = dsa_get_num(dsa_current, wvar, q + 1);
        }
    } else if (int rc = xtre_gh_rule(n, a.data(), w.data())) {
        return rc;
    }

    const int first = rec->has_in ? rec->in_first : 1;
    const int last = rec->has_in ? rec->in_last : cur_N;
    const int yvar = rec->vl_vr[0];
    std::vector<double> g(static_cast<size_t>(k), 0.0), H(static_cast<size_t>(k * k), 0.0);
    double ll = 0;
    int poll = 0;
    for (int t = first; t <= last;) {
        const double id = dsa_get_num(dsa_current, ivar, t);
        int end = t;
        while (end + 1 <= last) {
            if (break_poll_coarse(&poll) && out_break) return out_break;
            // Missing identifiers are stored values too: equal ones match.
            if (dsa_get_num(dsa_current, ivar, end + 1) != id) break;
            ++end;
        }
        const int nobs = end - t + 1;
        std::vector<XtqObs> obs(static_cast<size_t>(nobs));
        std::vector<double> x(static_cast<size_t>(nobs) * static_cast<size_t>(m));
        for (int i = 0; i < nobs; ++i) {
            const int r = t + i;
            XtqObs &o = obs[static_cast<size_t>(i)];
            o.xb = dsa_get_num(dsa_current, xb_var, r);
            o.y = dsa_get_num(dsa_current, yvar, r);
            o.q = o.y == 0 ? -1 : 1;
            if (intreg) {
                o.y2 = dsa_get_num(dsa_current, rec->vl_vr[1], r);
                o.cens = censoring_type(dsa_get_num(dsa_current, cvar, r));
            }
            double *xr = x.data() + static_cast<size_t>(i) * static_cast<size_t>(m);
            for (int c = first_x; c < C; ++c)
                xr[c - first_x] = dsa_get_num(dsa_current, rec->vl_vr[c], r);
            if (constant) xr[m - 1] = 1.0;
        }
        XtqEvalPanel p;
        p.model = model;
        p.obs = obs.data();
        p.nobs = nobs;
        p.x = x.data();
        p.m = m;
        p.weight = dsa_get_num(dsa_current, w_var, t);
        p.logscale = logf_var ? dsa_get_num(dsa_current, logf_var, t) : 0.0;
        // Once missing, the total stays missing: add onto nothing further.
        double panel_ll = 0;
        int rc = 0;
        if (ll >= system_missing) {
            panel_ll = 0;
        } else if (adapt) {
            double shat = dsa_get_num(dsa_current, shat_var, t);
            double hh = dsa_get_num(dsa_current, hh_var, t);
            if (madapt) {
                XtqMadaptRun run;
                run.model = model;
                run.npoints = n;
                run.nodes = a.data();
                run.weights = w.data();
                run.sigma_u = intreg ? std::fabs(b[static_cast<size_t>(m)])
                                     : std::exp(b[static_cast<size_t>(m)] / 2);
                run.logf0 = p.logscale;
                const double sigma_e = intreg ? std::fabs(b[static_cast<size_t>(m) + 1]) : 0.0;
                const XtqLogSumFn S = [&obs, model, sigma_e](double u, double *sum) {
                    double acc = 0;
                    for (const XtqObs &o : obs) acc += xtq_obs_terms(model, o, o.xb + u, sigma_e).l;
                    *sum = acc;
                    return 0;
                };
                hh = 0;
                shat = 1;
                if (int urc = xtq_madapt_iterate(&run, S, &hh, &shat)) return urc;
                for (int r = t; r <= end; ++r) {
                    dsa_set_num(dsa_current, shat_var, r, shat);
                    dsa_set_num(dsa_current, hh_var, r, hh);
                }
            }
            if (intreg)
                rc = xtq_intreg_eval_adapt(p, a.data(), w.data(), n, b[static_cast<size_t>(m)],
                                           b[static_cast<size_t>(m) + 1], todo, shat, hh,
                                           &panel_ll, g.data(), H.data(), k);
            else
                rc = xtq_panel_eval_adapt(p, a.data(), w.data(), n, b[static_cast<size_t>(m)],
                                          todo, shat, hh, &panel_ll, g.data(), H.data(), k);
        } else if (intreg) {
            rc = xtq_intreg_eval_plain(p, a.data(), w.data(), n, b[static_cast<size_t>(m)],
                                       b[static_cast<size_t>(m) + 1], todo, &panel_ll, g.data(),
                                       H.data(), k);
        } else {
            rc = xtq_panel_eval_plain(p, a.data(), w.data(), n, b[static_cast<size_t>(m)], todo,
                                      &panel_ll, g.data(), H.data(), k);
        }
        if (rc) return rc;
        ll = ll >= system_missing || panel_ll >= system_missing ? system_missing : ll + panel_ll;
        for (int r = t; r <= end; ++r) dsa_set_num(dsa_current, lnf_var, r, 0.0);
        dsa_set_num(dsa_current, lnf_var, end, ll);
        t = end + 1;
    }

    for (int i = 0; i < k; ++i) {
        for (int j = 0; j <= i; ++j) {
            double &e = H[static_cast<size_t>(j * k + i)];
            if (!finite_value(e)) e = system_missing;
            H[static_cast<size_t>(i * k + j)] = e;
        }
        if (!finite_value(g[static_cast<size_t>(i)])) g[static_cast<size_t>(i)] = system_missing;
    }
    matrix_drop_name(hname);
    if (!matrix_put_dense(hname, H.data(), k, k))
        return xtq_flushed_error(std::string("could not save matrix ") + hname, 950);
    if (int rc = name_like_b(hname, bname, k, true)) return rc;
    if (out_break) return out_break;
    matrix_drop_name(gname);
    if (!matrix_put_dense(gname, g.data(), 1, k))
        return xtq_flushed_error(std::string("could not save vector ") + gname, 950);
    if (int rc = name_like_b(gname, bname, k, false)) return rc;
    return out_break;
}

}  // namespace

int xtllcalc_cmd(int) { return run(); }
