#include "engine/expr/num_binomial.h"

#include <cmath>

#include "engine/expr/math_kernels.h"
#include "engine/expr/num_beta_dist.h"
#include "engine/expr/num_round.h"
#include "engine/system/numeric_limits.h"

namespace {

constexpr double kDot = MissingValue::DOUBLE_DOT;

bool shape_ok(double a) { return a >= BETA_SHAPE_MIN && a <= BETA_SHAPE_MAX; }

double exp_ln_ratio(double p, double n) {
    const double l = safe_ln(p);
    if (num_is_missing_or_nan(l)) return kDot;
    const double r = safe_exp(l / n);
    return num_is_missing_or_nan(r) ? kDot : r;
}

bool binom_args_bad(double n, double k, double p) {
    if (!std::isfinite(n) || !std::isfinite(k) || !std::isfinite(p)) return true;
    return num_is_missing_or_nan(n) || n < 0 || n > BINOMIAL_N_MAX || num_is_missing_or_nan(k) || p < 0 || p > 1;
}

}  // namespace

double binomial_cdf(double n, double k, double p) {
    if (binom_args_bad(n, k, p)) return kDot;
    if (k < 0) return 0;
    if (n <= k) return 1;
    const double a = k + 1, b = n - k;
    if (!shape_ok(a) || !shape_ok(b)) return kDot;
    if (p <= 0) return 1;
    if (p >= 1) return 0;
    return beta_ratio_value(a, b, p, 1 - p, 1);
}

double binomial_tail(double n, double k, double p) {
    if (binom_args_bad(n, k, p)) return kDot;
    if (k <= 0) return 1;
    if (n < k) return 0;
    const double a = k, b = n - k + 1;
    if (!shape_ok(a) || !shape_ok(b)) return kDot;
    if (p <= 0) return 0;
    if (p >= 1) return 1;
    return beta_ratio_value(a, b, p, 1 - p, 0);
}

double binomial_pmf(double n, double k, double p) {
    if (num_is_missing_or_nan(n) || num_is_missing_or_nan(k) || num_is_missing_or_nan(p)) return kDot;
    const double nf = floor_double(n), kf = floor_double(k);
    if (nf <= 0 || nf > BINOMIAL_PMF_N_MAX || p < 0 || p > 1 || kf < 0 || nf < kf) return kDot;
    if (p == 0) return kf == 0 ? 1 : 0;
    if (p == 1) return kf == nf ? 1 : 0;
    if (kf == 0 || kf == nf) {
        const double l = safe_ln(kf == 0 ? 1 - p : p);
        if (num_is_missing_or_nan(l)) return kDot;
        return safe_exp((kf == 0 ? nf : kf) * l);
    }
    double a, b;
    if (kf <= nf * p) {
        a = binomial_cdf(nf, kf, p);
        b = binomial_cdf(nf, kf - 1, p);
    } else {
        a = binomial_tail(nf, kf, p);
        b = binomial_tail(nf, kf + 1, p);
    }
    if (num_is_missing_or_nan(a) || num_is_missing_or_nan(b) || a < b) return kDot;
    return a - b;
}

double binomial_inv(double n, double k, double p) {
    if (num_is_missing_or_nan(p) || p <= 0 || p >= 1 || num_is_missing_or_nan(n) || num_is_missing_or_nan(k)) return kDot;
    const double nf = floor_double(n), kf = floor_double(k);
    if (nf <= 0 || kf < 0 || nf <= kf || nf > BINOMIAL_N_MAX) return kDot;
    if (kf == 0) {
        const double r = exp_ln_ratio(p, nf);
        return num_is_missing_or_nan(r) ? kDot : 1 - r;
    }
    return ibeta_tail_inv(kf + 1, nf - kf, p);
}

double binomial_tail_inv(double n, double k, double p) {
    if (num_is_missing_or_nan(p) || p <= 0 || p >= 1 || num_is_missing_or_nan(n) || num_is_missing_or_nan(k)) return kDot;
    const double nf = floor_double(n), kf = floor_double(k);
    if (nf <= 0 || kf < 1 || kf > nf || nf > BINOMIAL_N_MAX) return kDot;
    if (kf == nf) return exp_ln_ratio(p, nf);
    return ibeta_inv(kf, nf - kf + 1, p);
}

double binomial_inv_early(double n, double k, double p) {
    if (num_is_missing_or_nan(p) || p <= 0 || p >= 1 || num_is_missing_or_nan(n) || num_is_missing_or_nan(k)) return kDot;
    const double nf = floor_double(n), kf = floor_double(k);
    if (nf <= 0 || kf < 0 || nf < kf || nf > BINOMIAL_N_MAX) return kDot;
    if (p <= 0.5) {
        if (kf == 0) return 0;
        if (kf == nf) return exp_ln_ratio(p, nf);
        return ibeta_inv(kf, nf - kf + 1, p);
    }
    if (kf == 0) {
        const double r = exp_ln_ratio(1 - p, nf);
        return num_is_missing_or_nan(r) ? kDot : 1 - r;
    }
    if (kf == nf) return 1;
    return ibeta_inv(kf + 1, nf - kf, p);
}

// ---- negative binomial ----

namespace {

bool nb_args_bad(double n, double p, double kf) {
    return !shape_ok(n) || p <= 0 || p > 1 || kf < 0 || kf >= NBINOMIAL_COUNT_LIMIT;
}

}  // namespace

double nbinomial_cdf(double n, double k, double p) {
    if (num_is_missing_or_nan(n) || num_is_missing_or_nan(k) || num_is_missing_or_nan(p)) return kDot;
    const double kf = floor_double(k);
    if (nb_args_bad(n, p, kf)) return kDot;
    if (p == 1) return 1;
    if (!shape_ok(kf + 1)) return kDot;
    return beta_ratio_value(n, kf + 1, p, 1 - p, 0);
}

double nbinomial_tail(double n, double k, double p) {
    if (num_is_missing_or_nan(n) || num_is_missing_or_nan(k) || num_is_missing_or_nan(p)) return kDot;
    const double kf = floor_double(k);
    if (nb_args_bad(n, p, kf)) return kDot;
    if (kf == 0) return 1;
    if (p == 1) return 0;
    if (!shape_ok(kf)) return kDot;
    return beta_ratio_value(n, kf, p, 1 - p, 1);
}

double nbinomial_pmf(double n, double k, double p) {
    if (num_is_missing_or_nan(n) || num_is_missing_or_nan(k) || num_is_missing_or_nan(p)) return kDot;
    const double kf = floor_double(k);
    if (n < BETA_SHAPE_MIN || n > NBINOMIAL_PMF_N_MAX || p <= 0 || p > 1 || kf < 0 ||
        kf > NBINOMIAL_PMF_K_MAX)
        return kDot;
    if (p == 1) return kf == 0 ? 1 : 0;
    if (kf == 0) {
        const double l = safe_ln(p);
        return num_is_missing_or_nan(l) ? kDot : safe_exp(n * l);
    }
    const double mean = (1 - p) * n / p;
    double a, b;
    if (kf <= mean) {
        a = nbinomial_cdf(n, kf, p);
        b = nbinomial_cdf(n, kf - 1, p);
    } else {
        a = nbinomial_tail(n, kf, p);
        b = nbinomial_tail(n, kf + 1, p);
    }
    if (num_is_missing_or_nan(a) || num_is_missing_or_nan(b) || a < b) return kDot;
    return a - b;
}

double nbinomial_inv(double n, double k, double q) {
    if (num_is_missing_or_nan(n) || num_is_missing_or_nan(k) || num_is_missing_or_nan(q)) return kDot;
    const double kf = floor_double(k);
    if (!shape_ok(n) || q <= 0 || q >= 1 || kf < 0 || kf >= NBINOMIAL_COUNT_LIMIT) return kDot;
    if (kf == 0) return exp_ln_ratio(q, n);
    return ibeta_inv(n, kf + 1, q);
}

double nbinomial_tail_inv(double n, double k, double q) {
    if (num_is_missing_or_nan(n) || num_is_missing_or_nan(k) || num_is_missing_or_nan(q)) return kDot;
    const double kf = floor_double(k);
    if (!shape_ok(n) || q <= 0 || q >= 1 || kf < 1 || kf >= NBINOMIAL_COUNT_LIMIT) return kDot;
    return ibeta_tail_inv(n, kf, q);
}
