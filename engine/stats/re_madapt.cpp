// Mean-variance adaptive update of a panel (see the header).
#include "engine/stats/re_madapt.h"

#include <cmath>
#include <vector>

#include "engine/data/dsa_cells.h"
#include "engine/data/dsa_store.h"
#include "engine/expr/math_kernels.h"
#include "engine/interp/break_poll.h"
#include "engine/interp/output_prims.h"
#include "engine/system/numeric_limits.h"

namespace {

constexpr double kSqrtTwo = 1.41421356237309504880;
constexpr double kSqrtTwoPi = 2.50662827463100050242;
constexpr int kRcBadModel = 198;

int poll_counter = 0;

bool known_model(int m) {
    return m == XTQ_PROBIT || m == XTQ_LOGIT || m == XTQ_CLOGLOG || m == XTQ_POISSON ||
           m == XTQ_INTREG;
}

bool bad_value(double v) { return !std::isfinite(v) || v >= system_missing; }

// "Not above tol" holds for NaN too: an undefined relative change stops.
bool settled(double now, double before) {
    return !(std::fabs((now - before) / now) > XTQ_MADAPT_TOL);
}

// The panel integrand: likelihood scaled by exp(-c), times the normal
// density of x.
double integrand(double S, double c, double x, double sigma) {
    const double d = S - c;
    const double L = d < system_missing ? safe_exp(d) : 0.0;
    if (!(L < system_missing)) return system_missing;
    return L * std::exp(-x * x / (sigma * (sigma * 2))) / (sigma * kSqrtTwoPi);
}

// The restart's search for a usable intreg scale: non-negative points
// first, so a negative point wins only when strictly better.
int intreg_grid(const XtqLogSumFn &S, double *mu, double *c) {
    double best = -system_missing, best_x = 0, cur = 0;
    bool found = false;
    auto visit = [&](double x) -> int {
        double s = 0;
        if (int rc = S(x, &s)) return rc;
        if (s < system_missing) cur = s;
        if (cur != 0 && cur > best) {
            best = cur;
            best_x = x;
            found = true;
        }
        return 0;
    };
    for (int x = 0; x <= XTQ_MADAPT_GRID_HALF; ++x)
        if (int rc = visit(x)) return rc;
    cur = 0;
    for (int x = -1; x >= -XTQ_MADAPT_GRID_HALF; --x)
        if (int rc = visit(x)) return rc;
    *mu = found ? best_x : 0;
    *c = found ? best : 0;
    return 0;
}

}  // namespace

int xtq_madapt_iterate(XtqMadaptRun *run, const XtqLogSumFn &S, double *hh, double *shat) {
    if (!known_model(run->model)) return kRcBadModel;
    const bool intreg = run->model == XTQ_INTREG;
    double mu = 0, s = 1, mu_p = -1, s_p = 0, c = run->logf0;
    int resets = 0;
    run->logf_dropped = false;
    for (int pass = 0; pass < XTQ_MADAPT_MAX_PASSES && resets < XTQ_MADAPT_MAX_RESETS; ++pass) {
        if (settled(mu, mu_p) && settled(s, s_p)) break;
        if (s < XTQ_MADAPT_SCALE_MIN) s = XTQ_MADAPT_SCALE_MIN;
        mu_p = mu;
        s_p = s;
        double T0 = 0, T1 = 0, T2 = 0;
        for (int j = 0; j < run->npoints; ++j) {
            if (break_poll(&poll_counter) && out_break) return out_break;
            const double a = run->nodes[j], w = run->weights[j];
            const double x = mu + a * kSqrtTwo * s;
            double sum = 0;
            if (int rc = S(x, &sum)) return rc;
            const double f = integrand(sum, c, x, run->sigma_u);
            const double cj = static_cast<double>(static_cast<long double>(f) *
                                                  std::exp(static_cast<long double>(a) * a) *
                                                  kSqrtTwo * s * w);
            T0 += cj;
            T1 += x * cj;
            T2 += x * x * cj;
        }
        mu = T1 / T0;
        const double var = T2 / T0 - mu * mu;
        s = var < 0 ? system_missing : std::sqrt(var);
        if (resets == 1 && !std::isfinite(mu)) {
            s = XTQ_MADAPT_SCALE_MIN;
            s_p = -1;
            mu_p = -1;
            run->logf_dropped = true;
            if (intreg) {
                if (int rc = intreg_grid(S, &mu, &c)) return rc;
                mu_p = mu - 1;
            } else {
                c = 0;
                mu = 0;
            }
            ++resets;
        }
        if (bad_value(mu)) {
            mu = 0;
            mu_p = -1;
            ++resets;
        }
        if (bad_value(s)) {
            s = XTQ_MADAPT_SCALE_MIN;
            s_p = -1;
        }
        if (intreg) {
            double at = 0;
            if (int rc = S(mu, &at)) return rc;
            if (at < system_missing) c = at;
        }
    }
    if (s < XTQ_MADAPT_SCALE_MIN / 2) {
        s = 1;
        mu = 0;
    }
    if (s == XTQ_MADAPT_SCALE_MIN && mu == 0) s = 1;
    *hh = mu;
    *shat = s;
    return 0;
}

int xtq_madapt_update(XtqQuadSpec *spec, XtqPanel *p) {
    const int n = spec->npoints > 0 ? spec->npoints : 0;
    std::vector<double> a(static_cast<size_t>(n)), w(static_cast<size_t>(n));
    for (int j = 0; j < n; ++j) {
        a[static_cast<size_t>(j)] = dsa_get_num(dsa_current, spec->node_var, j + 1);
        w[static_cast<size_t>(j)] = dsa_get_num(dsa_current, spec->weight_var, j + 1);
    }
    XtqMadaptRun run;
    run.model = spec->model;
    run.npoints = n;
    run.nodes = a.data();
    run.weights = w.data();
    run.sigma_u = p->sigma_u;
    run.logf0 = p->logf_var >= 1 ? dsa_get_num(dsa_current, p->logf_var, p->first_obs) : 0.0;
    p->model = spec->model;
    const XtqLogSumFn S = [p](double x, double *sum) { return xtq_panel_logsum(p, x, sum); };
    double hh = 0, shat = 1;
    const int rc = xtq_madapt_iterate(&run, S, &hh, &shat);
    if (run.logf_dropped) p->logf_var = -1;
    if (rc) return rc;
    p->hh = hh;
    p->shat = shat;
    return 0;
}
