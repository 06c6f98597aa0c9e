// Plain-quadrature panel evaluator (see the header).
//
// With v = sqrt(2) sigma_u the node values are z_tq = xb_t + v a_q, so
// dz/dtheta = v a_q / 2 and d2z/dtheta2 = v a_q / 4. The derivatives of
// ln L = ln sum_q w_q exp(C_q) follow from the node scores of C_q; summing
// them per node keeps the work at O(n (nobs k + k^2)).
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

}  // namespace

int xtq_panel_eval_plain(const XtqEvalPanel &p, const double *nodes, const double *weights,
                         int n, double theta, int todo, double *ll, double *g, double *H,
                         int stride) {
    const double v = kSqrtTwo * safe_sqrt(safe_exp(theta));
    const int k = p.m + 1;
    std::vector<double> omega(n > 0 ? static_cast<size_t>(n) : 0);
    double L = 0;
    for (int q = 0; q < n; ++q) {
        if (break_poll_coarse(&poll_counter) && out_break) return out_break;
        double C = 0;
        for (int t = 0; t < p.nobs; ++t) C += xtq_obs_terms(p.model, p.obs[t], p.obs[t].xb + v * nodes[q], 0).l;
        const double A = C < system_missing ? safe_exp(C - p.logscale) : 0;
        if (!(A < system_missing)) {
            *ll = system_missing;
            return 0;
        }
        omega[static_cast<size_t>(q)] = weights[q] * A;
        L += omega[static_cast<size_t>(q)];
    }
    if (!(L > XTQ_EVAL_MIN_LIK)) {
        *ll = system_missing;
        return 0;
    }
    *ll += p.weight * (p.logscale + safe_ln(L / kSqrtPi));
    if (todo == 0) return 0;

    // gbar: weighted mean of the node scores; M2: weighted mean of
    // (d2 C + dC dC'), both over the nodes' posterior weights omega_q / L.
    std::vector<double> gbar(static_cast<size_t>(k), 0.0), M2(static_cast<size_t>(k * k), 0.0);
    std::vector<double> s(static_cast<size_t>(k)), d2(static_cast<size_t>(k * k));
    for (int q = 0; q < n; ++q) {
        const double pw = omega[static_cast<size_t>(q)] / L;
        // A node with no weight adds nothing, and its scores may be 0/0 far
        // in the tail, which would poison every sum.
        if (pw == 0) continue;
        const double dz = v * nodes[q] / 2;  // dz/dtheta; d2z/dtheta2 = dz / 2
        std::fill(s.begin(), s.end(), 0.0);
        std::fill(d2.begin(), d2.end(), 0.0);
        for (int t = 0; t < p.nobs; ++t) {
            if (break_poll_coarse(&poll_counter) && out_break) return out_break;
            const XtqTerms tm = xtq_obs_terms(p.model, p.obs[t], p.obs[t].xb + v * nodes[q], 0);
            const double *xt = p.x + static_cast<size_t>(t) * static_cast<size_t>(p.m);
            for (int j = 0; j < k; ++j) {
                const double xj = j < p.m ? xt[j] : dz;
                s[static_cast<size_t>(j)] += tm.d1 * xj;
                for (int l = j; l < k; ++l) {
                    const double xl = l < p.m ? xt[l] : dz;
                    d2[static_cast<size_t>(j * k + l)] += tm.d2 * xj * xl;
                }
            }
            d2[static_cast<size_t>(p.m * k + p.m)] += tm.d1 * dz / 2;
        }
        for (int j = 0; j < k; ++j) {
            gbar[static_cast<size_t>(j)] += pw * s[static_cast<size_t>(j)];
            for (int l = j; l < k; ++l)
                M2[static_cast<size_t>(j * k + l)] +=
                    pw * (d2[static_cast<size_t>(j * k + l)] + s[static_cast<size_t>(j)] * s[static_cast<size_t>(l)]);
        }
    }
    for (int j = 0; j < k; ++j) {
        g[j] += p.weight * gbar[static_cast<size_t>(j)];
        for (int l = j; l < k; ++l)
            H[static_cast<size_t>(j) * static_cast<size_t>(stride) + static_cast<size_t>(l)] -=
                p.weight * (M2[static_cast<size_t>(j * k + l)] - gbar[static_cast<size_t>(j)] * gbar[static_cast<size_t>(l)]);
    }
    return 0;
}
