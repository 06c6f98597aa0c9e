#include "engine/expr/num_beta_asym.h"

#include <cmath>

#include "engine/expr/num_special.h"

namespace {

constexpr int kLargeATerms = 30;
constexpr int kLargeAbOrder = 20;
constexpr double kTwoOverSqrtPi = 1.12837916709551;
constexpr double kTwoPowMinus1p5 = 0.353553390593274;

}  // namespace

void gamma_ratio_low_a(const double *ap, const double *xp, const double *rp, double *p, double *q,
                       const double *epsp) {
    const double a = *ap, x = *xp, r = *rp, eps = *epsp;
    if (a * x == 0) {
        if (x <= a) {
            *p = 0;
            *q = 1;
        } else {
            *p = 1;
            *q = 0;
        }
        return;
    }
    if (a == 0.5) {
        double rx = std::sqrt(x);
        if (x < 0.25) {
            *p = sf_erf(&rx);
            *q = 0.5 + (0.5 - *p);
        } else {
            const int32_t kind = 0;
            *q = erfc_scaled(&kind, &rx);
            *p = 0.5 + (0.5 - *q);
        }
        return;
    }
    if (x < 1.1) {
        double j = sf_gamma_small_x_series(a, x, 0.1 * eps / (a + 1));
        double z = a * std::log(x);
        double h = sf_inv_gamma_1p_m1(ap);
        double g = 1 + h;
        if ((x >= 0.25 && a >= x / 2.59) || (x < 0.25 && z <= -0.13394)) {
            *p = std::exp(z) * g * (0.5 + (0.5 - j));
            *q = 0.5 + (0.5 - *p);
            return;
        }
        double l = sf_expm1(&z);
        double w = 0.5 + (0.5 + l);
        *q = (w * j - l) * g - h;
        if (*q < 0) {
            *p = 1;
            *q = 0;
        } else {
            *p = 0.5 + (0.5 - *q);
        }
        return;
    }
    double a2nm1 = 1, a2n = 1, b2nm1 = x, b2n = x + (1 - a), c = 1, am0, an0;
    do {
        a2nm1 = x * a2n + c * a2nm1;
        b2nm1 = x * b2n + c * b2nm1;
        am0 = a2nm1 / b2nm1;
        c += 1;
        double cma = c - a;
        a2n = a2nm1 + cma * a2n;
        b2n = b2nm1 + cma * b2n;
        an0 = a2n / b2n;
    } while (!(std::fabs(an0 - am0) < eps * an0));
    *q = r * an0;
    *p = 0.5 + (0.5 - *q);
}

void ib_asym_large_a(const double *ap, const double *bp, const double *xp, const double *yp, double *w,
                     const double *epsp, int32_t *ierr) {
    const double a = *ap, b = *bp, x = *xp, y = *yp, eps = *epsp;
    double c[kLargeATerms + 1], d[kLargeATerms + 1];
    double bm1 = (b - 0.5) - 0.5;
    double nu = a + 0.5 * bm1;
    double lnx;
    if (y <= 0.375) {
        double my = -y;
        lnx = sf_log1p(&my);
    } else {
        lnx = std::log(x);
    }
    double z = -nu * lnx;
    if (b * z == 0) {
        *ierr = 1;
        return;
    }
    double r = b * (1 + sf_inv_gamma_1p_m1(bp)) * std::exp(b * std::log(z));
    r *= std::exp(a * lnx) * std::exp(0.5 * bm1 * lnx);
    double u = sf_log_gamma_quot(bp, ap) + b * std::log(nu);
    u = r * std::exp(-u);
    if (u == 0) {
        *ierr = 1;
        return;
    }
    double p = 0, q = 0;
    gamma_ratio_low_a(bp, &z, &r, &p, &q, epsp);
    double v = 0.25 * (1 / nu) * (1 / nu);
    double t2 = 0.25 * lnx * lnx;
    double l = *w / u;
    double j = q / r, sum = j, t = 1, cn = 1, twon = 0;
    for (int n = 1; n <= kLargeATerms; ++n) {
        double bp2n = b + twon;
        j = (bp2n * (bp2n + 1) * j + (z + bp2n + 1) * t) * v;
        twon += 2;
        t *= t2;
        cn /= twon * (twon + 1);
        c[n] = cn;
        double s = 0;
        if (n > 1) {
            double coef = b - n;
            for (int i = 1; i <= n - 1; ++i) {
                s += coef * c[i] * d[n - i];
                coef += b;
            }
        }
        d[n] = bm1 * cn + s / n;
        double dj = d[n] * j;
        sum += dj;
        if (sum <= 0) {
            *ierr = 1;
            return;
        }
        if (std::fabs(dj) <= eps * (sum + l)) break;
    }
    *ierr = 0;
    *w += u * sum;
}

double ib_asym_large_ab(const double *ap, const double *bp, const double *lambdap, const double *epsp) {
    const double a = *ap, b = *bp, lambda = *lambdap, eps = *epsp;
    double a0[kLargeAbOrder + 2], b0[kLargeAbOrder + 2], c[kLargeAbOrder + 2], d[kLargeAbOrder + 2];
    double h, r0, r1, w0;
    if (a < b) {
        h = a / b;
        r0 = 1 / (1 + h);
        r1 = (b - a) / b;
        w0 = 1 / std::sqrt(a * (1 + h));
    } else {
        h = b / a;
        r0 = 1 / (1 + h);
        r1 = (b - a) / a;
        w0 = 1 / std::sqrt(b * (1 + h));
    }
    double ea = -lambda / a, eb = lambda / b;
    double f = a * sf_x_minus_log1p(&ea) + b * sf_x_minus_log1p(&eb);
    double t = std::exp(-f);
    if (t == 0) return 0;
    double z0 = std::sqrt(f);
    double z = 0.5 * (z0 / kTwoPowMinus1p5);
    double z2 = f + f;
    a0[1] = (2.0 / 3.0) * r1;
    c[1] = -0.5 * a0[1];
    d[1] = -c[1];
    const int32_t scaled = 1;
    double j0 = (0.5 / kTwoOverSqrtPi) * erfc_scaled(&scaled, &z0);
    double j1 = kTwoPowMinus1p5;
    double sum = j0 + d[1] * w0 * j1;
    double s = 1, h2 = h * h, hn = 1, w = w0, znm1 = z, zn = z2;
    for (int n = 2; n <= kLargeAbOrder; n += 2) {
        hn = h2 * hn;
        a0[n] = 2 * r0 * (1 + h * hn) / (n + 2);
        s += hn;
        a0[n + 1] = 2 * r1 * s / (n + 3);
        for (int i = n; i <= n + 1; ++i) {
            double r = -0.5 * (i + 1);
            b0[1] = r * a0[1];
            for (int m = 2; m <= i; ++m) {
                double bsum = 0;
                for (int jj = 1; jj <= m - 1; ++jj) bsum += (jj * r - (m - jj)) * a0[jj] * b0[m - jj];
                b0[m] = r * a0[m] + bsum / m;
            }
            c[i] = b0[i] / (i + 1);
            double dsum = 0;
            for (int jj = 1; jj <= i - 1; ++jj) dsum += d[i - jj] * c[jj];
            d[i] = -(dsum + c[i]);
        }
        j0 = kTwoPowMinus1p5 * znm1 + (n - 1) * j0;
        j1 = kTwoPowMinus1p5 * zn + n * j1;
        znm1 = z2 * znm1;
        zn = z2 * zn;
        w = w0 * w;
        double t0 = d[n] * w * j0;
        w = w0 * w;
        double t1 = d[n + 1] * w * j1;
        sum += t0 + t1;
        if (std::fabs(t0) + std::fabs(t1) <= eps * sum) break;
    }
    return kTwoOverSqrtPi * t * std::exp(-sf_beta_corr(ap, bp)) * sum;
}
