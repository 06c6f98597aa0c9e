#include "engine/expr/num_cum_dists.h"

#include <cmath>
#include <cstdint>

#include "engine/expr/num_beta_ratio.h"
#include "engine/expr/num_gamma_ratio.h"
#include "engine/expr/num_special.h"

namespace {

// Below this noncentrality the central function is used: exclusive for the
// F, inclusive for the chi-squared.
constexpr double kNoncentralZero = 1e-10;
// A running sum below this is still too small to judge a term against.
constexpr double kSumFloor = 1e-20;
constexpr double kFTermRel = 1e-4;
constexpr double kChi2TermRel = 1e-5;
// What gamma_ratio leaves in its first result when it rejects the arguments.
constexpr double kGammaRejected = 2.0;

// Rational form of ln Gamma on [2, 3] and the Stirling series beyond 12.
constexpr double kLgNum[] = {62.00383800712726,    36.036772530024834,  20.782472531792127,
                             6.338067999387272,    2.1599431284605908,  0.39806713102035707,
                             0.10931159567104395,  0.0092381945590276,  0.0029737866448101653};
constexpr double kLgDen[] = {62.00383800712699, 9.822521104713996, -8.906016659497462, 1};
constexpr double kStirling[] = {0.08333333333333302, -0.002777777776881881, 0.00079365006754279,
                                -0.000594997310889, 0.0008065880899};
constexpr double kHalfLog2Pi = 0.9189385332046728;
constexpr double kPolySplit = 6;
constexpr double kStirlingFrom = 12;

// Constants of Algorithm 654's inverse for IEEE double (its first precision set).
constexpr double kEuler = 0.577215664901533;
constexpr double kLn10 = 2.302585;
constexpr double kInvTol = 1e-10;     // eps0
constexpr double kLargeA = 500;       // amin
constexpr double kTinyB = 1e-28;      // bmin
constexpr double kLargeADev = 1e-6;   // dmin
constexpr double kSmallXRet = 2e-3;   // emin
constexpr double kStepTol = 1e-5;     // tol
constexpr int32_t kMaxSteps = 20;
constexpr double kQa0 = 3.31125922108741, kQa1 = 11.6616720288968, kQa2 = 4.28342155967104,
                 kQa3 = 0.213623493715853;
constexpr double kQb1 = 6.61053765625462, kQb2 = 6.40691597760039, kQb3 = 1.27364489782223,
                 kQb4 = 0.036117081018842;

template <size_t N>
double horner(const double (&c)[N], double t) {
    double r = c[N - 1];
    for (size_t i = N - 1; i-- > 0;) r = r * t + c[i];
    return r;
}

double lgp(double x) { return sf_log_gamma_poly(&x); }
double lgam(double a) { return sf_log_gamma(&a); }
double log1p_(double a) { return sf_log1p(&a); }

// Both ratios from one beta_ratio call; its error code is not read.
void beta_pair(double a, double b, double x, double y, double *w, double *w1) {
    int32_t ierr = 0;
    beta_ratio(&a, &b, &x, &y, w, w1, &ierr);
}

// P and Q of gamma_ratio at full accuracy. Q starts at the rejection value
// too, so a rejection shows in whichever member the caller reads.
void gamma_pair(double a, double x, double *p, double *q) {
    const int32_t sel = 0;
    *q = kGammaRejected;
    gamma_ratio(&a, &x, p, q, &sel);
}

// A NaN sum stops a series too: otherwise no term is ever negligible.
bool negligible(double term, double sum, double rel) {
    return sum < kSumFloor || term < rel * sum || !std::isfinite(sum);
}

// The five-term asymptotic series of Algorithm 654 in 1/y, with s = 1 - a
// and z = ln y.
double inv_asymptotic(double a, double s, double y, double z) {
    const double c1 = -s * z;
    const double c2 = -s * (1 + c1);
    const double c3 = s * ((0.5 * c1 + (2 - a)) * c1 + (2.5 - 1.5 * a));
    const double c4 = -s * (((c1 / 3 + (2.5 - 1.5 * a)) * c1 + ((a - 6) * a + 7)) * c1 + ((11 * a - 46) * a + 47) / 6);
    const double c5 = -s * ((((-c1 / 4 + (11 * a - 17) / 6) * c1 + ((-3 * a + 13) * a - 13)) * c1 +
                             0.5 * (((2 * a - 25) * a + 72) * a - 61)) *
                                c1 +
                            (((25 * a - 195) * a + 477) * a - 379) / 12);
    return ((((c5 / y + c4) / y + c3) / y + c2) / y + c1) + y;
}

// The double constants of the inverse, formed from the integer machine
// constants (base 2): 2^-52, 2^-1022 and (1 - 2^-53) 2^1024.
double machine_eps() { return std::ldexp(1.0, 1 - machine_int_const(8)); }
double machine_xmin() { return std::ldexp(1.0, machine_int_const(9) - 1); }
double machine_xmax() { return std::ldexp(1 - std::ldexp(1.0, -machine_int_const(8)), machine_int_const(10)); }

enum class Tail { kP, kQ };

// Schroeder iteration on P (or Q) from xn; ierr counts the steps.
void inv_iterate(double a, double p, double q, double xn, Tail tail, double *x, int32_t *ierr) {
    const double eps = machine_eps();
    const double xmin = machine_xmin();
    const double e2 = 2 * eps;
    const double amax = 0.4e-10 / (eps * eps);
    const double target = tail == Tail::kP ? p : q;
    if (target <= 1e10 * xmin) {
        *x = xn;
        *ierr = -8;
        return;
    }
    const double am1 = (a - 0.5) - 0.5;
    for (;;) {
        if (a > amax && std::fabs(0.5 + (0.5 - xn / a)) <= e2) {
            *x = xn;
            *ierr = -8;
            return;
        }
        if (*ierr >= kMaxSteps) {
            *ierr = -6;
            return;
        }
        ++*ierr;
        double pn = 0, qn = 0;
        const int32_t sel = 0;
        gamma_ratio(&a, &xn, &pn, &qn, &sel);
        const double r = gamma_prefactor(&a, &xn);
        if (pn == 0 || qn == 0 || r == 0) {
            *x = xn;
            *ierr = -8;
            return;
        }
        const double t = tail == Tail::kP ? (pn - p) / r : (q - qn) / r;
        const double w = 0.5 * (am1 - xn);
        double d;
        if (std::fabs(t) <= 0.1 && std::fabs(w * t) <= 0.1) {
            const double h = t * (1 + w * t);
            *x = xn * (1 - h);
            if (*x <= 0) {
                *ierr = -7;
                return;
            }
            if (std::fabs(w) >= 1 && std::fabs(w) * t * t <= kInvTol) return;
            d = std::fabs(h);
        } else {
            *x = xn * (1 - t);
            if (*x <= 0) {
                *ierr = -7;
                return;
            }
            d = std::fabs(t);
        }
        xn = *x;
        if (d <= kStepTol) {
            if (d <= kInvTol) return;
            const double resid = tail == Tail::kP ? std::fabs(p - pn) : std::fabs(q - qn);
            if (resid <= kStepTol * target) return;
        }
    }
}

}  // namespace

void cum_f(const double *f, const double *dfn, const double *dfd, double *cum, double *ccum) {
    if (*f <= 0) {
        *cum = 0;
        *ccum = 1;
        return;
    }
    const double prod = *dfn * *f, dsum = *dfd + prod;
    double xx = *dfd / dsum, yy;
    // The smaller of the pair is formed directly, the larger by subtraction.
    if (xx > 0.5) {
        yy = prod / dsum;
        xx = 1 - yy;
    } else {
        yy = 1 - xx;
    }
    beta_pair(*dfd / 2, *dfn / 2, xx, yy, ccum, cum);
}

void cum_chi2(const double *x, const double *df, double *cum, double *ccum) {
    if (*x / 2 <= 0) {
        *cum = 0;
        *ccum = 1;
        return;
    }
    gamma_pair(*df / 2, *x / 2, cum, ccum);
}

void cum_beta(const double *x, const double *y, const double *a, const double *b, double *cum, double *ccum) {
    if (*x <= 0) {
        *cum = 0;
        *ccum = 1;
    } else if (*y <= 0) {
        *cum = 1;
        *ccum = 0;
    } else {
        beta_pair(*a, *b, *x, *y, cum, ccum);
    }
}

void cum_binomial(const double *s, const double *xn, const double *pr, const double *ompr, double *cum,
                  double *ccum) {
    if (*s >= *xn || *pr <= 0) {
        *cum = 1;
        *ccum = 0;
    } else if (*ompr <= 0) {
        *cum = 0;
        *ccum = 1;
    } else {
        // P(S > s) = I_pr(s + 1, xn - s).
        beta_pair(*s + 1, *xn - *s, *pr, *ompr, ccum, cum);
    }
}

void cum_noncentral_f(const double *f, const double *dfn, const double *dfd, const double *pnonc, double *cum,
                      double *ccum) {
    if (*f <= 0) {
        *cum = 0;
        *ccum = 1;
        return;
    }
    if (*pnonc < kNoncentralZero) return cum_f(f, dfn, dfd, cum, ccum);
    const double xnonc = *pnonc / 2;
    double icent = std::trunc(xnonc);
    if (icent == 0) icent = 1;
    const double centwt = std::exp(-xnonc + icent * std::log(xnonc) - lgp(icent + 1));
    const double prod = *dfn * *f, dsum = *dfd + prod;
    double yy = *dfd / dsum, xx;
    if (yy > 0.5) {
        xx = prod / dsum;
        yy = 1 - xx;
    } else {
        xx = 1 - yy;
    }
    double betdn = 0, unused = 0;
    double adn = *dfn / 2 + icent;
    const double b = *dfd / 2;
    beta_pair(adn, b, xx, yy, &betdn, &unused);
    double aup = adn, betup = betdn, sum = centwt * betdn;

    // Backward from the central weight.
    double xmult = centwt, i = icent;
    double dnterm = std::exp(lgp(adn + b) - lgp(adn + 1) - lgp(b) + adn * std::log(xx) + b * std::log(yy));
    while (!negligible(xmult * betdn, sum, kFTermRel) && i > 0) {
        xmult *= i / xnonc;
        i -= 1;
        adn -= 1;
        dnterm = (adn + 1) / ((adn + b) * xx) * dnterm;
        betdn += dnterm;
        sum += xmult * betdn;
    }

    // Forward; the first term is always added.
    xmult = centwt;
    i = icent + 1;
    const double lead = aup - 1 + b == 0 ? 0 : lgp(aup - 1 + b);
    double upterm = std::exp(lead - lgp(aup) - lgp(b) + (aup - 1) * std::log(xx) + b * std::log(yy));
    do {
        xmult *= xnonc / i;
        i += 1;
        aup += 1;
        upterm = (aup + b - 2) * xx / (aup - 1) * upterm;
        betup -= upterm;
        sum += xmult * betup;
    } while (!negligible(xmult * betup, sum, kFTermRel));

    *cum = sum;
    *ccum = 0.5 + (0.5 - *cum);
}

void cum_noncentral_chi2(const double *x, const double *df, const double *pnonc, double *cum, double *ccum) {
    if (*x <= 0) {
        *cum = 0;
        *ccum = 1;
        return;
    }
    if (*pnonc <= kNoncentralZero) return gamma_pair(*df / 2, *x / 2, cum, ccum);
    const double xnonc = *pnonc / 2;
    double icent = std::trunc(xnonc);
    if (icent == 0) icent = 1;
    const double chid2 = *x / 2;
    const double centwt = std::exp(-xnonc + icent * std::log(xnonc) - lgp(icent + 1));
    double pcent = 0, qcent = 0;
    if (chid2 > 0) gamma_pair(*df / 2 + icent, chid2, &pcent, &qcent);
    double dfd2 = (*df + 2 * icent) / 2;
    // The drop of the chi-squared function when two degrees of freedom are added.
    const double centaj = std::exp(dfd2 * std::log(chid2) - chid2 - lgp(1 + dfd2));
    double sum = centwt * pcent;

    // Backward; the first term is always added.
    double sumadj = 0, adj = centaj, wt = centwt, i = icent, term;
    do {
        dfd2 = (*df + 2 * i) / 2;
        adj = adj * dfd2 / chid2;
        sumadj += adj;
        wt *= i / xnonc;
        term = wt * (pcent + sumadj);
        sum += term;
        i -= 1;
    } while (!negligible(term, sum, kChi2TermRel) && i != 0);

    // Forward; the first term is always added.
    sumadj = adj = centaj;
    wt = centwt;
    i = icent;
    do {
        wt = wt * xnonc / (i + 1);
        term = wt * (pcent - sumadj);
        sum += term;
        i += 1;
        dfd2 = (*df + 2 * i) / 2;
        adj = adj * chid2 / dfd2;
        sumadj += adj;
    } while (!negligible(term, sum, kChi2TermRel));

    *cum = sum;
    *ccum = 0.5 + (0.5 - *cum);
}

double sf_log_gamma_poly(const double *x) {
    if (*x <= kPolySplit) {
        double prod = 1, xx = *x;
        while (xx > 3) {
            xx -= 1;
            prod *= xx;
        }
        if (*x < 2) {
            while (xx < 2) {
                prod /= xx;
                xx += 1;
            }
        }
        const double t = xx - 2;
        return std::log(prod * horner(kLgNum, t) / horner(kLgDen, t));
    }
    double offset = kHalfLog2Pi, xx = *x;
    // Every x in (6, 12] enters the series shifted into (11, 12].
    const double n = std::trunc(kStirlingFrom - *x);
    if (n >= 1) {
        double prod = 1;
        for (double k = 0; k < n; k += 1) prod *= *x + k;
        offset -= std::log(prod);
        xx = *x + n;
    }
    return horner(kStirling, 1 / std::pow(xx, 2)) / xx + offset + (xx - 0.5) * std::log(xx) - xx;
}

void gamma_ratio_inverse(const double *ap, double *x, const double *x0, const double *pp, const double *qp,
                         int32_t *ierr) {
    const double a = *ap, p = *pp, q = *qp;
    const double eps = machine_eps();
    const double xmax = machine_xmax();
    *x = 0;
    if (!(a > 0)) {
        *ierr = -2;
        return;
    }
    if (!(std::fabs(p + q - 1) <= eps)) {
        *ierr = -4;
        return;
    }
    *ierr = 0;
    if (p == 0) return;
    if (q == 0) {
        *x = xmax;
        return;
    }
    if (a == 1) {
        *x = q >= 0.9 ? -log1p_(-p) : -std::log(q);
        return;
    }
    double xn = *x0;
    if (*x0 > 0) return inv_iterate(a, p, q, xn, p > 0.5 ? Tail::kQ : Tail::kP, x, ierr);

    if (a < 1) {
        const double ap1 = a + 1;
        const double g = gamma_fn(&ap1);
        const double qg = q * g;
        if (qg == 0) {
            *x = xmax;
            *ierr = -8;
            return;
        }
        double b = qg / a;
        if (qg <= 0.6 * a && a < 0.3 && b >= 0.35) {
            const double t = std::exp(-(b + kEuler)), u = t * std::exp(t);
            xn = t * std::exp(u);
            return inv_iterate(a, p, q, xn, p > 0.5 ? Tail::kQ : Tail::kP, x, ierr);
        }
        if (qg <= 0.6 * a && b < 0.45) {
            if (b == 0) {
                *x = xmax;
                *ierr = -8;
                return;
            }
            const double y = -std::log(b), s = 0.5 + (0.5 - a), z = std::log(y), t = y - s * z;
            if (b >= 0.15) {
                xn = y - s * std::log(t) - std::log(1 + s / (t + 1));
            } else if (b > 0.01) {
                const double u = ((t + 2 * (3 - a)) * t + (2 - a) * (3 - a)) / ((t + (5 - a)) * t + 2);
                xn = y - s * std::log(t) - std::log(u);
            } else {
                xn = inv_asymptotic(a, s, y, z);
                if (b <= kTinyB) {
                    *x = xn;
                    return;
                }
            }
            return inv_iterate(a, p, q, xn, Tail::kQ, x, ierr);
        }
        if (b * q <= 1e-8) {
            xn = std::exp(-(q / a + kEuler));
        } else if (p > 0.9) {
            xn = std::exp((log1p_(-q) + sf_log_gamma_1p(&a)) / a);
        } else {
            xn = std::exp(std::log(p * g) / a);
        }
        if (xn == 0) {
            *ierr = -3;
            return;
        }
        xn = xn / (0.5 + (0.5 - xn / ap1));
        return inv_iterate(a, p, q, xn, p > 0.5 ? Tail::kQ : Tail::kP, x, ierr);
    }

    // a > 1: a Cornish-Fisher start about the normal quantile.
    double w = q > 0.5 ? std::log(p) : std::log(q);
    const double t0 = std::sqrt(-2 * w);
    double s = t0 - (((kQa3 * t0 + kQa2) * t0 + kQa1) * t0 + kQa0) /
                        ((((kQb4 * t0 + kQb3) * t0 + kQb2) * t0 + kQb1) * t0 + 1);
    if (q > 0.5) s = -s;
    const double rta = std::sqrt(a), s2 = s * s;
    xn = a + s * rta + (s2 - 1) / 3 + s * (s2 - 7) / (36 * rta) - ((3 * s2 + 7) * s2 - 16) / (810 * a) +
         s * ((9 * s2 + 256) * s2 - 433) / (38880 * a * rta);
    if (xn < 0) xn = 0;
    if (a >= kLargeA) {
        *x = xn;
        if (std::fabs(0.5 + (0.5 - xn / a)) <= kLargeADev) return;
    }
    if (p > 0.5) {
        if (xn < 3 * a) return inv_iterate(a, p, q, xn, Tail::kQ, x, ierr);
        const double y = -(w + lgam(a));
        const double d = std::fmax(2, a * (a - 1));
        if (y >= kLn10 * d) {
            xn = inv_asymptotic(a, 1 - a, y, std::log(y));
        } else {
            const double t = a - 1;
            xn = y + t * std::log(xn) - log1p_(-t / (xn + 1));
            xn = y + t * std::log(xn) - log1p_(-t / (xn + 1));
        }
        return inv_iterate(a, p, q, xn, Tail::kQ, x, ierr);
    }
    const double ap1 = a + 1;
    if (xn > 0.7 * ap1) return inv_iterate(a, p, q, xn, Tail::kP, x, ierr);
    w += lgam(ap1);
    if (xn <= 0.15 * ap1) {
        const double ap2 = a + 2, ap3 = a + 3;
        double v = *x;
        v = std::exp((w + v) / a);
        v = std::exp((w + v - std::log(1 + (v / ap1) * (1 + v / ap2))) / a);
        v = std::exp((w + v - std::log(1 + (v / ap1) * (1 + v / ap2))) / a);
        v = std::exp((w + v - std::log(1 + (v / ap1) * (1 + (v / ap2) * (1 + v / ap3)))) / a);
        *x = v;
        xn = v;
        if (xn <= 1e-2 * ap1) {
            if (xn <= kSmallXRet * ap1) return;
            return inv_iterate(a, p, q, xn, Tail::kP, x, ierr);
        }
    }
    double apn = ap1, t = xn / apn, sum = 1 + t;
    do {
        apn += 1;
        t *= xn / apn;
        sum += t;
    } while (t > 1e-4);
    t = w - std::log(sum);
    xn = std::exp((xn + t) / a);
    xn = xn * (1 - (a * std::log(xn) - xn - t) / (a - xn));
    inv_iterate(a, p, q, xn, Tail::kP, x, ierr);
}
