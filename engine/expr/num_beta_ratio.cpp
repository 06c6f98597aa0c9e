#include "engine/expr/num_beta_ratio.h"

#include <algorithm>
#include <cmath>

#include "engine/expr/num_beta_asym.h"
#include "engine/expr/num_special.h"

namespace {

constexpr double kEuler = 0.577215664901533;
constexpr double kInvSqrt2Pi = 0.398942280401433;
constexpr int32_t kShift = 20;

double G(double t) { return sf_inv_gamma_1p_m1(&t); }
double L1(double t) { return sf_log_gamma_1p(&t); }
double R1(double t) { return sf_x_minus_log1p(&t); }
double log1p_(double t) { return sf_log1p(&t); }
double log_beta(double a, double b) { return sf_log_beta(&a, &b); }
double log_gamma_quot(double a, double b) { return sf_log_gamma_quot(&a, &b); }
double beta_corr(double a, double b) { return sf_beta_corr(&a, &b); }

// 1/Gamma(a + b) relative to the product of the two small-argument forms.
double gamma_sum_term(double a0, double b0) {
    double apb = a0 + b0;
    return apb <= 1 ? 1 + G(apb) : (1 + G(a0 + b0 - 1)) / apb;
}

// The front factor; `mu` < 0 means no e^mu folding (and the zero test of
// step 1 is made), otherwise every e^(..) is formed by sf_exp_sum(mu, ..).
double front_factor(const int32_t *mu, double a, double b, double x, double y) {
    auto ex = [mu](double v) { return mu ? sf_exp_sum(mu, &v) : std::exp(v); };
    if (!mu && (x == 0 || y == 0)) return 0;
    double a0 = std::min(a, b);
    if (a0 >= 8) {
        double h, x0, y0, lambda;
        if (a <= b) {
            h = a / b;
            x0 = h / (1 + h);
            y0 = 1 / (1 + h);
            lambda = a - (a + b) * x;
        } else {
            h = b / a;
            x0 = 1 / (1 + h);
            y0 = h / (1 + h);
            lambda = (a + b) * y - b;
        }
        double e = -lambda / a;
        double u = std::fabs(e) <= 0.6 ? R1(e) : e - std::log(x / x0);
        e = lambda / b;
        double v = std::fabs(e) <= 0.6 ? R1(e) : e - std::log(y / y0);
        double z = ex(-(a * u + b * v));
        return kInvSqrt2Pi * std::sqrt(b * x0) * z * std::exp(-beta_corr(a, b));
    }
    double lnx, lny;
    if (x <= 0.375) {
        lnx = std::log(x);
        lny = log1p_(-x);
    } else if (y <= 0.375) {
        lnx = log1p_(-y);
        lny = std::log(y);
    } else {
        lnx = std::log(x);
        lny = std::log(y);
    }
    double z = a * lnx + b * lny;
    if (a0 >= 1) return ex(z - log_beta(a, b));
    double b0 = std::max(a, b);
    if (b0 >= 8) {
        double u = L1(a0) + log_gamma_quot(a0, b0);
        return a0 * ex(z - u);
    }
    if (b0 > 1) {
        double u = L1(a0);
        int n = static_cast<int>(b0 - 1);
        if (n >= 1) {
            double c = 1;
            for (int i = 1; i <= n; ++i) {
                b0 -= 1;
                c *= b0 / (a0 + b0);
            }
            u = std::log(c) + u;
        }
        z -= u;
        b0 -= 1;
        double t = gamma_sum_term(a0, b0);
        return a0 * ex(z) * (1 + G(b0)) / t;
    }
    double ez = ex(z);
    if (ez == 0) return 0;
    double c = (1 + G(a)) * (1 + G(b)) / gamma_sum_term(a, b);
    return ez * (a0 * c) / (1 + a0 / b0);
}

}  // namespace

double ib_front_factor(const double *a, const double *b, const double *x, const double *y) {
    return front_factor(nullptr, *a, *b, *x, *y);
}

double ib_front_factor_exp(const int32_t *mu, const double *a, const double *b, const double *x,
                           const double *y) {
    return front_factor(mu, *a, *b, *x, *y);
}

double ib_tiny_b_series(const double *ap, const double *bp, const double *xp, const double *epsp) {
    const double a = *ap, b = *bp, x = *xp, eps = *epsp;
    double f = 1;
    if (a > 0.001 * eps) {
        double t = a * std::log(x);
        const int32_t low = 1;
        if (t < sf_exp_arg_limit(&low)) return 0;
        f = std::exp(t);
    }
    f = (b / a) * f;
    double tol = eps / a, an = a + 1, t = x, s = t / an, c;
    do {
        an += 1;
        t = x * t;
        c = t / an;
        s += c;
    } while (std::fabs(c) > tol);
    return f * (1 + a * s);
}

double ib_tiny_a_series(const double *ap, const double *bp, const double *xp, const double *epsp) {
    const double a = *ap, b = *bp, x = *xp, eps = *epsp;
    double bx = b * x, t = x - bx, c;
    if (b * eps <= 0.02)
        c = std::log(x) + sf_digamma(bp) + kEuler + t;
    else
        c = std::log(bx) + kEuler + t;
    double tol = 5 * eps * std::fabs(c), s = 0, aj;
    double j = 1;
    do {
        j += 1;
        t *= x - bx / j;
        aj = t / j;
        s += aj;
    } while (std::fabs(aj) > tol);
    return -a * (c + s);
}

double ib_power_series(const double *ap, const double *bp, const double *xp, const double *epsp) {
    const double a = *ap, b = *bp, x = *xp, eps = *epsp;
    if (x == 0) return 0;
    double a0 = std::min(a, b), b0 = std::max(a, b), f;
    if (a0 >= 1) {
        f = std::exp(a * std::log(x) - log_beta(a, b)) / a;
    } else if (b0 <= 1) {
        f = std::pow(x, a);
        if (f == 0) return 0;
        double apb = a + b;
        double c = (1 + G(a)) * (1 + G(b)) / gamma_sum_term(a, b);
        f = f * c * (b / apb);
    } else if (b0 < 8) {
        double u = L1(a0);
        int m = static_cast<int>(b0 - 1);
        if (m >= 1) {
            double c = 1;
            for (int i = 1; i <= m; ++i) {
                b0 -= 1;
                c *= b0 / (a0 + b0);
            }
            u = std::log(c) + u;
        }
        double z = a * std::log(x) - u;
        b0 -= 1;
        double t = gamma_sum_term(a0, b0);
        f = std::exp(z) * (a0 / a) * (1 + G(b0)) / t;
    } else {
        double u = L1(a0) + log_gamma_quot(a0, b0);
        f = (a0 / a) * std::exp(a * std::log(x) - u);
    }
    if (f == 0 || a <= 0.1 * eps) return f;
    double sum = 0, n = 0, c = 1, tol = eps / a, w;
    do {
        n += 1;
        c *= (0.5 + (0.5 - b / n)) * x;
        w = c / (a + n);
        sum += w;
    } while (std::fabs(w) > tol);
    return f * (1 + a * sum);
}

double ib_finite_sum(const double *ap, const double *bp, const double *xp, const double *yp,
                     const int32_t *np, const double *epsp) {
    const double a = *ap, b = *bp, x = *xp, y = *yp, eps = *epsp;
    const int32_t n = *np;
    double apb = a + b, ap1 = a + 1, d = 1;
    int32_t mu = 0;
    if (n != 1 && a >= 1 && apb >= 1.1 * ap1) {
        const int32_t low = 1, high = 0;
        mu = static_cast<int32_t>(std::fabs(sf_exp_arg_limit(&low)));
        int32_t k = static_cast<int32_t>(sf_exp_arg_limit(&high));
        mu = std::min(mu, k);
        d = std::exp(-static_cast<double>(mu));
    }
    double r = ib_front_factor_exp(&mu, ap, bp, xp, yp) / a;
    if (n == 1 || r == 0) return r;
    int32_t nm1 = n - 1, k = 0;
    double w = d;
    if (b > 1) {
        if (y <= 1e-4) {
            k = nm1;
        } else {
            double rr = (b - 1) * x / y - a;
            if (rr >= 1) k = rr < nm1 ? static_cast<int32_t>(rr) : nm1;
        }
    }
    for (int32_t i = 1; i <= k; ++i) {
        double l = i - 1;
        d = ((apb + l) / (ap1 + l)) * x * d;
        w += d;
    }
    for (int32_t i = k + 1; i <= nm1; ++i) {
        double l = i - 1;
        d = ((apb + l) / (ap1 + l)) * x * d;
        w += d;
        if (d <= eps * w) break;
    }
    return r * w;
}

double ib_cont_fraction(const double *ap, const double *bp, const double *xp, const double *yp,
                        const double *lambdap, const double *epsp) {
    const double a = *ap, b = *bp, x = *xp, y = *yp, eps = *epsp;
    double f = ib_front_factor(ap, bp, xp, yp);
    if (f == 0) return 0;
    double c = 1 + *lambdap, c0 = b / a, c1 = 1 + 1 / a, yp1 = y + 1;
    double n = 0, p = 1, s = a + 1, an = 0, bn = 1, anp1 = 1, bnp1 = c / c1, r = c1 / c;
    for (;;) {
        n += 1;
        double t = n / a;
        double w = n * (b - n) * x;
        double e = a / s;
        double alpha = (p * (p + c0) * e * e) * (w * x);
        e = (1 + t) / (c1 + t + t);
        double beta = n + w / s + e * (c + n * yp1);
        p = 1 + t;
        s += 2;
        t = alpha * an + beta * anp1;
        an = anp1;
        anp1 = t;
        t = alpha * bn + beta * bnp1;
        bn = bnp1;
        bnp1 = t;
        double r0 = r;
        r = anp1 / bnp1;
        if (std::fabs(r - r0) <= eps * r) break;
        an /= bnp1;
        bn /= bnp1;
        anp1 = r;
        bnp1 = 1;
    }
    return f * r;
}

void beta_ratio(const double *ap, const double *bp, const double *xp, const double *yp, double *w,
                double *w1, int32_t *ierr) {
    const double a = *ap, b = *bp, x = *xp, y = *yp;
    double eps0 = std::pow(static_cast<double>(machine_int_const(4)), 1 - machine_int_const(8));
    *w = *w1 = 0;
    if (a < 0 || b < 0) {
        *ierr = 1;
        return;
    }
    if (a == 0 && b == 0) {
        *ierr = 2;
        return;
    }
    if (x < 0 || x > 1) {
        *ierr = 3;
        return;
    }
    if (y < 0 || y > 1) {
        *ierr = 4;
        return;
    }
    if (std::fabs(((x + y) - 0.5) - 0.5) > 3 * eps0) {
        *ierr = 5;
        return;
    }
    *ierr = 0;
    if (x == 0) {
        if (a == 0) {
            *ierr = 6;
        } else {
            *w1 = 1;
        }
        return;
    }
    if (y == 0) {
        if (b == 0) {
            *ierr = 7;
        } else {
            *w = 1;
        }
        return;
    }
    if (a == 0) {
        *w = 1;
        return;
    }
    if (b == 0) {
        *w1 = 1;
        return;
    }
    double eps = std::max(eps0, 1e-15);
    if (std::max(a, b) < 0.001 * eps) {
        *w = b / (a + b);
        *w1 = a / (a + b);
        return;
    }
    double a0 = a, b0 = b, x0 = x, y0 = y, lambda = 0;
    bool swapped = false;
    auto swap = [&] {
        a0 = b;
        b0 = a;
        x0 = y;
        y0 = x;
        swapped = true;
    };
    enum Method { TINY_B, TINY_A, P, Q, R, S, T, F, A } method;
    if (std::min(a0, b0) <= 1) {
        if (x > 0.5) swap();
        if (b0 < std::min(eps, eps * a0)) {
            method = TINY_B;
        } else if (a0 < std::min(eps, eps * b0) && b0 * x0 <= 1) {
            method = TINY_A;
        } else if (std::max(a0, b0) <= 1) {
            if (a0 >= std::min(0.2, b0) || std::pow(x0, a0) <= 0.9)
                method = P;
            else
                method = x0 >= 0.3 ? Q : R;
        } else if (b0 <= 1) {
            method = P;
        } else if (x0 >= 0.3) {
            method = Q;
        } else if (x0 < 0.1 && std::pow(x0 * b0, a0) <= 0.7) {
            method = P;
        } else {
            method = b0 > 15 ? S : R;
        }
    } else {
        lambda = a <= b ? a - (a + b) * x : (a + b) * y - b;
        if (lambda < 0) {
            swap();
            lambda = std::fabs(lambda);
        }
        if (b0 < 40 && b0 * x0 <= 0.7)
            method = P;
        else if (b0 < 40)
            method = T;
        else if (a0 > b0)
            method = b0 <= 100 || lambda > 0.03 * b0 ? F : A;
        else
            method = a0 <= 100 || lambda > 0.03 * a0 ? F : A;
    }

    const double eps15 = 15 * eps, eps100 = 100 * eps;
    int32_t status = 0;
    switch (method) {
    case TINY_B:
        *w = ib_tiny_b_series(&a0, &b0, &x0, &eps);
        *w1 = 0.5 + (0.5 - *w);
        break;
    case TINY_A:
        *w1 = ib_tiny_a_series(&a0, &b0, &x0, &eps);
        *w = 0.5 + (0.5 - *w1);
        break;
    case P:
        *w = ib_power_series(&a0, &b0, &x0, &eps);
        *w1 = 0.5 + (0.5 - *w);
        break;
    case Q:
        *w1 = ib_power_series(&b0, &a0, &y0, &eps);
        *w = 0.5 + (0.5 - *w1);
        break;
    case R:
    case S:
        if (method == R) {
            *w1 = ib_finite_sum(&b0, &a0, &y0, &x0, &kShift, &eps);
            b0 += kShift;
        }
        // A failed expansion leaves w1 as the finite sum gave it.
        ib_asym_large_a(&b0, &a0, &y0, &x0, w1, &eps15, &status);
        *w = 0.5 + (0.5 - *w1);
        break;
    case T: {
        int32_t n = static_cast<int32_t>(b0);
        b0 -= n;
        if (b0 == 0) {
            n -= 1;
            b0 = 1;
        }
        *w = ib_finite_sum(&b0, &a0, &y0, &x0, &n, &eps);
        if (x0 <= 0.7) {
            *w += ib_power_series(&a0, &b0, &x0, &eps);
        } else {
            if (a0 <= 15) {
                *w += ib_finite_sum(&a0, &b0, &x0, &y0, &kShift, &eps);
                a0 += kShift;
            }
            ib_asym_large_a(&a0, &b0, &x0, &y0, w, &eps15, &status);
        }
        *w1 = 0.5 + (0.5 - *w);
        break;
    }
    case F:
        *w = ib_cont_fraction(&a0, &b0, &x0, &y0, &lambda, &eps15);
        *w1 = 0.5 + (0.5 - *w);
        break;
    case A:
        *w = ib_asym_large_ab(&a0, &b0, &lambda, &eps100);
        *w1 = 0.5 + (0.5 - *w);
        break;
    }
    if (swapped) std::swap(*w, *w1);
}

void incomplete_beta_ratio(const double *a, const double *b, const double *x, const double *y, double *w,
                           double *w1, int32_t *ierr) {
    beta_ratio(a, b, x, y, w, w1, ierr);
}
