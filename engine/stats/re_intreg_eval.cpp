// Interval-regression panel evaluators (see the header).
//
// As for the binary models, L = sum_q omega_q and the derivatives of ln L
// come from per-node scores s_q and second derivatives D_q of ln omega_q:
// d ln L = sum pi_q s_q, d2 ln L = sum pi_q (D_q + s_q s_q') - gbar gbar',
// pi_q = omega_q / L. Plain: the node sits at u_q = sigma_u sqrt(2) a_q and
// sigma_u moves it (du = sqrt(2) a_q). Adaptive: u_q is fixed and sigma_u
// enters only through the normal density in omega_q.
#include "engine/stats/re_intreg_eval.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/expr/math_kernels.h"
#include "engine/expr/num_normal.h"
#include "engine/interp/break_poll.h"
#include "engine/interp/output_prims.h"
#include "engine/system/numeric_limits.h"

namespace {

constexpr double kSqrtPi = 1.77245385090551602730;
constexpr double kSqrtTwo = 1.41421356237309504880;
constexpr double kTwoPi = 6.283185307179586476925287;

int poll_counter = 0;

double sign_of(double p) { return p >= 0 ? 1.0 : -1.0; }

double density(double r) { return safe_exp(-r * r / 2) / safe_sqrt(kTwoPi); }

// Where node q sits, its weight before the panel's likelihood, and how
// sigma_u moves its location (du) and its log weight (dw, d2w).
struct Node {
    double u, omega, du, dw, d2w;
};

double node_logsum(const XtqEvalPanel &p, double u, double se) {
    double C = 0;
    for (int t = 0; t < p.nobs; ++t) C += xtq_intreg_terms(p.obs[t], p.obs[t].xb + u, se).l;
    return C;
}

// Multiplies each node's weight by its likelihood factor and sums them.
// *state: 0 usable, 1 the panel is missing (*ll says so), 2 floored.
int sum_nodes(const XtqEvalPanel &p, double se, std::vector<Node> &nodes, double *L, int *state,
              double *ll) {
    double sum = 0;
    *state = 1;
    for (Node &nd : nodes) {
        if (break_poll_coarse(&poll_counter) && out_break) return out_break;
        const double C = node_logsum(p, nd.u, se);
        const double A = C < system_missing ? safe_exp(C - p.logscale) : 0;
        if (!(A < system_missing)) {
            *ll = system_missing;
            return 0;
        }
        nd.omega *= A;
        sum += nd.omega;
    }
    if (sum > XTQ_EVAL_MIN_LIK) {
        *L = sum;
        *state = 0;
    } else if (p.floor_count) {
        ++*p.floor_count;
        *L = XTQ_EVAL_MIN_LIK;
        *state = 2;
    } else {
        *ll = system_missing;
    }
    return 0;
}

int add_derivatives(const XtqEvalPanel &p, const std::vector<Node> &nodes, double L, double pu,
                    double pe, double *g, double *H, int stride) {
    const size_t m = static_cast<size_t>(p.m), k = m + 2, iu = m, ie = m + 1;
    const double su = sign_of(pu), se = sign_of(pe), sigma_e = std::fabs(pe);
    std::vector<double> gbar(k, 0.0), M2(k * k, 0.0), s(k), D(k * k);
    for (const Node &nd : nodes) {
        const double pw = nd.omega / L;
        // A node without weight adds nothing, and its terms far in the tail
        // may be 0/0.
        if (pw == 0) continue;
        std::fill(s.begin(), s.end(), 0.0);
        std::fill(D.begin(), D.end(), 0.0);
        for (int t = 0; t < p.nobs; ++t) {
            if (break_poll_coarse(&poll_counter) && out_break) return out_break;
            const XtqIntregTerms tm = xtq_intreg_terms(p.obs[t], p.obs[t].xb + nd.u, sigma_e);
            const double *xt = p.x + static_cast<size_t>(t) * m;
            for (size_t j = 0; j < m; ++j) {
                s[j] += xt[j] * tm.lm;
                for (size_t l = j; l < m; ++l) D[j * k + l] += xt[j] * xt[l] * tm.lmm;
                D[j * k + iu] += su * xt[j] * tm.lmm * nd.du;
                D[j * k + ie] += se * xt[j] * tm.lms;
            }
            s[iu] += su * tm.lm * nd.du;
            s[ie] += se * tm.ls;
            D[iu * k + iu] += tm.lmm * nd.du * nd.du;
            D[iu * k + ie] += su * se * tm.lms * nd.du;
            D[ie * k + ie] += tm.lss;
        }
        s[iu] += su * nd.dw;
        D[iu * k + iu] += nd.d2w;
        for (size_t j = 0; j < k; ++j) {
            gbar[j] += pw * s[j];
            for (size_t l = j; l < k; ++l) M2[j * k + l] += pw * (D[j * k + l] + s[j] * s[l]);
        }
    }
    const size_t st = static_cast<size_t>(stride);
    for (size_t j = 0; j < k; ++j) {
        g[j] += p.weight * gbar[j];
        for (size_t l = j; l < k; ++l) H[j * st + l] -= p.weight * (M2[j * k + l] - gbar[j] * gbar[l]);
    }
    return 0;
}

int finish(const XtqEvalPanel &p, std::vector<Node> &nd, double pu, double pe, bool plain, int todo,
           double *ll, double *g, double *H, int stride) {
    double L = 0;
    int state = 0;
    if (int rc = sum_nodes(p, std::fabs(pe), nd, &L, &state, ll)) return rc;
    if (state == 1) return 0;
    *ll += p.weight * (p.logscale + safe_ln(plain ? L / kSqrtPi : L));
    // A floored panel's likelihood is a constant: it has no derivatives.
    if (todo == 0 || state == 2) return 0;
    return add_derivatives(p, nd, L, pu, pe, g, H, stride);
}

}  // namespace

XtqIntregTerms xtq_intreg_terms(const XtqObs &o, double mu, double se) {
    const double se2 = se * se;
    switch (o.cens) {
    case XTQ_CENS_POINT: {
        const double r = (o.y - mu) / se;
        return {-0.5 * (safe_ln(kTwoPi * se2) + r * r), r / se, -1 / se2, (r * r - 1) / se,
                (1 - 3 * r * r) / se2, -2 * r / se2};
    }
    case XTQ_CENS_LEFT:
    case XTQ_CENS_RIGHT: {
        const bool left = o.cens == XTQ_CENS_LEFT;
        const int s = left ? 1 : -1;
        const double r = ((left ? o.y2 : o.y) - mu) / se;
        const double lam = re_mills_ratio(s, r);
        return {normal_log_cdf(s * r),
                -lam / se,
                -lam * (r + lam) / se2,
                -r * lam / se,
                (2 * r * lam - r * r * r * lam - r * r * lam * lam) / se2,
                (lam * (1 - r * lam) - r * r * lam) / se2};
    }
    default: {
        const double r1 = (o.y - mu) / se, r2 = (o.y2 - mu) / se;
        const double Q = normal_cdf(r2) - normal_cdf(r1);
        const double l = safe_ln(Q);
        if (!(Q > XTQ_EVAL_MIN_LIK)) return {l, 0, 0, 0, 0, 0};
        const double f1 = density(r1), f2 = density(r2);
        const double C = (f2 - f1) / Q;
        const double N = -(f2 * r2 - f1 * r1) / (se * Q);
        const double cb = ((1 - r2 * r2) * f2 - (1 - r1 * r1) * f1) / Q;
        const double cc = -(f2 * r2 * (r2 * r2 - 2) - f1 * r1 * (r1 * r1 - 2)) / (se2 * Q);
        return {l, -C / se, -(C * C - se * N) / se2, N, cc - N * N, cb / se2 + C * N / se};
    }
    }
}

int xtq_intreg_eval_plain(const XtqEvalPanel &p, const double *nodes, const double *weights, int n,
                          double pu, double pe, int todo, double *ll, double *g, double *H,
                          int stride) {
    const double c = std::fabs(pu) * kSqrtTwo;
    std::vector<Node> nd;
    nd.reserve(static_cast<size_t>(std::max(n, 0)));
    for (int q = 0; q < n; ++q) nd.push_back({c * nodes[q], weights[q], kSqrtTwo * nodes[q], 0, 0});
    return finish(p, nd, pu, pe, true, todo, ll, g, H, stride);
}

int xtq_intreg_eval_adapt(const XtqEvalPanel &p, const double *nodes, const double *weights, int n,
                          double pu, double pe, int todo, double shat, double hh, double *ll,
                          double *g, double *H, int stride) {
    if (shat == 1.0 && hh == 0.0)
        return xtq_intreg_eval_plain(p, nodes, weights, n, pu, pe, todo, ll, g, H, stride);
    const double su = std::fabs(pu);
    std::vector<Node> nd;
    nd.reserve(static_cast<size_t>(std::max(n, 0)));
    for (int q = 0; q < n; ++q) {
        const double a = nodes[q];
        const double u = hh + shat * kSqrtTwo * a;
        const double w =
            safe_exp(-u * u / (2 * su * su)) * safe_exp(a * a) * weights[q] * shat / (su * kSqrtPi);
        const double u2 = u * u;
        nd.push_back({u, w, 0, u2 / (su * su * su) - 1 / su, 1 / (su * su) - 3 * u2 / (su * su * su * su)});
    }
    return finish(p, nd, pu, pe, false, todo, ll, g, H, stride);
}
