// Panel integrands of the random-effects quadrature family: for one panel
// and one value x of its random effect, the panel's likelihood given x times
// the normal density of x (standard deviation sigma_u), and its first two
// derivatives in x, for the models of XtqModel.
//
// The per-observation log likelihood and its derivatives in the linear
// predictor (xtq_obs_terms) are the kernels; the integrand routines sum them
// over the panel's rows of the dataset, and xtq_panel_loglik sums them over
// arrays for callers that hold a panel in memory. Sums run in row order.
//
// Needs: the normal distribution and log-gamma kernels, the safe
// elementary functions, the dataset store, the Break poll.
#pragma once
#include <cstdint>

#include "engine/stats/re_quad_points.h"

// intreg censoring types (truncated value of the censoring variable); any
// other value is an interval.
constexpr int XTQ_CENS_POINT = 1;
constexpr int XTQ_CENS_LEFT = 2;
constexpr int XTQ_CENS_RIGHT = 3;

// One observation's inputs. q: +1 or -1 (response not 0 / exactly 0) for
// the binary models; y: the count for Poisson, y1 for intreg; y2: intreg's
// upper bound; cens: intreg's censoring type.
struct XtqObs {
    double xb = 0;
    int32_t q = 1;
    double y = 0;
    double y2 = 0;
    int cens = XTQ_CENS_POINT;
};

struct XtqTerms {
    double l, d1, d2;
};

// The signed inverse Mills ratio s phi(z) / Phi(s z), s = +1 or -1: the
// derivative of ln Phi(s z) in z. Past s z < -30 an asymptotic series
// replaces the ratio of two underflowing values.
double re_mills_ratio(int s, double z);

// l, l', l'' of one observation at eta = xb + x. sigma_e: intreg only.
XtqTerms xtq_obs_terms(int model, const XtqObs &o, double eta, double sigma_e);

struct XtqPanel;
using XtqIntegrandFn = int (*)(double x, double *out, XtqPanel *p);

// Field order as the family's commands fill it; variables are 1-based.
struct XtqPanel {
    int32_t xb_var = 0;
    int32_t response_var = 0;
    int32_t response2_var = 0;
    int32_t censor_var = 0;
    int32_t sign_var = 0;
    int32_t first_obs = 1;
    int32_t last_obs = 0;
    int32_t logf_var = -1;
    double sigma_u = 1;
    double shat = 1;
    double hh = 0;
    double sigma_e = 1;
    XtqIntegrandFn f = nullptr, df = nullptr, d2f = nullptr;
    int32_t model = XTQ_PROBIT;  // the model the routines were chosen for
};

// Sets p->f, p->df, p->d2f (and p->model) for model; false for a code that
// is not a model.
bool xtq_select_integrands(XtqPanel *p, int model);

// The panel's sum of observation log likelihoods at random effect x, for
// p->model over p's rows: 0 or Break.
int xtq_panel_logsum(XtqPanel *p, double x, double *S);

// The integrand routines by model, as the family calls them directly.
int xtq_probit_f(double x, double *out, XtqPanel *p);
int xtq_probit_df(double x, double *out, XtqPanel *p);
int xtq_probit_d2f(double x, double *out, XtqPanel *p);
int xtq_logit_f(double x, double *out, XtqPanel *p);
int xtq_logit_df(double x, double *out, XtqPanel *p);
int xtq_logit_d2f(double x, double *out, XtqPanel *p);
int xtq_cloglog_f(double x, double *out, XtqPanel *p);
int xtq_cloglog_df(double x, double *out, XtqPanel *p);
int xtq_cloglog_d2f(double x, double *out, XtqPanel *p);
int xtq_poisson_f(double x, double *out, XtqPanel *p);
int xtq_poisson_df(double x, double *out, XtqPanel *p);
int xtq_poisson_d2f(double x, double *out, XtqPanel *p);
int xtq_intreg_f(double x, double *out, XtqPanel *p);
int xtq_intreg_df(double x, double *out, XtqPanel *p);
int xtq_intreg_d2f(double x, double *out, XtqPanel *p);

// The log likelihood of one panel held in arrays, by the n-point rule with
// the family's change of variable at location hh and scale shat (0 and 1:
// the ordinary rule): ln sum_j w_j exp(a_j^2) sqrt(2) shat f(x_j) with
// x_j = hh + sqrt(2) shat a_j. 0 or XTQ_RC_NO_ROOT; *ll is "." when the
// panel's likelihood underflows to 0.
int xtq_panel_loglik(int model, const XtqObs *obs, int nobs, double sigma_u, double sigma_e,
                     int npoints, double hh, double shat, double *ll);
