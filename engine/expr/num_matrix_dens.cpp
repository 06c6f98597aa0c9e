#include "engine/expr/num_matrix_dens.h"

#include <cmath>
#include <cstddef>
#include <memory>
#include <new>

#include "engine/expr/num_gamma.h"
#include "engine/system/numeric_limits.h"

namespace {

constexpr double kLnPi = 1.1447298858494001741434273513531;
constexpr double kLn2 = 0.69314718055994530941723212145818;
constexpr double kLn2Pi = 1.8378770664093454835606594728112;

double dot() { return system_missing; }

bool all_within(const double *a, size_t count, double bound) {
    for (size_t i = 0; i < count; ++i)
        if (!(std::fabs(a[i]) <= bound)) return false;
    return true;
}

// Work arrays of doubles; empty (null) when the memory is not there.
std::unique_ptr<double[]> work(size_t count) { return std::unique_ptr<double[]>(new (std::nothrow) double[count]); }

// In-place lower Cholesky factor of the row-major n x n a (upper triangle
// left as it was, never read again); false when a is not positive definite.
bool cholesky(int n, double *a) {
    for (int j = 0; j < n; ++j) {
        double *rj = a + static_cast<size_t>(j) * n;
        double d = rj[j];
        for (int k = 0; k < j; ++k) d -= rj[k] * rj[k];
        if (!(d > 0.0) || !std::isfinite(d)) return false;
        const double ljj = std::sqrt(d);
        rj[j] = ljj;
        for (int i = j + 1; i < n; ++i) {
            double *ri = a + static_cast<size_t>(i) * n;
            double s = ri[j];
            for (int k = 0; k < j; ++k) s -= ri[k] * rj[k];
            ri[j] = s / ljj;
        }
    }
    return true;
}

double log_det_from_factor(int n, const double *l) {
    double s = 0.0;
    for (int i = 0; i < n; ++i) s += std::log(l[static_cast<size_t>(i) * n + i]);
    return 2.0 * s;
}

// Squared Frobenius norm of L^-1 M with L and M lower-triangular factors:
// tr(A^-1 B) when L L' = A and M M' = B. M is overwritten.
double trace_of_solve(int n, const double *l, double *m) {
    double sum = 0.0;
    for (int c = 0; c < n; ++c)
        for (int i = c; i < n; ++i) {
            const double *li = l + static_cast<size_t>(i) * n;
            double s = m[static_cast<size_t>(i) * n + c];
            for (int k = c; k < i; ++k) s -= li[k] * m[static_cast<size_t>(k) * n + c];
            s /= li[i];
            m[static_cast<size_t>(i) * n + c] = s;
            sum += s * s;
        }
    return sum;
}

// ln of the multivariate gamma function Gamma_n(a), a > (n - 1)/2.
double ln_mvgamma(int n, double a) {
    double s = 0.25 * n * (n - 1) * kLnPi;
    for (int j = 0; j < n; ++j) s += num_lngamma(a - 0.5 * j);
    return s;
}

double finite_or_dot(double v) { return std::isfinite(v) && std::fabs(v) <= maxdouble() ? v : dot(); }

// Shared body of both Wishart forms. The trace term is tr(A^-1 B) with
// A = V, B = X for the Wishart and A = X, B = V for the inverse Wishart.
double wishart_body(double df, int n, const double *v, const double *x, bool inverse) {
    if (n < 1 || !(df > n - 1) || df > MATDENS_MAX_DF) return dot();
    const size_t nn = static_cast<size_t>(n) * n;
    if (!all_within(v, nn, maxdouble()) || !all_within(x, nn, maxdouble())) return dot();
    auto lv = work(nn), lx = work(nn);
    if (!lv || !lx) return dot();
    for (size_t i = 0; i < nn; ++i) {
        lv[i] = v[i];
        lx[i] = x[i];
    }
    if (!cholesky(n, lv.get()) || !cholesky(n, lx.get())) return dot();
    const double ldv = log_det_from_factor(n, lv.get()), ldx = log_det_from_factor(n, lx.get());
    const double common = -0.5 * df * n * kLn2 - ln_mvgamma(n, 0.5 * df);
    double r;
    if (!inverse) {
        const double tr = trace_of_solve(n, lv.get(), lx.get());
        r = common - 0.5 * df * ldv + 0.5 * (df - n - 1) * ldx - 0.5 * tr;
    } else {
        const double tr = trace_of_solve(n, lx.get(), lv.get());
        r = common + 0.5 * df * ldv - 0.5 * (df + n + 1) * ldx - 0.5 * tr;
    }
    return finite_or_dot(r);
}

}  // namespace

double lnwishart_density(double df, int n, const double *v, const double *x) {
    return wishart_body(df, n, v, x, false);
}

double lniwishart_density(double df, int n, const double *v, const double *x) {
    return wishart_body(df, n, v, x, true);
}

double lnmvnormal_density(int k, const double *m, const double *v, const double *x) {
    if (k < 1) return dot();
    const size_t kk = static_cast<size_t>(k) * k;
    if (!all_within(m, k, MATDENS_MVN_MAX_ELEMENT) || !all_within(x, k, MATDENS_MVN_MAX_ELEMENT) ||
        !all_within(v, kk, MATDENS_MVN_MAX_ELEMENT))
        return dot();
    auto l = work(kk), z = work(static_cast<size_t>(k));
    if (!l || !z) return dot();
    for (size_t i = 0; i < kk; ++i) l[i] = v[i];
    if (!cholesky(k, l.get())) return dot();
    double q = 0.0;
    for (int i = 0; i < k; ++i) {
        const double *li = l.get() + static_cast<size_t>(i) * k;
        double s = x[i] - m[i];
        for (int j = 0; j < i; ++j) s -= li[j] * z[j];
        z[i] = s / li[i];
        q += z[i] * z[i];
    }
    return finite_or_dot(-0.5 * k * kLn2Pi - 0.5 * log_det_from_factor(k, l.get()) - 0.5 * q);
}
