#include "engine/expr/num_special.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kLn2 = 0.69314718055995;
constexpr double kLn8 = 2.0794415416798;
constexpr double kLn16 = 2.7725887222398;
constexpr double kHalfLn2PiM1 = 0.418938533204673;  // (ln 2 pi - 1)/2
constexpr double kHalfLn2Pi = 0.918938533204673;
constexpr double kPiOver4 = 0.785398163397448;
constexpr double kPsiZero = 1.461632144968362341262659542325721325;
constexpr double kInvSqrtPi = 0.564189583547756;

// Stirling remainder coefficients shared by the log-gamma routines.
constexpr double kC0 = 0.0833333333333333, kC1 = -0.00277777777760991, kC2 = 7.9365066682539e-4,
                 kC3 = -5.9520293135187e-4, kC4 = 8.37308034031215e-4, kC5 = -0.00165322962780713;

// Shared by the two "minus log" forms.
constexpr double kRa = 0.0566749439387324, kRb = 0.0456512608815524, kRp0 = 0.333333333333333,
                 kRp1 = -0.224696413112536, kRp2 = 0.00620886815375787, kRq1 = -1.27408923933623,
                 kRq2 = 0.354508718369557;

double minus_log_series(double h, double w1) {
    double r = h / (h + 2);
    double t = r * r;
    double w = ((kRp2 * t + kRp1) * t + kRp0) / ((kRq2 * t + kRq1) * t + 1);
    return 2 * t * (1 / (1 - r) - r * w) + w1;
}

// del(b) - del(a + b) times c/b, with x = 1/(1 + h) or h/(1 + h).
double stirling_diff(double x, double b, double c) {
    double x2 = x * x;
    double s3 = 1 + (x + x2);
    double s5 = 1 + (x + x2 * s3);
    double s7 = 1 + (x + x2 * s5);
    double s9 = 1 + (x + x2 * s7);
    double s11 = 1 + (x + x2 * s9);
    double t = (1 / b) * (1 / b);
    double w = ((((kC5 * s11 * t + kC4 * s9) * t + kC3 * s7) * t + kC2 * s5) * t + kC1 * s3) * t + kC0;
    return w * (c / b);
}

}  // namespace

int32_t machine_int_const(int32_t i) {
    static constexpr int32_t table[10] = {2, 31, 2147483647, 2, 24, -125, 128, 53, -1021, 1024};
    return i >= 1 && i <= 10 ? table[i - 1] : 0;
}

double sf_exp_arg_limit(const int32_t *l) {
    int32_t base = machine_int_const(4);
    double lnb = base == 2 ? kLn2 : base == 8 ? kLn8 : base == 16 ? kLn16 : std::log(static_cast<double>(base));
    int32_t m = *l == 0 ? machine_int_const(10) : machine_int_const(9) - 1;
    return 0.99999 * (m * lnb);
}

double sf_exp_sum(const int32_t *mu, const double *x) {
    double m = *mu;
    if (*x > 0) {
        if (*mu <= 0) {
            double w = m + *x;
            if (w >= 0) return std::exp(w);
        }
    } else if (*mu >= 0) {
        double w = m + *x;
        if (w <= 0) return std::exp(w);
    }
    return std::exp(m) * std::exp(*x);
}

double sf_log1p(const double *a) {
    constexpr double p1 = -1.29418923021993, p2 = 0.405303492862024, p3 = -0.0178874546012214;
    constexpr double q1 = -1.62752256355323, q2 = 0.747811014037616, q3 = -0.0845104217945565;
    if (std::fabs(*a) > 0.375) return std::log(1 + *a);
    double t = *a / (*a + 2), t2 = t * t;
    double w = (((p3 * t2 + p2) * t2 + p1) * t2 + 1) / (((q3 * t2 + q2) * t2 + q1) * t2 + 1);
    return 2 * t * w;
}

double sf_expm1(const double *x) {
    constexpr double p1 = 9.14041914819518e-10, p2 = 0.0238082361044469;
    constexpr double q1 = -0.499999999085958, q2 = 0.107141568980644, q3 = -0.0119041179760821,
                     q4 = 5.95130811860248e-4;
    double v = *x;
    if (std::fabs(v) <= 0.15)
        return v * (((p2 * v + p1) * v + 1) / ((((q4 * v + q3) * v + q2) * v + q1) * v + 1));
    double w = std::exp(v);
    if (v > 0) return w * (0.5 + (0.5 - 1 / w));
    return (w - 0.5) - 0.5;
}

double sf_x_minus_log1p(const double *x) {
    double v = *x;
    if (v < -0.39 || v > 0.57) return v - std::log((v + 0.5) + 0.5);
    if (v < -0.18) {
        double h = (v + 0.3) / 0.7;
        return minus_log_series(h, kRa - 0.3 * h);
    }
    if (v > 0.18) {
        double h = 0.75 * v - 0.25;
        return minus_log_series(h, kRb + h / 3);
    }
    return minus_log_series(v, 0);
}

double sf_xm1_minus_log(const double *x) {
    double v = *x;
    if (v < 0.61 || v > 1.57) return ((v - 0.5) - 0.5) - std::log(v);
    if (v < 0.82) {
        double u = (v - 0.7) / 0.7;
        return minus_log_series(u, kRa - 0.3 * u);
    }
    if (v > 1.18) {
        double u = 0.75 * v - 1;
        return minus_log_series(u, kRb + u / 3);
    }
    return minus_log_series((v - 0.5) - 0.5, 0);
}

double sf_inv_gamma_1p_m1(const double *a) {
    static constexpr double p[7] = {0.577215664901533,  -0.409078193005776, -0.230975380857675,
                                    0.0597275330452234, 0.0076696818164949, -0.00514889771323592,
                                    5.89597428611429e-4};
    static constexpr double q[5] = {1.0, 0.427569613095214, 0.158451672430138, 0.0261132021441447,
                                    0.00423244297896961};
    static constexpr double r[9] = {-0.422784335098468, -0.771330383816272, -0.244757765222226,
                                    0.118378989872749,  9.30357293360349e-4, -0.0118290993445146,
                                    0.00223047661158249, 2.66505979058923e-4, -1.32674909766242e-4};
    constexpr double s1 = 0.273076135303957, s2 = 0.0559398236957378;
    double av = *a;
    double t = av, d = av - 0.5;
    if (d > 0) t = d - 0.5;
    if (t == 0) return 0;
    if (t > 0) {
        double top = (((((p[6] * t + p[5]) * t + p[4]) * t + p[3]) * t + p[2]) * t + p[1]) * t + p[0];
        double bot = (((q[4] * t + q[3]) * t + q[2]) * t + q[1]) * t + 1;
        double w = top / bot;
        return d <= 0 ? av * w : (t / av) * ((w - 0.5) - 0.5);
    }
    double top = (((((((r[8] * t + r[7]) * t + r[6]) * t + r[5]) * t + r[4]) * t + r[3]) * t + r[2]) * t +
                  r[1]) * t + r[0];
    double bot = (s2 * t + s1) * t + 1;
    double w = top / bot;
    return d <= 0 ? av * ((w + 0.5) + 0.5) : t * w / av;
}

double sf_log_gamma_1p(const double *a) {
    constexpr double p0 = 0.577215664901533, p1 = 0.844203922187225, p2 = -0.168860593646662,
                     p3 = -0.780427615533591, p4 = -0.402055799310489, p5 = -0.0673562214325671,
                     p6 = -0.00271935708322958;
    constexpr double q1 = 2.88743195473681, q2 = 3.12755088914843, q3 = 1.56875193295039,
                     q4 = 0.361951990101499, q5 = 0.0325038868253937, q6 = 6.67465618796164e-4;
    constexpr double r0 = 0.422784335098467, r1 = 0.848044614534529, r2 = 0.565221050691933,
                     r3 = 0.156513060486551, r4 = 0.017050248402265, r5 = 4.97958207639485e-4;
    constexpr double s1 = 1.24313399877507, s2 = 0.548042109832463, s3 = 0.10155218743983,
                     s4 = 0.00713309612391, s5 = 1.16165475989616e-4;
    double av = *a;
    if (av < 0.6) {
        double w = ((((((p6 * av + p5) * av + p4) * av + p3) * av + p2) * av + p1) * av + p0) /
                   ((((((q6 * av + q5) * av + q4) * av + q3) * av + q2) * av + q1) * av + 1);
        return -av * w;
    }
    double x = (av - 0.5) - 0.5;
    double w = (((((r5 * x + r4) * x + r3) * x + r2) * x + r1) * x + r0) /
               (((((s5 * x + s4) * x + s3) * x + s2) * x + s1) * x + 1);
    return x * w;
}

double sf_log_gamma(const double *a) {
    double av = *a;
    if (av <= 0.8) return sf_log_gamma_1p(a) - std::log(av);
    if (av <= 2.25) {
        double t = (av - 0.5) - 0.5;
        return sf_log_gamma_1p(&t);
    }
    if (av < 10) {
        int n = static_cast<int>(av - 1.25);
        double t = av, w = 1;
        for (int i = 1; i <= n; ++i) {
            t -= 1;
            w *= t;
        }
        double tm1 = t - 1;
        return sf_log_gamma_1p(&tm1) + std::log(w);
    }
    double t = (1 / av) * (1 / av);
    double w = (((((kC5 * t + kC4) * t + kC3) * t + kC2) * t + kC1) * t + kC0) / av;
    return (kHalfLn2PiM1 + w) + (av - 0.5) * (std::log(av) - 1);
}

double sf_log_gamma_sum(const double *a, const double *b) {
    double x = *a + *b - 2;
    if (x <= 0.25) {
        double t = 1 + x;
        return sf_log_gamma_1p(&t);
    }
    if (x <= 1.25) return sf_log_gamma_1p(&x) + sf_log1p(&x);
    double t = x - 1;
    return sf_log_gamma_1p(&t) + std::log(x * (1 + x));
}

double sf_log_gamma_quot(const double *a, const double *b) {
    double av = *a, bv = *b, h, c, x, d;
    if (av > bv) {
        h = bv / av;
        c = 1 / (1 + h);
        x = h / (1 + h);
        d = av + (bv - 0.5);
    } else {
        h = av / bv;
        c = h / (1 + h);
        x = 1 / (1 + h);
        d = bv + (av - 0.5);
    }
    double w = stirling_diff(x, bv, c);
    double ratio = av / bv;
    double u = d * sf_log1p(&ratio);
    double v = av * (std::log(bv) - 1);
    return u > v ? (w - v) - u : (w - u) - v;
}

double sf_beta_corr(const double *a0, const double *b0) {
    double a = std::min(*a0, *b0), b = std::max(*a0, *b0);
    double h = a / b;
    double w = stirling_diff(1 / (1 + h), b, h / (1 + h));
    double t = (1 / a) * (1 / a);
    return (((((kC5 * t + kC4) * t + kC3) * t + kC2) * t + kC1) * t + kC0) / a + w;
}

double sf_log_beta(const double *a0, const double *b0) {
    double a = std::min(*a0, *b0), b = std::max(*a0, *b0);
    if (a >= 8) {
        double w = sf_beta_corr(&a, &b);
        double h = a / b;
        double c = h / (1 + h);
        double u = -(a - 0.5) * std::log(c);
        double v = b * sf_log1p(&h);
        double head = (-0.5 * std::log(b) + kHalfLn2Pi) + w;
        return u > v ? (head - v) - u : (head - u) - v;
    }
    if (a < 1) {
        if (b < 8) {
            double ab = a + b;
            return sf_log_gamma(&a) + (sf_log_gamma(&b) - sf_log_gamma(&ab));
        }
        return sf_log_gamma(&a) + sf_log_gamma_quot(&a, &b);
    }
    double w = 0;
    if (a <= 2) {
        if (b <= 2) return sf_log_gamma(&a) + sf_log_gamma(&b) - sf_log_gamma_sum(&a, &b);
        if (b >= 8) return sf_log_gamma(&a) + sf_log_gamma_quot(&a, &b);
    } else {
        int n = static_cast<int>(a - 1);
        if (b > 1000) {
            w = 1;
            for (int i = 1; i <= n; ++i) {
                a -= 1;
                w *= a / (1 + a / b);
            }
            return (std::log(w) - n * std::log(b)) + (sf_log_gamma(&a) + sf_log_gamma_quot(&a, &b));
        }
        w = 1;
        for (int i = 1; i <= n; ++i) {
            a -= 1;
            double h = a / b;
            w *= h / (1 + h);
        }
        w = std::log(w);
        if (b >= 8) return w + sf_log_gamma(&a) + sf_log_gamma_quot(&a, &b);
    }
    int n = static_cast<int>(b - 1);
    double z = 1;
    for (int i = 1; i <= n; ++i) {
        b -= 1;
        z *= b / (a + b);
    }
    return w + std::log(z) + (sf_log_gamma(&a) + (sf_log_gamma(&b) - sf_log_gamma_sum(&a, &b)));
}

double sf_digamma(const double *xp) {
    static constexpr double p1[7] = {0.0089538502298197, 4.77762828042627, 142.441585084029,
                                     1186.45200713425,   3633.51846806499, 4138.10161269013,
                                     1305.60269827897};
    static constexpr double q1[6] = {44.8452573429826, 520.752771467162, 2210.0079924783,
                                     3641.27349079381, 1908.310765963,   6.91091682714533e-6};
    static constexpr double p2[4] = {-2.12940445131011, -7.01677227766759, -4.48616543918019,
                                     -0.648157123766197};
    static constexpr double q2[4] = {32.2703493791143, 89.2920700481861, 54.6117738103215,
                                     7.77788548522962};
    double eps0 = std::pow(static_cast<double>(machine_int_const(4)), 1 - machine_int_const(8));
    double xmax1 = std::min(static_cast<double>(machine_int_const(3)), 1 / eps0);
    double x = *xp, aug = 0;
    if (x < 0.5) {
        if (std::fabs(x) <= 1e-9) {
            if (x == 0) return 0;
            aug = -1 / x;
        } else {
            double w = -x, sgn = kPiOver4;
            if (w <= 0) {
                w = -w;
                sgn = -sgn;
            }
            if (w >= xmax1) return 0;
            int nq = static_cast<int>(w);
            w -= nq;
            nq = static_cast<int>(4 * w);
            w = 4 * (w - 0.25 * nq);
            int n = nq / 2;
            if (n + n != nq) w = 1 - w;
            double z = kPiOver4 * w;
            int m = n / 2;
            if (m + m != n) sgn = -sgn;
            n = (nq + 1) / 2;
            m = n / 2;
            if (m + m == n) {
                if (z == 0) return 0;
                aug = sgn * ((std::cos(z) / std::sin(z)) * 4);
            } else {
                aug = sgn * ((std::sin(z) / std::cos(z)) * 4);
            }
        }
        x = 1 - x;
    }
    if (x <= 3) {
        double den = x, upper = p1[0] * x;
        for (int i = 1; i <= 5; ++i) {
            den = (den + q1[i - 1]) * x;
            upper = (upper + p1[i]) * x;
        }
        den = (upper + p1[6]) / (den + q1[5]);
        return den * (x - kPsiZero) + aug;
    }
    if (x < xmax1) {
        double w = 1 / (x * x), den = w, upper = p2[0] * w;
        for (int i = 1; i <= 3; ++i) {
            den = (den + q2[i - 1]) * w;
            upper = (upper + p2[i]) * w;
        }
        aug = upper / (den + q2[3]) - 0.5 / x + aug;
    }
    return aug + std::log(x);
}

namespace {

// Rational approximations shared by sf_erf and erfc_scaled.
constexpr double kErfa[5] = {7.7105849500132e-5, -0.00133733772997339, 0.0323076579225834,
                               0.0479137145607681, 0.128379167095513};
constexpr double kErfb[3] = {0.00301048631703895, 0.0538971687740286, 0.375795757275549};
constexpr double kErfp[8] = {-1.36864857382717e-7, 0.564195517478974, 7.21175825088309,
                               43.1622272220567,     152.98928504694,   339.320816734344,
                               451.918953711873,     300.459261020162};
constexpr double kErfq[8] = {1.0,              12.7827273196294, 77.0001529352295,
                               277.585444743988, 638.980264465631, 931.35409485061,
                               790.950925327898, 300.459260956983};
constexpr double kErfr[5] = {2.10144126479064, 26.2370141675169, 21.3688200555087,
                               4.6580782871847,  0.282094791773523};
constexpr double kErfs[4] = {94.153775055546, 187.11481179959, 99.0191814623914,
                               18.0124575948747};

}  // namespace

double sf_erf(const double *xp) {
    double x = *xp, ax = std::fabs(x);
    if (ax <= 0.5) {
        double t = x * x;
        double top = (((kErfa[0] * t + kErfa[1]) * t + kErfa[2]) * t + kErfa[3]) * t + kErfa[4] + 1;
        double bot = ((kErfb[0] * t + kErfb[1]) * t + kErfb[2]) * t + 1;
        return x * (top / bot);
    }
    double res;
    if (ax <= 4) {
        double top = kErfp[0], bot = kErfq[0];
        for (int i = 1; i < 8; ++i) {
            top = top * ax + kErfp[i];
            bot = bot * ax + kErfq[i];
        }
        res = 0.5 + (0.5 - std::exp(-x * x) * top / bot);
    } else if (ax < 5.8) {
        double x2 = x * x, t = 1 / x2;
        double top = (((kErfr[0] * t + kErfr[1]) * t + kErfr[2]) * t + kErfr[3]) * t + kErfr[4];
        double bot = (((kErfs[0] * t + kErfs[1]) * t + kErfs[2]) * t + kErfs[3]) * t + 1;
        double e = (kInvSqrtPi - top / (x2 * bot)) / ax;
        res = 0.5 + (0.5 - std::exp(-x2) * e);
    } else {
        res = 1;
    }
    return x < 0 ? -res : res;
}

double erfc_scaled(const int32_t *kind, const double *xp) {
    double x = *xp, ax = std::fabs(x), r;
    if (ax <= 0.5) {
        double t = x * x;
        double top = (((kErfa[0] * t + kErfa[1]) * t + kErfa[2]) * t + kErfa[3]) * t + kErfa[4] + 1;
        double bot = ((kErfb[0] * t + kErfb[1]) * t + kErfb[2]) * t + 1;
        r = 0.5 + (0.5 - x * (top / bot));
        return *kind != 0 ? std::exp(t) * r : r;
    }
    if (ax <= 4) {
        double top = kErfp[0], bot = kErfq[0];
        for (int i = 1; i < 8; ++i) {
            top = top * ax + kErfp[i];
            bot = bot * ax + kErfq[i];
        }
        r = top / bot;
    } else {
        if (x <= -5.6) return *kind == 0 ? 2 : 2 * std::exp(x * x);
        const int32_t low = 1;
        if (*kind == 0 && (x > 100 || x * x > -sf_exp_arg_limit(&low))) return 0;
        double t = (1 / x) * (1 / x);
        double top = (((kErfr[0] * t + kErfr[1]) * t + kErfr[2]) * t + kErfr[3]) * t + kErfr[4];
        double bot = (((kErfs[0] * t + kErfs[1]) * t + kErfs[2]) * t + kErfs[3]) * t + 1;
        r = (kInvSqrtPi - t * top / bot) / ax;
    }
    if (*kind != 0) return x < 0 ? 2 * std::exp(x * x) - r : r;
    r *= std::exp(-x * x);
    return x < 0 ? 2 - r : r;
}

double sf_gamma_small_x_series(double a, double x, double tol) {
    double an = 3, c = x, sum = x / (a + 3), t;
    do {
        an += 1;
        c = -c * (x / an);
        t = c / (a + an);
        sum += t;
    } while (std::fabs(t) > tol);
    return a * x * ((sum / 6 - 0.5 / (a + 2)) * x + 1 / (a + 1));
}
