#include "engine/expr/num_solve_drivers.h"

#include <cfloat>
#include <cmath>

#include "engine/expr/num_driver_cum.h"
#include "engine/expr/num_root_find.h"

namespace {

// Search settings shared by every member.
constexpr double kAbsStep = 0.5;
constexpr double kRelStep = 0.5;
constexpr double kStepMult = 5;
constexpr double kAbsTol = 1e-50;
constexpr double kRelTol = 1e-8;
constexpr double kStart = 5;
constexpr double kHuge = 1e100;
constexpr double kDfLow = 1e-100;
constexpr double kTDfHigh = 1e10;
constexpr double kNtLimit = 1e4;
constexpr double kNtPMax = 1 - 0x1p-53;

double eps() {
    const int32_t one = 1;
    return machine_double_const(&one);
}

// ((a + b) - 0.5) - 0.5 farther than 3 eps from 0.
bool sum_off(double a, double b) { return std::fabs(((a + b) - 0.5) - 0.5) > 3 * eps(); }

bool fail(int32_t *status, double *bound, int32_t code, double limit) {
    *status = code;
    *bound = limit;
    return true;
}

bool check_which(int32_t which, int32_t last, int32_t *status, double *bound) {
    if (which < 1) return fail(status, bound, -1, 1);
    if (which > last) return fail(status, bound, -1, last);
    return false;
}

// p in [0, 1] (-2) and q in (0, 1] (-3).
bool check_pq(double p, double q, int32_t *status, double *bound) {
    if (p < 0 || p > 1) return fail(status, bound, -2, p < 0 ? 0 : 1);
    if (q <= 0 || q > 1) return fail(status, bound, -3, q <= 0 ? 0 : 1);
    return false;
}

void map_failure(int32_t *status, double *bound, int qleft, double low, double high) {
    if (*status != -1) {
        *status = 0;
        return;
    }
    *status = qleft ? 1 : 2;
    *bound = qleft ? low : high;
}

// A bracketing search for *arg from start on [low, high]; fx() evaluates
// the function at the trial value written into *arg.
template <class F>
void search(double *arg, double start, double low, double high, F fx_of, int32_t *status, double *bound) {
    SearchState st{};
    root_search_setup(&low, &high, &kAbsStep, &kRelStep, &kStepMult, &kAbsTol, &kRelTol, &st);
    int s = 0, qleft = 0, qhi = 0;
    double fx = 0;
    *arg = start;
    root_search_step(&s, arg, &fx, &qleft, &qhi, &st);
    while (s == 1) {
        fx = fx_of();
        root_search_step(&s, arg, &fx, &qleft, &qhi, &st);
    }
    *status = s;
    map_failure(status, bound, qleft, low, high);
}

}  // namespace

double machine_double_const(const int32_t *i) {
    if (*i <= 1) return 0x1p-52;
    if (*i == 2) return 0x1p-1022;
    return DBL_MAX;
}

void solve_negative_binomial(const int32_t *which, double *p, double *q, double *s, double *xn, double *pr,
                             double *ompr, int32_t *status, double *bound) {
    const int32_t w = *which;
    if (check_which(w, 4, status, bound)) return;
    if (w != 1 && check_pq(*p, *q, status, bound)) return;
    if (w != 2 && *s < 0) return (void)fail(status, bound, -4, 0);
    if (w != 3 && *xn < 0) return (void)fail(status, bound, -5, 0);
    if (w != 4) {
        if (*pr < 0 || *pr > 1) return (void)fail(status, bound, -6, *pr < 0 ? 0 : 1);
        if (*ompr < 0 || *ompr > 1) return (void)fail(status, bound, -7, *ompr < 0 ? 0 : 1);
    }
    if (w != 1 && sum_off(*p, *q)) return (void)fail(status, bound, 3, *p + *q < 0 ? 0 : 1);
    if (w != 4 && sum_off(*pr, *ompr)) return (void)fail(status, bound, 4, *pr + *ompr < 0 ? 0 : 1);
    if (w == 1) {
        cum_negative_binomial(s, xn, pr, ompr, p, q);
        *status = 0;
        return;
    }
    const bool lower = *p <= *q;
    auto fx = [&] {
        double cum, ccum;
        cum_negative_binomial(s, xn, pr, ompr, &cum, &ccum);
        return lower ? cum - *p : ccum - *q;
    };
    if (w == 2) return search(s, kStart, 0, kHuge, fx, status, bound);
    if (w == 3) return search(xn, kStart, 0, kHuge, fx, status, bound);
    // The success probability (or its complement, for the upper tail) on [0, 1].
    ZeroState z{};
    const double lo = 0, hi = 1;
    zero_find_setup(&lo, &hi, &kAbsTol, &kRelTol, &z);
    int st = 0, qleft = 0, qhi = 0;
    double x = 0, f = 0, xlo = 0, xhi = 0;
    auto place = [&] {
        if (lower) {
            *pr = x;
            *ompr = 1 - x;
        } else {
            *ompr = x;
            *pr = 1 - x;
        }
    };
    zero_find_step(&st, &x, &f, &xlo, &xhi, &qleft, &qhi, &z);
    place();
    while (st == 1) {
        f = fx();
        zero_find_step(&st, &x, &f, &xlo, &xhi, &qleft, &qhi, &z);
        place();
    }
    *status = st;
    map_failure(status, bound, qleft, lo, hi);
}

void solve_t(const int32_t *which, double *p, double *q, double *t, double *df, int32_t *status, double *bound) {
    const int32_t w = *which;
    if (check_which(w, 3, status, bound)) return;
    if (w != 1) {
        if (*p <= 0 || *p > 1) return (void)fail(status, bound, -2, *p <= 0 ? 0 : 1);
        if (*q <= 0 || *q > 1) return (void)fail(status, bound, -3, *q <= 0 ? 0 : 1);
    }
    if (w != 3 && *df <= 0) return (void)fail(status, bound, -5, 0);
    if (w != 1 && sum_off(*p, *q)) return (void)fail(status, bound, 3, *p + *q < 0 ? 0 : 1);
    if (w == 1) {
        cum_t(t, df, p, q);
        *status = 0;
        return;
    }
    const bool lower = *p <= *q;
    auto fx = [&] {
        double cum, ccum;
        cum_t(t, df, &cum, &ccum);
        return lower ? cum - *p : ccum - *q;
    };
    if (w == 2) return search(t, t_quantile_start(p, q, df), -kHuge, kHuge, fx, status, bound);
    search(df, kStart, kDfLow, kTDfHigh, fx, status, bound);
}

void solve_poisson(const int32_t *which, double *p, double *q, double *s, double *xlam, int32_t *status,
                   double *bound) {
    const int32_t w = *which;
    if (check_which(w, 3, status, bound)) return;
    if (w != 1 && check_pq(*p, *q, status, bound)) return;
    if (w != 2 && *s < 0) return (void)fail(status, bound, -4, 0);
    if (w != 3 && *xlam < 0) return (void)fail(status, bound, -5, 0);
    if (w != 1 && sum_off(*p, *q)) return (void)fail(status, bound, 3, *p + *q < 0 ? 0 : 1);
    if (w == 1) {
        cum_poisson(s, xlam, p, q);
        *status = 0;
        return;
    }
    const bool lower = *p <= *q;
    auto fx = [&] {
        double cum, ccum;
        cum_poisson(s, xlam, &cum, &ccum);
        return lower ? cum - *p : ccum - *q;
    };
    if (w == 2) return search(s, kStart, 0, kHuge, fx, status, bound);
    search(xlam, kStart, 0, kHuge, fx, status, bound);
}

void solve_noncentral_t(const int32_t *which, double *p, double *q, double *t, double *df, double *pnonc,
                        int32_t *status, double *bound) {
    const int32_t w = *which;
    if (check_which(w, 4, status, bound)) return;
    if (w != 1 && (*p < 0 || *p > kNtPMax)) return (void)fail(status, bound, -2, *p < 0 ? 0 : kNtPMax);
    if (w != 3 && *df <= 0) return (void)fail(status, bound, -5, 0);
    if (w == 1) {
        cum_noncentral_t(t, df, pnonc, p, q);
        *status = 0;
        return;
    }
    auto fx = [&] {
        double cum, ccum;
        cum_noncentral_t(t, df, pnonc, &cum, &ccum);
        return cum - *p;
    };
    if (w == 2) return search(t, kStart, -kHuge, kHuge, fx, status, bound);
    if (w == 3) return search(df, kStart, kDfLow, kNtLimit, fx, status, bound);
    search(pnonc, kStart, -kNtLimit, kNtLimit, fx, status, bound);
}

void solve_normal(const int32_t *which, double *p, double *q, double *x, double *mean, double *sd,
                  int32_t *status, double *bound) {
    *status = 0;
    const int32_t w = *which;
    if (check_which(w, 4, status, bound)) return;
    if (w != 1) {
        if (*p <= 0 || *p > 1) return (void)fail(status, bound, -2, *p <= 0 ? 0 : 1);
        if (*q <= 0 || *q > 1) return (void)fail(status, bound, -3, *q <= 0 ? 0 : 1);
        if (sum_off(*p, *q)) return (void)fail(status, bound, 3, *p + *q < 0 ? 0 : 1);
    }
    if (w != 4 && *sd <= 0) return (void)fail(status, bound, -6, 0);
    if (w == 1) {
        const double z = (*x - *mean) / *sd;
        cum_normal(&z, p, q);
        return;
    }
    const double z = normal_quantile(p, q);
    if (w == 2) *x = *mean + *sd * z;
    else if (w == 3) *mean = *x - *sd * z;
    else *sd = (*x - *mean) / z;
}
