#include "engine/expr/num_poisson.h"

#include <cmath>

#include "engine/expr/math_kernels.h"
#include "engine/expr/num_gamma_dist.h"
#include "engine/expr/num_round.h"
#include "engine/system/numeric_limits.h"

namespace {

constexpr double kDot = MissingValue::DOUBLE_DOT;


// Shared checks of the two cumulative functions; false gives ".".
bool cum_args(double m, double k, double &kf) {
    if (num_is_missing_or_nan(k) || num_is_missing_or_nan(m)) return false;
    if (m < POISSON_MEAN_MIN || m >= POISSON_COUNT_LIMIT) return false;
    kf = floor_double(k);
    return kf >= 0 && kf < POISSON_COUNT_LIMIT;
}

bool inv_args(double k, double p, double &kf) {
    if (num_is_missing_or_nan(k) || num_is_missing_or_nan(p)) return false;
    if (p <= 0 || p >= 1) return false;
    kf = floor_double(k);
    return kf >= 0 && kf < POISSON_COUNT_LIMIT;
}

}  // namespace

double poisson_cdf(double m, double k) {
    double kf;
    if (!cum_args(m, k, kf)) return kDot;
    return gamma_p_tail(kf + 1, m);
}

double poisson_tail(double m, double k) {
    double kf;
    if (!cum_args(m, k, kf)) return kDot;
    if (kf == 0) return 1;
    return gamma_p(kf, m);
}

double poisson_prob(double m, double k) {
    if (num_is_missing_or_nan(m) || num_is_missing_or_nan(k)) return kDot;
    if (m < POISSON_MEAN_MIN || m > POISSON_PROB_MEAN_MAX) return kDot;
    const double kf = floor_double(k);
    if (kf < 0 || kf > POISSON_PROB_COUNT_MAX) return kDot;
    if (kf == 0) return safe_exp(-m);
    double a, b;
    if (kf <= m) {
        a = poisson_cdf(m, kf);
        b = poisson_cdf(m, kf - 1);
    } else {
        a = poisson_tail(m, kf);
        b = poisson_tail(m, kf + 1);
    }
    if (num_is_missing_or_nan(a) || num_is_missing_or_nan(b) || b > a) return kDot;
    return a - b;
}

double poisson_inv(double k, double p) {
    double kf;
    if (!inv_args(k, p, kf)) return kDot;
    return gamma_p_tail_inv(kf + 1, p);
}

double poisson_tail_inv(double k, double p) {
    double kf;
    if (!inv_args(k, p, kf)) return kDot;
    return gamma_p_inv(kf, p);
}
