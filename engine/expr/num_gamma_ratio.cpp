#include "engine/expr/num_gamma_ratio.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double kLn10 = 2.30258509299405;
constexpr double kSqrtPi = 1.77245385090552;
constexpr double kInvSqrt2Pi = 0.398942280401433;
constexpr double kThird = 0.333333333333333;

// Accuracy levels 1..3: target accuracy, the a from which the large-a
// methods run, the width of the a ~ x band, the x of the asymptotic series.
constexpr double kAcc0[3] = {5e-15, 5e-7, 5e-4};
constexpr double kBig[3] = {20, 14, 10};
constexpr double kE0[3] = {0.00025, 0.025, 0.14};
constexpr double kX0[3] = {31, 17, 9.7};

// Temme's uniform expansion (TOMS 654).
constexpr double kD0[13] = {0.833333333333333e-01,  -0.148148148148148e-01, 0.115740740740741e-02,
                            0.352733686067019e-03,  -0.178755144032922e-03, 0.391926317852244e-04,
                            -0.218544851067999e-05, -0.185406221071516e-05, 0.829671134095309e-06,
                            -0.176659527368261e-06, 0.670785354340150e-08,  0.102618097842403e-07,
                            -0.438203601845335e-08};
constexpr double kD10 = -0.185185185185185e-02;
constexpr double kD1[12] = {-0.347222222222222e-02, 0.264550264550265e-02,  -0.990226337448560e-03,
                            0.205761316872428e-03,  -0.401877572016461e-06, -0.180985503344900e-04,
                            0.764916091608111e-05,  -0.161209008945634e-05, 0.464712780280743e-08,
                            0.137863344691572e-06,  -0.575254560351770e-07, 0.119516285997781e-07};
constexpr double kD20 = 0.413359788359788e-02;
constexpr double kD2[10] = {-0.268132716049383e-02, 0.771604938271605e-03,  0.200938786008230e-05,
                            -0.107366532263652e-03, 0.529234488291201e-04,  -0.127606351886187e-04,
                            0.342357873409614e-07,  0.137219573090629e-05,  -0.629899213838006e-06,
                            0.142806142060642e-06};
constexpr double kD30 = 0.649434156378601e-03;
constexpr double kD3[8] = {0.229472093621399e-03,  -0.469189494395256e-03, 0.267720632062839e-03,
                           -0.756180167188398e-04, -0.239650511386730e-06, 0.110826541153473e-04,
                           -0.567495282699160e-05, 0.142309007324359e-05};
constexpr double kD40 = -0.861888290916712e-03;
constexpr double kD4[6] = {0.784039221720067e-03,  -0.299072480303190e-03, -0.146384525788434e-05,
                           0.664149821546512e-04,  -0.396836504717943e-04, 0.113757269706784e-04};
constexpr double kD50 = -0.336798553366358e-03;
constexpr double kD5[4] = {-0.697281375836586e-04, 0.277275324495939e-03, -0.199325705161888e-03,
                           0.679778047793721e-04};
constexpr double kD60 = 0.531307936463992e-03;
constexpr double kD6[2] = {-0.592166437353694e-03, 0.270878209671804e-03};
constexpr double kD70 = 0.344367606892378e-03;

// sum of d[i] z^i for i < n, times z (Horner from the highest term).
double zpoly(const double *d, int n, double z) {
    double r = d[n - 1];
    for (int i = n - 2; i >= 0; --i) r = r * z + d[i];
    return r * z;
}

double temme_series(double u, double c0, double c1, double c2, double c3, double c4, double c5,
                    double c6) {
    return ((((((kD70 * u + c6) * u + c5) * u + c4) * u + c3) * u + c2) * u + c1) * u + c0;
}

// The short level-1 polynomials of the expansion near l = 1.
double temme_short(double z, double u) {
    return temme_series(u, zpoly(kD0, 7, z) - kThird, zpoly(kD1, 6, z) + kD10, zpoly(kD2, 5, z) + kD20,
                        zpoly(kD3, 4, z) + kD30, zpoly(kD4, 2, z) + kD40, zpoly(kD5, 2, z) + kD50,
                        zpoly(kD6, 1, z) + kD60);
}

void set_pair(double *first, double *second, double value) {
    *first = value;
    *second = 0.5 + (0.5 - value);
}

// Series for P when x <= max(a, ln 10); the first terms are added last,
// least first.
void series_p(double a, double x, double r, double acc, double *p, double *q) {
    double wk[20];
    double apn = a + 1, t = x / apn;
    wk[0] = t;
    int n = 20;
    for (int k = 2; k <= 20; ++k) {
        apn += 1;
        t *= x / apn;
        if (t <= 1e-3) {
            n = k;
            break;
        }
        wk[k - 1] = t;
    }
    double sum = t, tol = 0.5 * acc;
    do {
        apn += 1;
        t *= x / apn;
        sum += t;
    } while (t > tol);
    for (int k = n - 1; k >= 1; --k) sum += wk[k - 1];
    set_pair(p, q, (r / a) * (1 + sum));
}

// Asymptotic series for Q when x >= x0.
void series_q(double a, double x, double r, double acc, double *p, double *q) {
    double wk[20];
    double amn = a - 1, t = amn / x;
    wk[0] = t;
    int n = 20;
    for (int k = 2; k <= 20; ++k) {
        amn -= 1;
        t *= amn / x;
        if (std::fabs(t) <= 1e-3) {
            n = k;
            break;
        }
        wk[k - 1] = t;
    }
    double sum = t;
    while (std::fabs(t) > acc) {
        amn -= 1;
        t *= amn / x;
        sum += t;
    }
    for (int k = n - 1; k >= 1; --k) sum += wk[k - 1];
    set_pair(q, p, (r / x) * (1 + sum));
}

// Continued fraction for Q.
void cfrac_q(double a, double x, double r, double eps, double acc, double *p, double *q) {
    double tol = std::max(5 * eps, acc);
    double a2nm1 = 1, a2n = 1, b2nm1 = x, b2n = x + (1 - a), c = 1, am0, an0;
    do {
        a2nm1 = x * a2n + c * a2nm1;
        b2nm1 = x * b2n + c * b2nm1;
        am0 = a2nm1 / b2nm1;
        c += 1;
        a2n = a2nm1 + (c - a) * a2n;
        b2n = b2nm1 + (c - a) * b2n;
        an0 = a2n / b2n;
    } while (std::fabs(an0 - am0) >= tol * an0);
    set_pair(q, p, r * an0);
}

// Steps 5, 6, 8, 9: the choice among the series and the fraction by r.
void by_r(double a, double x, double r, double eps, double acc, double x0, double *p, double *q) {
    if (r == 0) {
        set_pair(p, q, x <= a ? 0 : 1);
    } else if (x <= std::max(a, kLn10)) {
        series_p(a, x, r, acc, p, q);
    } else if (x < x0) {
        cfrac_q(a, x, r, eps, acc, p, q);
    } else {
        series_q(a, x, r, acc, p, q);
    }
}

void finish_uniform(double l, double c, double w, double t, double rta, double *p, double *q) {
    if (l < 1)
        set_pair(p, q, c * (w - kInvSqrt2Pi * t / rta));
    else
        set_pair(q, p, c * (w + kInvSqrt2Pi * t / rta));
}

}  // namespace

void gamma_ratio(const double *ap, const double *xp, double *p, double *q, const int32_t *selector) {
    const double a = *ap, x = *xp;
    if (a < 0 || x < 0 || (a == 0 && x == 0)) {
        *p = 2;
        return;
    }
    int level = *selector == 0 ? 1 : *selector == 1 ? 2 : 3;
    double eps = std::pow(static_cast<double>(machine_int_const(4)), 1 - machine_int_const(8));
    double acc = std::max(kAcc0[level - 1], eps);
    double e0 = kE0[level - 1], x0 = kX0[level - 1];

    if (a < 1) {
        if (a == 0.5) {
            double rx = std::sqrt(x);
            if (x < 0.25) {
                set_pair(p, q, sf_erf(&rx));
            } else {
                const int32_t kind = 0;
                set_pair(q, p, erfc_scaled(&kind, &rx));
            }
            return;
        }
        double h = sf_inv_gamma_1p_m1(ap);
        if (x < 1.1) {
            double j = sf_gamma_small_x_series(a, x, 3 * acc / (a + 1));
            double z = a * std::log(x);
            double g = 1 + h;
            if ((x >= 0.25 && a >= x / 2.59) || (x < 0.25 && z <= -0.13394)) {
                set_pair(p, q, std::exp(z) * g * (0.5 + (0.5 - j)));
                return;
            }
            double l = sf_expm1(&z);
            double qv = ((0.5 + (0.5 + l)) * j - l) * g - h;
            if (qv < 0)
                set_pair(p, q, 1);
            else
                set_pair(q, p, qv);
            return;
        }
        double u = a * std::exp(a * std::log(x) - x);
        if (u == 0) {
            set_pair(p, q, 1);
            return;
        }
        cfrac_q(a, x, u * (1 + h), eps, acc, p, q);
        return;
    }

    if (a < kBig[level - 1]) {
        double twoa = a + a;
        double m = std::trunc(twoa);
        if (a <= x && x < x0 && twoa == m) {
            int i = static_cast<int>(m) / 2;
            double sum, t, c;
            int n;
            if (a == i) {
                sum = t = std::exp(-x);
                c = 0;
                n = 1;
            } else {
                const int32_t kind = 0;
                double rx = std::sqrt(x);
                sum = erfc_scaled(&kind, &rx);
                t = std::exp(-x) / (kSqrtPi * rx);
                c = -0.5;
                n = 0;
            }
            while (n != i) {
                n += 1;
                c += 1;
                t = x * t / c;
                sum += t;
            }
            set_pair(q, p, sum);
            return;
        }
        double r = std::exp(a * std::log(x) - x) / gamma_fn(ap);
        by_r(a, x, r, eps, acc, x0, p, q);
        return;
    }

    double l = x / a;
    if (l == 0) {
        set_pair(p, q, 0);
        return;
    }
    double s = 0.5 + (0.5 - l);
    double z = sf_xm1_minus_log(&l);
    if (z >= 700 / a) {
        if (std::fabs(s) <= 2 * eps) {
            *p = 2;
            return;
        }
        set_pair(p, q, x <= a ? 0 : 1);
        return;
    }
    double y = a * z, rta = std::sqrt(a);
    if (std::fabs(s) <= e0 / rta) {
        if (a * eps * eps > 3.28e-3) {
            *p = 2;
            return;
        }
        double c = 0.5 + (0.5 - y);
        double w = (0.5 - std::sqrt(y) * (0.5 + (0.5 - y / 3)) / kSqrtPi) / c;
        double u = 1 / a;
        double zz = std::sqrt(z + z);
        if (l < 1) zz = -zz;
        double t;
        if (level == 1)
            t = temme_short(zz, u);
        else if (level == 2)
            t = (kD20 * u + (kD1[0] * zz + kD10)) * u + ((kD0[1] * zz + kD0[0]) * zz - kThird);
        else
            t = kD0[0] * zz - kThird;
        finish_uniform(l, c, w, t, rta, p, q);
        return;
    }
    if (std::fabs(s) <= 0.4) {
        if (std::fabs(s) <= 2 * eps && a * eps * eps > 3.28e-3) {
            *p = 2;
            return;
        }
        double c = std::exp(-y);
        double ry = std::sqrt(y);
        const int32_t kind = 1;
        double w = 0.5 * erfc_scaled(&kind, &ry);
        double u = 1 / a;
        double zz = std::sqrt(z + z);
        if (l < 1) zz = -zz;
        double t;
        if (level == 1) {
            if (std::fabs(s) <= 1e-3)
                t = temme_short(zz, u);
            else
                t = temme_series(u, zpoly(kD0, 13, zz) - kThird, zpoly(kD1, 12, zz) + kD10,
                                 zpoly(kD2, 10, zz) + kD20, zpoly(kD3, 8, zz) + kD30,
                                 zpoly(kD4, 6, zz) + kD40, zpoly(kD5, 4, zz) + kD50,
                                 zpoly(kD6, 2, zz) + kD60);
        } else if (level == 2) {
            double c0 = zpoly(kD0, 6, zz) - kThird;
            double c1 = zpoly(kD1, 4, zz) + kD10;
            double c2 = kD2[0] * zz + kD20;
            t = (c2 * u + c1) * u + c0;
        } else {
            t = zpoly(kD0, 3, zz) - kThird;
        }
        finish_uniform(l, c, w, t, rta, p, q);
        return;
    }
    double t = (1 / a) * (1 / a);
    double t1 = (((0.75 * t - 1) * t + 3.5) * t - 105) / (1260 * a) - y;
    double r = kInvSqrt2Pi * rta * std::exp(t1);
    by_r(a, x, r, eps, acc, x0, p, q);
}

void incomplete_gamma_ratio(const double *a, const double *x, double *p, double *q, const int32_t *ind) {
    gamma_ratio(a, x, p, q, ind);
}

double gamma_fn(const double *ap) {
    static constexpr double pc[7] = {0.539637273585445e-03, 0.261939260042690e-02, 0.204493667594920e-01,
                                     0.730981088720487e-01, 0.279648642639792e+00, 0.553413866010467e+00,
                                     1.0};
    static constexpr double qc[7] = {-0.832979206704073e-03, 0.470059485860584e-02, 0.225211131035340e-01,
                                     -0.170458969313360e+00, -0.567902761974940e-01, 0.113062953091122e+01,
                                     1.0};
    constexpr double r1 = 0.820756370353826e-03, r2 = -0.595156336428591e-03, r3 = 0.793650663183693e-03,
                     r4 = -0.277777777770481e-02, r5 = 0.833333333333333e-01;
    constexpr double pi = 3.1415926535898;
    const double a = *ap;
    if (std::fabs(a) < 15) {
        double t = 1, x = a;
        int m = static_cast<int>(std::trunc(a)) - 1;
        if (m > 0) {
            for (int j = 1; j <= m; ++j) {
                x -= 1;
                t *= x;
            }
            x -= 1;
        } else if (m == 0) {
            x -= 1;
        } else {
            t = a;
            if (a <= 0) {
                int mm = -m - 1;
                for (int j = 1; j <= mm; ++j) {
                    x += 1;
                    t *= x;
                }
                x += 1;
                t *= x;
                if (t == 0) return 0;
            }
            if (std::fabs(t) < 1e-30) {
                // 1/t would overflow: refuse rather than return infinity.
                if (std::fabs(t) * std::numeric_limits<double>::max() <= 1.0001) return 0;
                return 1 / t;
            }
        }
        double top = pc[0], bot = qc[0];
        for (int i = 1; i < 7; ++i) {
            top = pc[i] + x * top;
            bot = qc[i] + x * bot;
        }
        double g = top / bot;
        return a >= 1 ? g * t : g / t;
    }
    if (std::fabs(a) >= 1000) return 0;
    double x = std::fabs(a), s = 0;
    if (a <= 0) {
        double n = std::trunc(x);
        double t = x - n;
        if (t > 0.9) t = 1 - t;
        s = std::sin(pi * t) / pi;
        if (std::fmod(n, 2.0) == 0) s = -s;
        if (s == 0) return 0;
    }
    double t = 1 / (x * x);
    double g = ((((r1 * t + r2) * t + r3) * t + r4) * t + r5) / x;
    g = 0.418938533204673 + g + (x - 0.5) * (std::log(x) - 1);
    const int32_t high = 0;
    if (g > 0.99999 * sf_exp_arg_limit(&high)) return 0;
    double gam = std::exp(g);
    return a < 0 ? 1 / (gam * s) / x : gam;
}

double gamma_prefactor(const double *ap, const double *xp) {
    const double a = *ap, x = *xp;
    if (a < 20) {
        double t = a * std::log(x) - x;
        if (a < 1) return a * std::exp(t) * (1 + sf_inv_gamma_1p_m1(ap));
        return std::exp(t) / gamma_fn(ap);
    }
    double u = x / a;
    if (u == 0) return 0;
    double t = (1 / a) * (1 / a);
    double t1 = (((0.75 * t - 1) * t + 3.5) * t - 105) / (1260 * a) - a * sf_xm1_minus_log(&u);
    return kInvSqrt2Pi * std::sqrt(a) * std::exp(t1);
}
