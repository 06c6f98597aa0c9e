// Random-intercept linear regression panel likelihood (see the header).
//
// With d = T su^2 + se^2 and G = su^2 / (d se^2), minus twice the log
// likelihood is, up to T ln 2 pi,
//   F = ln d + (2T - 2) ln se + S2 / se^2 - S1^2 G,
// S1 and S2 the sum and the sum of squares of the residuals. G is taken as
// the product su^2 * (1/d) * (1/se^2) so that its derivatives stay finite at
// su = 0.
#include "engine/stats/re_regress_kernel.h"

#include <cmath>
#include <vector>

namespace {

constexpr double kLn2Pi = 1.8378770664093454836;

}  // namespace

void re_ll_regress_panel(const XtqEvalPanel &p, double pu, double pe, int todo, double *ll,
                         double *g, double *H, int stride) {
    const double u = std::fabs(pu), s = std::fabs(pe);
    const double T = p.nobs;
    double S1 = 0, S2 = 0;
    for (int t = 0; t < p.nobs; ++t) {
        const double e = p.obs[t].y - p.obs[t].xb;
        S1 += e;
        S2 += e * e;
    }
    const double d = T * u * u + s * s;
    const double r = u * u / d;
    *ll -= 0.5 * p.weight *
           (std::log(T * u * u / (s * s) + 1) + S2 / (s * s) - r * S1 * S1 / (s * s) +
            T * (kLn2Pi + std::log(s * s)));
    if (todo == 0) return;

    const size_t m = static_cast<size_t>(p.m), iu = m, ie = m + 1,
                 st = static_cast<size_t>(stride);
    std::vector<double> X1(m, 0.0), Xe(m, 0.0), XX(m * m, 0.0);
    for (int t = 0; t < p.nobs; ++t) {
        const double e = p.obs[t].y - p.obs[t].xb;
        const double *xt = p.x + static_cast<size_t>(t) * m;
        for (size_t j = 0; j < m; ++j) {
            X1[j] += xt[j];
            Xe[j] += xt[j] * e;
            for (size_t l = j; l < m; ++l) XX[j * m + l] += xt[j] * xt[l];
        }
    }
    // d and its derivatives in u and s.
    const double du = 2 * T * u, ds = 2 * s, duu = 2 * T, dss = 2;
    // P = u^2, Q = 1/d, R = 1/s^2.
    const double P = u * u, Pu = 2 * u, Puu = 2;
    const double Q = 1 / d, Qu = -du / (d * d), Qs = -ds / (d * d);
    const double Quu = -duu / (d * d) + 2 * du * du / (d * d * d);
    const double Qss = -dss / (d * d) + 2 * ds * ds / (d * d * d);
    const double Qus = 2 * du * ds / (d * d * d);
    const double R = 1 / (s * s), Rs = -2 / (s * s * s), Rss = 6 / (s * s * s * s);
    const double G = P * Q * R;
    const double Gu = R * (Pu * Q + P * Qu), Gs = P * (Qs * R + Q * Rs);
    const double Guu = R * (Puu * Q + 2 * Pu * Qu + P * Quu);
    const double Gss = P * (Qss * R + 2 * Qs * Rs + Q * Rss);
    const double Gus = Pu * (Qs * R + Q * Rs) + P * (Qus * R + Qu * Rs);
    const double S1s = S1 * S1;
    const double Fu = du / d - S1s * Gu;
    const double Fs = ds / d + (2 * T - 2) / s - 2 * S2 / (s * s * s) - S1s * Gs;
    const double Fuu = duu / d - du * du / (d * d) - S1s * Guu;
    const double Fss = dss / d - ds * ds / (d * d) - (2 * T - 2) / (s * s) +
                       6 * S2 / (s * s * s * s) - S1s * Gss;
    const double Fus = -du * ds / (d * d) - S1s * Gus;
    const double sgu = pu >= 0 ? 1.0 : -1.0, sge = pe >= 0 ? 1.0 : -1.0;
    // ll = -F w / 2: the gradient is -w/2 dF, minus the Hessian +w/2 d2F.
    const double h = 0.5 * p.weight;
    for (size_t j = 0; j < m; ++j) {
        const double Fb = -2 * Xe[j] / (s * s) + 2 * S1 * X1[j] * G;
        g[j] -= h * Fb;
        for (size_t l = j; l < m; ++l)
            H[j * st + l] += h * (2 * XX[j * m + l] / (s * s) - 2 * X1[j] * X1[l] * G);
        H[j * st + iu] += h * sgu * 2 * S1 * X1[j] * Gu;
        H[j * st + ie] += h * sge * (4 * Xe[j] / (s * s * s) + 2 * S1 * X1[j] * Gs);
    }
    g[iu] -= h * sgu * Fu;
    g[ie] -= h * sge * Fs;
    H[iu * st + iu] += h * Fuu;
    H[iu * st + ie] += h * sgu * sge * Fus;
    H[ie * st + ie] += h * Fss;
}
