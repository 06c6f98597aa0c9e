// Mode and curvature of a panel integrand, and the _GetAdap command.
#include "engine/stats/re_adaptive_quad.h"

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
#include "engine/syntax/parse_record.h"
#include "engine/system/numeric_limits.h"

namespace {

// A search step failed (the panel falls back to the ordinary rule) or a
// Break is pending (rc set).
struct Search {
    XtqPanel *p;
    int rc = 0;
    bool failed = false;

    double call(XtqIntegrandFn fn, double x) {
        double v = system_missing;
        if (rc == 0) rc = fn(x, &v, p);
        return v;
    }
    double f(double x) { return call(p->f, x); }
    double df(double x) { return call(p->df, x); }
    double d2f(double x) { return call(p->d2f, x); }
};

// Zero and NaN have no sign and never close a bracket.
int sign_of(double v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

// Steps 2-4: a bracket of a sign change of df around x0, with step h and
// finer steps after it. False when none was found.
bool bracket(Search &s, double x0, double h, double *lo, double *hi) {
    const double dlo = s.df(x0 - h), dhi = s.df(x0 + h), d0 = s.df(x0);
    if (s.rc) return false;
    if (d0 == 0 || std::isnan(d0)) return false;
    const int s0 = sign_of(d0);
    auto closes = [&](double d) { return sign_of(d) != 0 && sign_of(d) != s0; };
    if (closes(dlo)) {
        *lo = x0 - h;
        *hi = x0;
        return true;
    }
    if (closes(dhi)) {
        *lo = x0;
        *hi = x0 + h;
        return true;
    }
    double low = x0 - h, up = x0 + h, dl = dlo, du = dhi;
    for (int i = 0; i < XTQ_WIDEN_STEPS && (sign_of(dl) != 0 || sign_of(du) != 0); ++i) {
        up += h;
        low -= h;
        du = s.df(up);
        dl = s.df(low);
        if (s.rc) return false;
        if (closes(dl)) {
            *lo = low;
            *hi = low + h;
            return true;
        }
        if (closes(du)) {
            *lo = up - h;
            *hi = up;
            return true;
        }
    }
    if (h <= XTQ_STEP_MIN) return false;
    return bracket(s, x0, h * 0.1, lo, hi);
}

void fallback(XtqPanel *p) {
    p->hh = 0;
    p->shat = 1;
}

}  // namespace

int xtq_adapt_mode(XtqPanel *p) {
    Search s{p};
    fallback(p);
    double x0 = 0, fbest = s.f(0);
    for (int i = -XTQ_GRID_HALF_WIDTH; i <= XTQ_GRID_HALF_WIDTH && s.rc == 0; ++i) {
        const double v = s.f(i);
        if (v > fbest && v < system_missing) {
            x0 = i;
            fbest = v;
        }
    }
    if (s.rc) return s.rc;
    double lo = 0, hi = 0;
    if (!bracket(s, x0, 1.0, &lo, &hi)) return s.rc;

    double dlo = s.df(lo);
    const double dhi = s.df(hi);
    if (s.rc) return s.rc;
    if (dlo == 0 || std::isnan(dlo) || dhi == 0 || std::isnan(dhi)) return 0;
    for (int i = 0; i < XTQ_BISECTIONS; ++i) {
        const double mid = (lo + hi) / 2;
        const double dm = s.df(mid);
        if (s.rc) return s.rc;
        if (dm == 0) {
            lo = hi = mid;
            break;
        }
        if (sign_of(dm) == sign_of(dlo))
            lo = mid;
        else
            hi = mid;
    }

    const double x = (lo + hi) / 2;
    s.f(x);
    const double dx = s.df(x), d2x = s.d2f(x);
    if (s.rc) return s.rc;
    const double xn = x - dx / d2x;
    if (!(xn >= lo && xn <= hi) || !std::isfinite(xn)) return 0;
    const double dxn = s.df(xn);
    if (s.rc) return s.rc;
    if (std::fabs(dx) < std::fabs(dxn)) return 0;

    const double f = s.f(xn), df = s.df(xn), d2 = s.d2f(xn);
    if (s.rc) return s.rc;
    if (d2 > 0) return 0;
    const double D = d2 / f - (df / f) * (df / f);
    double shat = std::sqrt(-1 / D);
    if (!std::isfinite(shat) || shat >= system_missing) return 0;
    if (shat < XTQ_SHAT_MIN) shat = XTQ_SHAT_MIN;
    p->hh = xn;
    p->shat = shat;
    return 0;
}

namespace {

int getadap_run() {
    rresult_reset();
    if (int rc = xtq_parse_varlist()) return rc;
    ParseRecord *rec = &cmd_parse;

    const int shat_var = xtq_opt_var(rec, "shat", 4);
    if (!shat_var) return err_line("shat() required", 100);
    const int hh_var = xtq_opt_var(rec, "hh", 2);
    if (!hh_var) return err_line("hh() required", 100);
    const int ivar = xtq_opt_var(rec, "ivar", 1);
    if (!ivar) return err_line("ivar() required", 100);
    const int logf_var = xtq_opt_var(rec, "logF", 4);
    const bool constant = opt_switch(&cmd_tok, rec, "constant", 3, 1) != 0;
    const int offset_var = xtq_opt_var(rec, "offset", 3);
    int model = 0;
    const int nmodels = xtq_read_model(rec, true, &model);
    int cvar = 0;
    if (model == XTQ_INTREG && nmodels == 1) {
        cvar = xtq_opt_var(rec, "cvar", 4);
        if (!cvar) return xtq_flushed_error("cvar() required ", 101);
    }
    char bname[NAME_SIZE] = {};
    opt_text(&cmd_tok, rec, "b", 1, bname, sizeof bname);
    if (bname[0] == 0) return err_line("b() required", 100);
    if (int rc = opt_check_leftover(&cmd_tok, rec)) return rc;

    std::vector<double> b;
    if (int rc = xtq_load_row(bname, matsize - 1, &b)) return rc;
    const int ncols = static_cast<int>(b.size());

    if (nmodels > 1)
        return xtq_flushed_error("may only specify one of logit, probit, poisson, cloglog, intreg", 198);
    if (nmodels == 0)
        return xtq_flushed_error("must specify one of logit, probit, poisson, cloglog, intreg", 197);

    const int C = rec->nvars;
    const int m = model == XTQ_INTREG ? 2 : 1;
    if (C < m) return error(102);
    const int nvar_params = model == XTQ_INTREG ? 2 : 1;
    // A row too short for the list, the constant and the variance would be
    // read past its end.
    const int need = (C - m) + (constant ? 1 : 0) + nvar_params;
    if (ncols < need) return xtq_flushed_error("b() has too few elements", 503);
    const int k = ncols - nvar_params;

    XtqPanel panel;
    xtq_select_integrands(&panel, model);
    panel.response_var = rec->vl_vr[0];
    panel.logf_var = logf_var ? logf_var : -1;
    if (model == XTQ_INTREG) {
        panel.response2_var = rec->vl_vr[1];
        panel.censor_var = cvar;
        panel.sigma_e = b[static_cast<size_t>(k + 1)];
    }
    const int sign_var = var_add_scratch(ST_LONG, 1);
    if (sign_var < 0) return -sign_var;
    const int xb_var = var_add_scratch(ST_DOUBLE, 1);
    if (xb_var < 0) return -xb_var;
    panel.sign_var = sign_var;
    panel.xb_var = xb_var;

    const int first = rec->has_in ? rec->in_first : 1;
    const int last = rec->has_in ? rec->in_last : cur_N;
    int poll = 0;
    for (int t = first; t <= last; ++t) {
        if (break_poll_coarse(&poll) && out_break) return out_break;
        dsa_set_i32(dsa_current, sign_var, t, dsa_get_num(dsa_current, panel.response_var, t) == 0 ? -1 : 1);
        double xb = offset_var ? dsa_get_num(dsa_current, offset_var, t) : 0.0;
        for (int c = m; c < C; ++c) xb += dsa_get_num(dsa_current, rec->vl_vr[c], t) * b[static_cast<size_t>(c - m)];
        if (constant) xb += b[static_cast<size_t>(C - m)];
        dsa_set_num(dsa_current, xb_var, t, xb);
    }
    panel.sigma_u = model == XTQ_INTREG ? b[static_cast<size_t>(k)] : std::exp(b[static_cast<size_t>(k)] / 2);

    for (int t = first; t <= last;) {
        const double id = dsa_get_num(dsa_current, ivar, t);
        int end = t;
        while (end + 1 <= last) {
            if (break_poll_coarse(&poll) && out_break) return out_break;
            const double next = dsa_get_num(dsa_current, ivar, end + 1);
            // Missing identifiers are stored values too: equal ones match.
            if (next != id) break;
            ++end;
        }
        panel.first_obs = t;
        panel.last_obs = end;
        if (int rc = xtq_adapt_mode(&panel)) return rc;
        for (int i = t; i <= end; ++i) {
            dsa_set_num(dsa_current, hh_var, i, panel.hh);
            dsa_set_num(dsa_current, shat_var, i, panel.shat);
        }
        t = end + 1;
    }
    return out_break;
}

}  // namespace

int getadap_cmd(int) { return getadap_run(); }
