// Implicit QL iteration on a symmetric tridiagonal matrix (see the header).
#include "engine/stats/tridiag_ql.h"

#include <cmath>
#include <utility>

// Moler-Morrison iteration: converges cubically with no square root of a
// possibly overflowing sum.
double pythag(double a, double b) {
    double p = std::fmax(std::fabs(a), std::fabs(b));
    if (p == 0.0) return 0.0;
    // The iteration never settles on an infinity or a NaN.
    if (!std::isfinite(p)) return std::fabs(a) + std::fabs(b);
    volatile double r = std::fmin(std::fabs(a), std::fabs(b)) / p;
    r = r * r;
    for (;;) {
        volatile double t = 4.0 + r;
        if (t == 4.0) break;
        double s = r / t;
        double u = 1.0 + 2.0 * s;
        p = u * p;
        double q = s / u;
        r = q * q * r;
    }
    return p;
}

namespace {

void sort_decreasing(int n, double *d, double *z, int ld) {
    for (int i = 0; i < n - 1; ++i) {
        int k = i;
        for (int j = i + 1; j < n; ++j)
            if (d[j] > d[k]) k = j;
        if (k == i) continue;
        std::swap(d[i], d[k]);
        for (int r = 0; r < n; ++r) std::swap(z[r * ld + i], z[r * ld + k]);
    }
}

void sign_by_sum(int n, double *z, int ld) {
    for (int j = 0; j < n; ++j) {
        double s = 0.0;
        for (int r = 0; r < n; ++r) s += z[r * ld + j];
        if (s < 0.0)
            for (int r = 0; r < n; ++r) z[r * ld + j] = -z[r * ld + j];
    }
}

}  // namespace

int tql_eigen(int n, double *d, double *e, double *z, int ld) {
    if (n <= 1) return 0;
    for (int i = 1; i < n; ++i) e[i - 1] = e[i];
    e[n - 1] = 0.0;

    double f = 0.0, tst1 = 0.0;
    for (int l = 0; l < n; ++l) {
        int sweeps = 0;
        double h = std::fabs(d[l]) + std::fabs(e[l]);
        if (tst1 < h) tst1 = h;
        int m = l;
        // e[n-1] is 0, so the search always stops at n-1.
        for (; m < n - 1; ++m) {
            volatile double tst2 = tst1 + std::fabs(e[m]);
            if (tst2 == tst1) break;
        }
        while (m != l) {
            if (sweeps == TQL_MAX_SWEEPS) return TQL_RC_NO_CONVERGENCE;
            ++sweeps;
            int l1 = l + 1, l2 = l1 + 1;
            double g = d[l];
            double p = (d[l1] - g) / (2.0 * e[l]);
            double r = pythag(p, 1.0);
            d[l] = e[l] / (p + (p >= 0.0 ? r : -r));
            d[l1] = e[l] * (p + (p >= 0.0 ? r : -r));
            double dl1 = d[l1];
            h = g - d[l];
            for (int i = l2; i < n; ++i) d[i] -= h;
            f += h;

            p = d[m];
            double c = 1.0, c2 = 1.0, c3 = 1.0, s = 0.0, s2 = 0.0;
            double el1 = e[l1];
            for (int i = m - 1; i >= l; --i) {
                c3 = c2;
                c2 = c;
                s2 = s;
                g = c * e[i];
                h = c * p;
                r = pythag(p, e[i]);
                e[i + 1] = s * r;
                s = e[i] / r;
                c = p / r;
                p = c * d[i] - s * g;
                d[i + 1] = h + s * (c * g + s * d[i]);
                for (int k = 0; k < n; ++k) {
                    double *zk = z + k * ld;
                    h = zk[i + 1];
                    zk[i + 1] = s * zk[i] + c * h;
                    zk[i] = c * zk[i] - s * h;
                }
            }
            p = -s * s2 * c3 * el1 * e[l] / dl1;
            e[l] = s * p;
            d[l] = c * p;
            // As tql2: only e[l] is re-tested; m stays where it was found.
            volatile double tst2 = tst1 + std::fabs(e[l]);
            if (tst2 == tst1) break;
        }
        d[l] += f;
    }
    sort_decreasing(n, d, z, ld);
    sign_by_sum(n, z, ld);
    return 0;
}
