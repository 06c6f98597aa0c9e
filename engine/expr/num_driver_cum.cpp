#include "engine/expr/num_driver_cum.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/expr/num_beta_ratio.h"
#include "engine/expr/num_elementary.h"
#include "engine/expr/num_gamma_ratio.h"
#include "engine/expr/num_normal.h"
#include "engine/expr/num_special.h"

namespace {

constexpr double kTiny = 0x1p-1022;
constexpr double kNoncentralZero = 1e-10;
constexpr double kTermRel = 1e-7;
constexpr double kInvSqrt2Pi = 0.3989422804014326;
constexpr int kNewtonSteps = 100;
constexpr double kNewtonRel = 1e-13;

double beta_w(double a, double b, double x, double y, double *w1) {
    double w = 0;
    int32_t ierr = 0;
    beta_ratio(&a, &b, &x, &y, &w, w1, &ierr);
    return w;
}

double lgam(double a) { return sf_log_gamma(&a); }

}  // namespace

// Cody's rational approximations, as normal_cdf computes them; results
// below the smallest normal double become 0.
void cum_normal(const double *x, double *cum, double *ccum) {
    *cum = normal_cdf(*x);
    *ccum = normal_cdf(-*x);
    if (*cum < kTiny) *cum = 0;
    if (*ccum < kTiny) *ccum = 0;
}

void cum_t(const double *t, const double *df, double *cum, double *ccum) {
    const double tt = *t * *t;
    const double xx = *df / (*df + tt), yy = tt / (*df + tt);
    double a, oma;
    if (xx <= 0) {
        a = 0;
        oma = 1;
    } else if (yy <= 0) {
        a = 1;
        oma = 0;
    } else {
        a = beta_w(*df / 2, 0.5, xx, yy, &oma);
    }
    if (*t <= 0) {
        *cum = a / 2;
        *ccum = oma + *cum;
    } else {
        *ccum = a / 2;
        *cum = oma + *ccum;
    }
}

// The Poisson mixture of beta ratios, summed from its largest term forward
// and backward until a term falls below 1e-7 of the sum.
void cum_noncentral_t(const double *t, const double *df, const double *pnonc, double *cum, double *ccum) {
    if (std::fabs(*pnonc) <= kNoncentralZero) {
        cum_t(t, df, cum, ccum);
        return;
    }
    const bool reversed = *t < 0;
    const double tt = reversed ? -*t : *t, dpnonc = reversed ? -*pnonc : *pnonc;
    if (std::fabs(tt) <= kNoncentralZero) {
        const double z = -*pnonc;
        cum_normal(&z, cum, ccum);
        return;
    }
    const double lambda = dpnonc * dpnonc / 2;
    const double x = *df / (*df + tt * tt), omx = 1 - x;
    const double lnx = std::log(x), lnomx = std::log(omx);
    const double halfdf = *df / 2, alghdf = lgam(halfdf);
    const double cent = std::max(1.0, std::trunc(lambda));
    const double dcent = std::exp(cent * std::log(lambda) - lgam(cent + 1) - lambda);
    double ecent = std::exp((cent + 0.5) * std::log(lambda) - lgam(cent + 1.5) - lambda);
    if (dpnonc < 0) ecent = -ecent;
    double dum1 = 0, dum2 = 0;
    const double bcent = beta_w(halfdf, cent + 0.5, x, omx, &dum1);
    const double bbcent = beta_w(halfdf, cent + 1, x, omx, &dum2);
    if (bcent + bbcent < kNoncentralZero) {
        *cum = reversed ? 0 : 1;
        *ccum = reversed ? 1 : 0;
        return;
    }
    if (dum1 + dum2 < kNoncentralZero) {
        const double z = -*pnonc;
        cum_normal(&z, cum, ccum);
        return;
    }
    double sum = dcent * bcent + ecent * bbcent;
    const double scent = std::exp(lgam(halfdf + cent + 0.5) - lgam(cent + 1.5) - alghdf + halfdf * lnx +
                                  (cent + 0.5) * lnomx);
    const double sscent =
        std::exp(lgam(halfdf + cent + 1) - lgam(cent + 2) - alghdf + halfdf * lnx + (cent + 1) * lnomx);

    double xi = cent + 1, twoi = 2 * xi, d = dcent, e = ecent, b = bcent, bb = bbcent, s = scent, ss = sscent;
    double term;
    do {
        b += s;
        bb += ss;
        d = (lambda / xi) * d;
        e = (lambda / (xi + 0.5)) * e;
        term = d * b + e * bb;
        sum += term;
        s = s * omx * (*df + twoi - 1) / (twoi + 1);
        ss = ss * omx * (*df + twoi) / (twoi + 2);
        xi += 1;
        twoi = 2 * xi;
    } while (std::fabs(term) > kTermRel * sum);

    xi = cent;
    twoi = 2 * xi;
    d = dcent;
    e = ecent;
    b = bcent;
    bb = bbcent;
    s = scent * (1 + twoi) / ((*df + twoi - 1) * omx);
    ss = sscent * (2 + twoi) / ((*df + twoi) * omx);
    do {
        b -= s;
        bb -= ss;
        d = d * (xi / lambda);
        e = e * ((xi + 0.5) / lambda);
        term = d * b + e * bb;
        sum += term;
        xi -= 1;
        if (xi < 0.5) break;
        twoi = 2 * xi;
        s = s * (1 + twoi) / ((*df + twoi - 1) * omx);
        ss = ss * (2 + twoi) / ((*df + twoi) * omx);
    } while (std::fabs(term) > kTermRel * sum);

    if (reversed) {
        *cum = sum / 2;
        *ccum = 1 - *cum;
    } else {
        *ccum = sum / 2;
        *cum = 1 - *ccum;
    }
    *cum = std::clamp(*cum, 0.0, 1.0);
    *ccum = std::clamp(*ccum, 0.0, 1.0);
}

void cum_poisson(const double *s, const double *xlam, double *cum, double *ccum) {
    if (*xlam <= 0) {
        *cum = 1;
        *ccum = 0;
        return;
    }
    const double a = *s + 1;
    const int32_t selector = 0;
    gamma_ratio(&a, xlam, ccum, cum, &selector);
}

void cum_negative_binomial(const double *s, const double *xn, const double *pr, const double *ompr, double *cum,
                           double *ccum) {
    if (*pr <= 0) {
        *cum = 0;
        *ccum = 1;
        return;
    }
    if (*ompr <= 0) {
        *cum = 1;
        *ccum = 0;
        return;
    }
    *cum = beta_w(*xn, *s + 1, *pr, *ompr, ccum);
}

void cum_gamma(const double *x, const double *a, double *cum, double *ccum) {
    if (*x <= 0) {
        *cum = 0;
        *ccum = 1;
        return;
    }
    const int32_t selector = 0;
    gamma_ratio(a, x, cum, ccum, &selector);
}

double normal_quantile(const double *p, const double *q) {
    const double pp = *p <= *q ? *p : *q;
    const double start = normal_quantile_start(&pp);
    double x = start;
    bool converged = false;
    for (int i = 0; i < kNewtonSteps && !converged; ++i) {
        double cum, ccum;
        cum_normal(&x, &cum, &ccum);
        const double dx = (cum - pp) / (kInvSqrt2Pi * std::exp(-x * x / 2));
        x -= dx;
        converged = std::fabs(dx / x) < kNewtonRel;
    }
    const double r = converged ? x : start;
    return *p <= *q ? r : -r;
}

double t_quantile_start(const double *p, const double *q, const double *df) {
    static constexpr double kDen[4] = {4, 96, 384, 92160};
    const double x = std::fabs(normal_quantile(p, q)), xx = x * x;
    const double poly[4] = {
        1 + xx,
        3 + 16 * xx + 5 * xx * xx,
        -15 + 17 * xx + 19 * xx * xx + 3 * xx * xx * xx,
        -945 - 1920 * xx + 1482 * xx * xx + 776 * xx * xx * xx + 79 * xx * xx * xx * xx,
    };
    double sum = x, denpow = 1;
    for (int i = 0; i < 4; ++i) {
        denpow *= *df;
        sum += poly[i] * x / (denpow * kDen[i]);
    }
    return *p < 0.5 ? -sum : sum;
}
