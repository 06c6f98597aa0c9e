// Panel integrands of the random-effects models (see the header).
#include "engine/stats/re_panel_integrands.h"

#include <cmath>
#include <vector>

#include "engine/data/dsa_cells.h"
#include "engine/data/dsa_store.h"
#include "engine/expr/math_kernels.h"
#include "engine/expr/num_gamma.h"
#include "engine/expr/num_normal.h"
#include "engine/interp/break_poll.h"
#include "engine/interp/output_prims.h"
#include "engine/system/numeric_limits.h"

namespace {

constexpr double kTwoPi = 6.283185307179586476925287;
constexpr double kSqrtTwo = 1.41421356237309504880;

double phi(double z) { return std::exp(-z * z / 2) / std::sqrt(kTwoPi); }

XtqTerms binary_probit(double q, double eta) {
    const double z = q * eta;
    // Far in the tail phi and Phi both underflow; the series keeps the ratio.
    const double lambda = re_mills_ratio(q < 0 ? -1 : 1, eta);
    return {normal_log_cdf(z), lambda, lambda * (-lambda - q * z)};
}

XtqTerms binary_logit(double q, double eta) {
    const double e = safe_exp(-q * eta);
    const double e2 = safe_exp(-2 * q * eta);
    const double l = safe_ln(1 / (e + 1));
    const double d1 = q * e / (1 + e);
    const double d2 = (2 * e2 / ((1 + e) * (1 + e)) - e / (1 + e)) + (-e2 / ((1 + e) * (1 + e)));
    return {l, d1, d2};
}

XtqTerms binary_cloglog(double q, double eta) {
    const double u = safe_exp(eta);
    // A failure's term is -e^eta with both derivatives the same; the general
    // form divides by e^(-e^eta), which underflows to 0/0 past eta ~ 6.6.
    if (q < 0) return {-u, -u, -u};
    const double t = safe_exp(-u);
    const double u2 = safe_exp(2 * eta);
    const double l = q > 0 ? safe_ln(1 - t) : -u;
    const double W = (q > 0 ? 1.0 : 0.0) - q * t;
    const double d1 = q * u * t / W;
    const double d2 = -(q * u * t) * (q * u * t) / (W * W) + q * (u * t - u2 * t) / W;
    return {l, d1, d2};
}

XtqTerms poisson(double y, double eta) {
    const double mu = safe_exp(eta);
    return {y * eta - mu - num_lngamma(y + 1), y - mu, -mu};
}

XtqTerms intreg(const XtqObs &o, double eta, double se) {
    switch (o.cens) {
    case XTQ_CENS_POINT: {
        const double z1 = (o.y - eta) / se;
        return {-0.5 * (safe_ln(kTwoPi * (se * se)) + z1 * z1), z1 / se, -1 / (se * se)};
    }
    case XTQ_CENS_LEFT: {
        const double z2 = (o.y2 - eta) / se;
        const double m = phi(z2) / (normal_cdf(z2) * se);
        return {normal_log_cdf(z2), -m, -m * m - z2 * m / se};
    }
    case XTQ_CENS_RIGHT: {
        const double z1 = (o.y - eta) / se;
        const double lambda = phi(z1) / (normal_cdf(-z1) * se);
        return {normal_log_cdf(-z1), lambda, -lambda * lambda + z1 * lambda / se};
    }
    default: {
        const double z1 = (o.y - eta) / se, z2 = (o.y2 - eta) / se;
        const double D = normal_cdf(z2) - normal_cdf(z1);
        const double lambda = (phi(z1) - phi(z2)) / (D * se);
        return {safe_ln(D), lambda,
                -lambda * lambda + (z1 * phi(z1) - z2 * phi(z2)) / (D * (se * se))};
    }
    }
}

// The normal factor and the derivatives from the panel sums S, S1, S2.
void combine(double S, double logF0, double S1, double S2, double x, double sigma, int order,
             double out[3]) {
    const double d = S - logF0;
    const double L = d < system_missing ? safe_exp(d) : 0.0;
    const double f = L < system_missing
                         ? L * std::exp(-x * x / (sigma * (sigma * 2))) / (sigma * std::sqrt(kTwoPi))
                         : system_missing;
    out[0] = f;
    if (order < 1) return;
    const double df = -x * f / (sigma * sigma) + S1 * f;
    out[1] = df;
    if (order < 2) return;
    out[2] = -f / (sigma * sigma) - x * df / (sigma * sigma) + S1 * df + S2 * f;
}

XtqObs read_obs(const XtqPanel *p, int t) {
    XtqObs o;
    o.xb = dsa_get_num(dsa_current, p->xb_var, t);
    switch (p->model) {
    case XTQ_PROBIT:
    case XTQ_LOGIT:
    case XTQ_CLOGLOG:
        o.q = dsa_get_i32(dsa_current, p->sign_var, t);
        break;
    case XTQ_POISSON:
        o.y = dsa_get_num(dsa_current, p->response_var, t);
        break;
    default: {
        const double c = dsa_get_num(dsa_current, p->censor_var, t);
        o.cens = std::isfinite(c) && std::fabs(c) < 2147483647.0 ? static_cast<int>(c) : 0;
        // Only the bounds the type uses are read.
        if (o.cens != XTQ_CENS_LEFT) o.y = dsa_get_num(dsa_current, p->response_var, t);
        if (o.cens != XTQ_CENS_POINT && o.cens != XTQ_CENS_RIGHT)
            o.y2 = dsa_get_num(dsa_current, p->response2_var, t);
    }
    }
    return o;
}

int poll_counter = 0;

// order 0: f; 1: f and df; 2: f, df and d2f, in one pass per sum.
int integrand(int model, double x, XtqPanel *p, int order, double out[3]) {
    const double logF0 =
        p->logf_var >= 1 ? dsa_get_num(dsa_current, p->logf_var, p->first_obs) : 0.0;
    double S = 0, S1 = 0, S2 = 0;
    for (int t = p->first_obs; t <= p->last_obs; ++t) {
        if (break_poll_coarse(&poll_counter) && out_break) return out_break;
        const XtqObs o = read_obs(p, t);
        const XtqTerms k = xtq_obs_terms(model, o, o.xb + x, p->sigma_e);
        S += k.l;
        S1 += k.d1;
        S2 += k.d2;
    }
    combine(S, logF0, S1, S2, x, p->sigma_u, order, out);
    return 0;
}

}  // namespace

int xtq_panel_logsum(XtqPanel *p, double x, double *S) {
    double sum = 0;
    for (int t = p->first_obs; t <= p->last_obs; ++t) {
        if (break_poll_coarse(&poll_counter) && out_break) return out_break;
        const XtqObs o = read_obs(p, t);
        sum += xtq_obs_terms(p->model, o, o.xb + x, p->sigma_e).l;
    }
    *S = sum;
    return 0;
}

namespace {

template <int Model, int Order>
int integrand_fn(double x, double *out, XtqPanel *p) {
    double v[3];
    if (int rc = integrand(Model, x, p, Order, v)) return rc;
    *out = v[Order];
    return 0;
}

}  // namespace

double re_mills_ratio(int s, double z) {
    constexpr double kSeriesFrom = -30;
    if (s * z >= kSeriesFrom) return s * phi(z) / normal_cdf(s * z);
    const double u = 1 / (z * z);
    const double D = 1 - (1 - (1 - (1 - (1 - 9 * u) * 7 * u) * 5 * u) * 3 * u) * u;
    return -z / D;
}

XtqTerms xtq_obs_terms(int model, const XtqObs &o, double eta, double sigma_e) {
    switch (model) {
    case XTQ_PROBIT: return binary_probit(o.q, eta);
    case XTQ_LOGIT: return binary_logit(o.q, eta);
    case XTQ_CLOGLOG: return binary_cloglog(o.q, eta);
    case XTQ_POISSON: return poisson(o.y, eta);
    default: return intreg(o, eta, sigma_e);
    }
}

int xtq_probit_f(double x, double *out, XtqPanel *p) { return integrand_fn<XTQ_PROBIT, 0>(x, out, p); }
int xtq_probit_df(double x, double *out, XtqPanel *p) { return integrand_fn<XTQ_PROBIT, 1>(x, out, p); }
int xtq_probit_d2f(double x, double *out, XtqPanel *p) { return integrand_fn<XTQ_PROBIT, 2>(x, out, p); }
int xtq_logit_f(double x, double *out, XtqPanel *p) { return integrand_fn<XTQ_LOGIT, 0>(x, out, p); }
int xtq_logit_df(double x, double *out, XtqPanel *p) { return integrand_fn<XTQ_LOGIT, 1>(x, out, p); }
int xtq_logit_d2f(double x, double *out, XtqPanel *p) { return integrand_fn<XTQ_LOGIT, 2>(x, out, p); }
int xtq_cloglog_f(double x, double *out, XtqPanel *p) { return integrand_fn<XTQ_CLOGLOG, 0>(x, out, p); }
int xtq_cloglog_df(double x, double *out, XtqPanel *p) { return integrand_fn<XTQ_CLOGLOG, 1>(x, out, p); }
int xtq_cloglog_d2f(double x, double *out, XtqPanel *p) { return integrand_fn<XTQ_CLOGLOG, 2>(x, out, p); }
int xtq_poisson_f(double x, double *out, XtqPanel *p) { return integrand_fn<XTQ_POISSON, 0>(x, out, p); }
int xtq_poisson_df(double x, double *out, XtqPanel *p) { return integrand_fn<XTQ_POISSON, 1>(x, out, p); }
int xtq_poisson_d2f(double x, double *out, XtqPanel *p) { return integrand_fn<XTQ_POISSON, 2>(x, out, p); }
int xtq_intreg_f(double x, double *out, XtqPanel *p) { return integrand_fn<XTQ_INTREG, 0>(x, out, p); }
int xtq_intreg_df(double x, double *out, XtqPanel *p) { return integrand_fn<XTQ_INTREG, 1>(x, out, p); }
int xtq_intreg_d2f(double x, double *out, XtqPanel *p) { return integrand_fn<XTQ_INTREG, 2>(x, out, p); }

bool xtq_select_integrands(XtqPanel *p, int model) {
    struct Row {
        int model;
        XtqIntegrandFn f, df, d2f;
    };
    static constexpr Row kRows[] = {
        {XTQ_PROBIT, xtq_probit_f, xtq_probit_df, xtq_probit_d2f},
        {XTQ_LOGIT, xtq_logit_f, xtq_logit_df, xtq_logit_d2f},
        {XTQ_CLOGLOG, xtq_cloglog_f, xtq_cloglog_df, xtq_cloglog_d2f},
        {XTQ_POISSON, xtq_poisson_f, xtq_poisson_df, xtq_poisson_d2f},
        {XTQ_INTREG, xtq_intreg_f, xtq_intreg_df, xtq_intreg_d2f},
    };
    for (const Row &r : kRows)
        if (r.model == model) {
            p->f = r.f;
            p->df = r.df;
            p->d2f = r.d2f;
            p->model = model;
            return true;
        }
    return false;
}

int xtq_panel_loglik(int model, const XtqObs *obs, int nobs, double sigma_u, double sigma_e,
                     int npoints, double hh, double shat, double *ll) {
    std::vector<double> a(static_cast<size_t>(npoints)), w(static_cast<size_t>(npoints));
    if (int rc = xtre_gh_rule(npoints, a.data(), w.data())) return rc;
    double sum = 0;
    for (int j = 0; j < npoints; ++j) {
        const double x = hh + kSqrtTwo * shat * a[static_cast<size_t>(j)];
        double S = 0;
        for (int t = 0; t < nobs; ++t) S += xtq_obs_terms(model, obs[t], obs[t].xb + x, sigma_e).l;
        double v[3];
        combine(S, 0.0, 0.0, 0.0, x, sigma_u, 0, v);
        const double aj = a[static_cast<size_t>(j)];
        sum += w[static_cast<size_t>(j)] * std::exp(aj * aj) * kSqrtTwo * shat * v[0];
    }
    *ll = sum > 0 && sum < system_missing ? std::log(sum) : system_missing;
    return 0;
}
