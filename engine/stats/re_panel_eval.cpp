// Panel evaluators of the random-intercept models (see the header).
//
// Both forms write the panel likelihood as L = sum_q omega_q with
// omega_q = exp(C_q + log-weight of node q), C_q the panel's log sum at
// z_tq = xb_t + u_q. Plain: u_q = sqrt(2) sigma_u a_q moves with theta
// (du/dtheta = u/2, d2u/dtheta2 = u/4). Adaptive: u_q = hh + sqrt(2) shat a_q
// is fixed and theta enters only through the normal density in the node's
// log weight. The derivatives of ln L then follow from per-node scores, so
// one routine serves both forms.
#include "engine/stats/re_panel_eval.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/expr/math_kernels.h"
#include "engine/interp/break_poll.h"
#include "engine/interp/output_prims.h"
#include "engine/system/numeric_limits.h"

namespace {

constexpr double kSqrtPi = 1.77245385090551602730;
constexpr double kSqrtTwo = 1.41421356237309504880;

int poll_counter = 0;

// Per node: where it sits, and how theta moves its log weight (dw, d2w) and
// its z values (dz, d2z).
struct Node {
    double u, omega, dw, d2w, dz, d2z;
};

double node_logsum(const XtqEvalPanel &p, double u) {
    double C = 0;
    for (int t = 0; t < p.nobs; ++t)
        C += xtq_obs_terms(p.model, p.obs[t], p.obs[t].xb + u, 0).l;
    return C;
}

// Adds the panel's gradient and negative Hessian; L is the sum of omega.
int add_derivatives(const XtqEvalPanel &p, const std::vector<Node> &nodes, double L, double *g,
                    double *H, int stride) {
    const int k = p.m + 1;
    const size_t ku = static_cast<size_t>(k);
    std::vector<double> gbar(ku, 0.0), M2(ku * ku, 0.0), s(ku), d2(ku * ku);
    for (const Node &nd : nodes) {
        const double pw = nd.omega / L;
        // A node with no weight adds nothing, and its scores may be 0/0 far
        // in the tail, which would poison every sum.
        if (pw == 0)
            continue;
        std::fill(s.begin(), s.end(), 0.0);
        std::fill(d2.begin(), d2.end(), 0.0);
        for (int t = 0; t < p.nobs; ++t) {
            if (break_poll_coarse(&poll_counter) && out_break)
                return out_break;
            const XtqTerms tm = xtq_obs_terms(p.model, p.obs[t], p.obs[t].xb + nd.u, 0);
            const double *xt = p.x + static_cast<size_t>(t) * static_cast<size_t>(p.m);
            for (int j = 0; j < k; ++j) {
                const double xj = j < p.m ? xt[j] : nd.dz;
                s[static_cast<size_t>(j)] += tm.d1 * xj;
                for (int l = j; l < k; ++l) {
                    const double xl = l < p.m ? xt[l] : nd.dz;
                    d2[static_cast<size_t>(j * k + l)] += tm.d2 * xj * xl;
                }
            }
            d2[ku * ku - 1] += tm.d1 * nd.d2z;
        }
        s[ku - 1] += nd.dw;
        d2[ku * ku - 1] += nd.d2w;
        for (size_t j = 0; j < ku; ++j) {
            gbar[j] += pw * s[j];
            for (size_t l = j; l < ku; ++l)
                M2[j * ku + l] += pw * (d2[j * ku + l] + s[j] * s[l]);
        }
    }
    for (size_t j = 0; j < ku; ++j) {
        g[j] += p.weight * gbar[j];
        for (size_t l = j; l < ku; ++l)
            H[j * static_cast<size_t>(stride) + l] -=
                p.weight * (M2[j * ku + l] - gbar[j] * gbar[l]);
    }
    return 0;
}

// Multiplies each node's weight (in omega) by its likelihood factor and sums
// them into *L. *ok false: the panel is missing and *ll says so. *floored:
// the sum was raised to the floor, a constant without derivatives. 0 or
// Break.
int sum_nodes(const XtqEvalPanel &p, std::vector<Node> &nodes, double *L, bool *ok, bool *floored,
              double *ll) {
    *ok = false;
    *floored = false;
    double sum = 0;
    for (Node &nd : nodes) {
        if (break_poll_coarse(&poll_counter) && out_break)
            return out_break;
        const double C = node_logsum(p, nd.u);
        const double A = C < system_missing ? safe_exp(C - p.logscale) : 0;
        if (!(A < system_missing)) {
            *ll = system_missing;
            return 0;
        }
        nd.omega *= A;
        sum += nd.omega;
    }
    if (!(sum > XTQ_EVAL_MIN_LIK)) {
        if (!p.floor_count) {
            *ll = system_missing;
            return 0;
        }
        ++*p.floor_count;
        sum = XTQ_EVAL_MIN_LIK;
        *floored = true;
    }
    *L = sum;
    *ok = true;
    return 0;
}

} // namespace

int xtq_panel_eval_plain(const XtqEvalPanel &p, const double *nodes, const double *weights, int n,
                         double theta, int todo, double *ll, double *g, double *H, int stride) {
    const double v = kSqrtTwo * safe_sqrt(safe_exp(theta));
    std::vector<Node> nd;
    for (int q = 0; q < n; ++q) {
        const double u = v * nodes[q];
        nd.push_back({u, weights[q], 0, 0, u / 2, u / 4});
    }
    double L = 0;
    bool ok = false, floored = false;
    if (int rc = sum_nodes(p, nd, &L, &ok, &floored, ll))
        return rc;
    if (!ok)
        return 0;
    *ll += p.weight * (p.logscale + safe_ln(L / kSqrtPi));
    return todo == 0 || floored ? 0 : add_derivatives(p, nd, L, g, H, stride);
}

int xtq_panel_eval_adapt(const XtqEvalPanel &p, const double *nodes, const double *weights, int n,
                         double theta, int todo, double shat, double hh, double *ll, double *g,
                         double *H, int stride) {
    if (shat == 1.0 && hh == 0.0)
        return xtq_panel_eval_plain(p, nodes, weights, n, theta, todo, ll, g, H, stride);
    const double sigma = safe_sqrt(safe_exp(theta));
    std::vector<Node> nd;
    for (int q = 0; q < n; ++q) {
        const double a = nodes[q];
        const double u = hh + shat * kSqrtTwo * a;
        const double r2 = u * u / (2 * sigma * sigma);
        const double w = safe_exp(-r2) * safe_exp(a * a) * weights[q] * shat / (sigma * kSqrtPi);
        nd.push_back({u, w, r2 - 0.5, -r2, 0, 0});
    }
    double L = 0;
    bool ok = false, floored = false;
    if (int rc = sum_nodes(p, nd, &L, &ok, &floored, ll))
        return rc;
    if (!ok)
        return 0;
    *ll += p.weight * (p.logscale + safe_ln(L));
    return todo == 0 || floored ? 0 : add_derivatives(p, nd, L, g, H, stride);
}
