#include "engine/expr/num_solve_drivers_ext.h"

#include <cmath>
#include <optional>

#include "engine/expr/num_cum_dists.h"
#include "engine/expr/num_gamma_ratio.h"
#include "engine/expr/num_root_find.h"
#include "engine/expr/num_solve_drivers.h"

namespace {

constexpr double kAbsStep = 0.5;
constexpr double kRelStep = 0.5;
constexpr double kStepMult = 5;
constexpr double kStart = 5;
constexpr double kHuge = 1e100;
constexpr double kParamLow = 1e-100;
constexpr double kNoncLimit = 1e4;
// 1 - 1e-16 rounds to this double.
constexpr double kNoncPMax = 1 - 0x1p-53;
// What gamma_ratio writes for arguments it rejects; anything above this
// threshold is that mark, not a probability.
constexpr double kRejectedAbove = 1.5;
constexpr int32_t kStatusFnError = 10;

struct Tols {
    double abs, rel;
};
constexpr Tols kTols{1e-50, 1e-8};
// The beta driver works to tighter tolerances than the rest.
constexpr Tols kBetaTols{1e-100, 1e-16};

// Ranges pass NaN nowhere: a NaN fails every check below.
bool in01(double v) { return v >= 0 && v <= 1; }

bool sum_off(double a, double b) {
    const int32_t one = 1;
    return !(std::fabs(((a + b) - 0.5) - 0.5) <= 3 * machine_double_const(&one));
}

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

bool check_unit(double v, int32_t code, int32_t *status, double *bound) {
    return !in01(v) && fail(status, bound, code, v < 0 ? 0 : 1);
}

// q in (0, 1], as the gamma, chi-squared and F drivers need it.
bool check_q_pos(double q, int32_t *status, double *bound) {
    return !(q > 0 && q <= 1) && fail(status, bound, -3, q <= 0 ? 0 : 1);
}

bool check_min(double v, bool strict, int32_t code, int32_t *status, double *bound) {
    const bool ok = strict ? v > 0 : v >= 0;
    return !ok && fail(status, bound, code, 0);
}

bool check_nonc_p(double p, int32_t *status, double *bound) {
    return !(p >= 0 && p <= kNoncPMax) && fail(status, bound, -2, p < 0 ? 0 : kNoncPMax);
}

bool check_sum(double a, double b, int32_t code, int32_t *status, double *bound) {
    return sum_off(a, b) && fail(status, bound, code, a + b < 0 ? 0 : 1);
}

void map_failure(int32_t *status, double *bound, int qleft, double low, double high) {
    if (*status != -1) {
        *status = 0;
        return;
    }
    *status = qleft ? 1 : 2;
    *bound = qleft ? low : high;
}

// The objective of a lower-or-upper tail match, or nothing when the
// distribution function reported an error.
using Objective = std::optional<double>;

// Bracketing search for *arg on [low, high] from start; fx() evaluates the
// objective at the trial value the solver writes into *arg.
template <class F>
void search(double *arg, double start, double low, double high, Tols tol, F fx_of, int32_t *status,
            double *bound) {
    SearchState st{};
    root_search_setup(&low, &high, &kAbsStep, &kRelStep, &kStepMult, &tol.abs, &tol.rel, &st);
    int s = 0, qleft = 0, qhi = 0;
    double fx = 0;
    *arg = start;
    root_search_step(&s, arg, &fx, &qleft, &qhi, &st);
    while (s == 1) {
        const Objective v = fx_of();
        if (!v) {
            *status = kStatusFnError;
            return;
        }
        fx = *v;
        root_search_step(&s, arg, &fx, &qleft, &qhi, &st);
    }
    *status = s;
    map_failure(status, bound, qleft, low, high);
}

// Zero finder on [0, 1] for a probability pair: with the lower tail it moves
// *first and keeps *second = 1 - *first, with the upper tail the reverse.
template <class F>
void solve_pair(double *first, double *second, bool lower, Tols tol, F fx_of, int32_t *status, double *bound) {
    ZeroState z{};
    const double lo = 0, hi = 1;
    zero_find_setup(&lo, &hi, &tol.abs, &tol.rel, &z);
    int st = 0, qleft = 0, qhi = 0;
    double x = 0, f = 0, xlo = 0, xhi = 0;
    auto place = [&] {
        double *moved = lower ? first : second, *other = lower ? second : first;
        *moved = x;
        *other = 1 - x;
    };
    zero_find_step(&st, &x, &f, &xlo, &xhi, &qleft, &qhi, &z);
    place();
    while (st == 1) {
        f = fx_of();
        zero_find_step(&st, &x, &f, &xlo, &xhi, &qleft, &qhi, &z);
        place();
    }
    *status = st;
    map_failure(status, bound, qleft, lo, hi);
}

// cum - p on the lower tail, ccum - q on the upper.
double tail_gap(bool lower, double cum, double ccum, double p, double q) { return lower ? cum - p : ccum - q; }

// The same for the gamma-based functions, which mark a rejected evaluation
// with a value above 1.5 in the member read.
Objective gamma_gap(bool lower, double cum, double ccum, double p, double q) {
    if ((lower ? cum : ccum) > kRejectedAbove) return std::nullopt;
    return tail_gap(lower, cum, ccum, p, q);
}

}  // namespace

void solve_gamma(const int32_t *which, double *p, double *q, double *x, double *shape, double *scale,
                 int32_t *status, double *bound) {
    const int32_t w = *which;
    if (check_which(w, 4, status, bound)) return;
    if (w != 1 && (check_unit(*p, -2, status, bound) || check_q_pos(*q, status, bound))) return;
    if (w != 2 && check_min(*x, false, -4, status, bound)) return;
    if (w != 3 && check_min(*shape, true, -5, status, bound)) return;
    if (w != 4 && check_min(*scale, true, -6, status, bound)) return;
    if (w != 1 && check_sum(*p, *q, 3, status, bound)) return;
    // Every scale gives P = 0 at x = 0, so no scale can be found from it.
    if (w == 4 && !(*x > 0)) return (void)fail(status, bound, -4, 0);
    *status = 0;
    const double xscale = *x * *scale;
    const int32_t sel = 0;
    if (w == 1) {
        if (xscale > 0) {
            gamma_ratio(shape, &xscale, p, q, &sel);
        } else {
            *p = 0;
            *q = 1;
        }
        return;
    }
    if (w == 2 || w == 4) {
        double xx = 0;
        const double start = -1;  // the inverse forms its own start
        int32_t ierr = 0;
        gamma_ratio_inverse(shape, &xx, &start, p, q, &ierr);
        if (ierr < 0) return (void)(*status = kStatusFnError);
        if (w == 2) *x = xx / *scale;
        else *scale = xx / *x;
        return;
    }
    const bool lower = *p <= *q;
    search(shape, kStart, kParamLow, kHuge, kTols, [&]() -> Objective {
        double cum = 0, ccum = 1;
        if (xscale > 0) {
            ccum = 2;  // stays the rejection mark if gamma_ratio rejects
            gamma_ratio(shape, &xscale, &cum, &ccum, &sel);
        }
        return gamma_gap(lower, cum, ccum, *p, *q);
    }, status, bound);
}

void solve_chi2(const int32_t *which, double *p, double *q, double *x, double *df, int32_t *status, double *bound) {
    const int32_t w = *which;
    if (check_which(w, 3, status, bound)) return;
    if (w != 1 && (check_unit(*p, -2, status, bound) || check_q_pos(*q, status, bound))) return;
    if (w != 2 && check_min(*x, false, -4, status, bound)) return;
    if (w != 3 && check_min(*df, true, -5, status, bound)) return;
    if (w != 1 && check_sum(*p, *q, 3, status, bound)) return;
    *status = 0;
    if (w == 1) return cum_chi2(x, df, p, q);
    const bool lower = *p <= *q;
    auto fx = [&]() -> Objective {
        double cum, ccum;
        cum_chi2(x, df, &cum, &ccum);
        return gamma_gap(lower, cum, ccum, *p, *q);
    };
    if (w == 2) return search(x, kStart, 0, kHuge, kTols, fx, status, bound);
    search(df, kStart, kParamLow, kHuge, kTols, fx, status, bound);
}

void solve_noncentral_chi2(const int32_t *which, double *p, double *q, double *x, double *df, double *pnonc,
                           int32_t *status, double *bound) {
    const int32_t w = *which;
    if (check_which(w, 4, status, bound)) return;
    if (w != 1 && check_nonc_p(*p, status, bound)) return;
    if (w != 2 && check_min(*x, false, -4, status, bound)) return;
    if (w != 3 && check_min(*df, true, -5, status, bound)) return;
    if (w != 4 && check_min(*pnonc, false, -6, status, bound)) return;
    *status = 0;
    if (w == 1) return cum_noncentral_chi2(x, df, pnonc, p, q);
    auto fx = [&]() -> Objective {
        double cum, ccum;
        cum_noncentral_chi2(x, df, pnonc, &cum, &ccum);
        return cum - *p;
    };
    if (w == 2) return search(x, kStart, 0, kHuge, kTols, fx, status, bound);
    if (w == 3) return search(df, kStart, kParamLow, kHuge, kTols, fx, status, bound);
    search(pnonc, kStart, 0, kNoncLimit, kTols, fx, status, bound);
}

void solve_f(const int32_t *which, double *p, double *q, double *f, double *dfn, double *dfd, int32_t *status,
             double *bound) {
    const int32_t w = *which;
    if (check_which(w, 4, status, bound)) return;
    if (w != 1 && (check_unit(*p, -2, status, bound) || check_q_pos(*q, status, bound))) return;
    if (w != 2 && check_min(*f, false, -4, status, bound)) return;
    if (w != 3 && check_min(*dfn, true, -5, status, bound)) return;
    if (w != 4 && check_min(*dfd, true, -6, status, bound)) return;
    if (w != 1 && check_sum(*p, *q, 3, status, bound)) return;
    *status = 0;
    if (w == 1) return cum_f(f, dfn, dfd, p, q);
    const bool lower = *p <= *q;
    auto fx = [&]() -> Objective {
        double cum, ccum;
        cum_f(f, dfn, dfd, &cum, &ccum);
        return tail_gap(lower, cum, ccum, *p, *q);
    };
    if (w == 2) return search(f, kStart, 0, kHuge, kTols, fx, status, bound);
    search(w == 3 ? dfn : dfd, kStart, kParamLow, kHuge, kTols, fx, status, bound);
}

void solve_noncentral_f(const int32_t *which, double *p, double *q, double *f, double *dfn, double *dfd,
                        double *pnonc, int32_t *status, double *bound) {
    const int32_t w = *which;
    if (check_which(w, 5, status, bound)) return;
    if (w != 1 && check_nonc_p(*p, status, bound)) return;
    if (w != 2 && check_min(*f, false, -4, status, bound)) return;
    if (w != 3 && check_min(*dfn, true, -5, status, bound)) return;
    if (w != 4 && check_min(*dfd, true, -6, status, bound)) return;
    if (w != 5 && check_min(*pnonc, false, -7, status, bound)) return;
    *status = 0;
    if (w == 1) return cum_noncentral_f(f, dfn, dfd, pnonc, p, q);
    auto fx = [&]() -> Objective {
        double cum, ccum;
        cum_noncentral_f(f, dfn, dfd, pnonc, &cum, &ccum);
        return cum - *p;
    };
    if (w == 2) return search(f, kStart, 0, kHuge, kTols, fx, status, bound);
    if (w == 5) return search(pnonc, kStart, 0, kNoncLimit, kTols, fx, status, bound);
    search(w == 3 ? dfn : dfd, kStart, kParamLow, kHuge, kTols, fx, status, bound);
}

void solve_beta(const int32_t *which, double *p, double *q, double *x, double *y, double *a, double *b,
                int32_t *status, double *bound) {
    const int32_t w = *which;
    if (check_which(w, 4, status, bound)) return;
    if (w != 1 && (check_unit(*p, -2, status, bound) || check_unit(*q, -3, status, bound))) return;
    if (w != 2 && (check_unit(*x, -4, status, bound) || check_unit(*y, -5, status, bound))) return;
    if (w != 3 && check_min(*a, true, -6, status, bound)) return;
    if (w != 4 && check_min(*b, true, -7, status, bound)) return;
    if (w != 1 && check_sum(*p, *q, 3, status, bound)) return;
    if (w != 2 && check_sum(*x, *y, 4, status, bound)) return;
    *status = 0;
    if (w == 1) return cum_beta(x, y, a, b, p, q);
    const bool lower = *p <= *q;
    auto fx = [&] {
        double cum, ccum;
        cum_beta(x, y, a, b, &cum, &ccum);
        return tail_gap(lower, cum, ccum, *p, *q);
    };
    if (w == 2) return solve_pair(x, y, lower, kBetaTols, fx, status, bound);
    search(w == 3 ? a : b, kStart, kParamLow, kHuge, kBetaTols, [&]() -> Objective { return fx(); }, status,
           bound);
}

void solve_binomial(const int32_t *which, double *p, double *q, double *s, double *xn, double *pr, double *ompr,
                    int32_t *status, double *bound) {
    const int32_t w = *which;
    if (check_which(w, 4, status, bound)) return;
    if (w != 1 && (check_unit(*p, -2, status, bound) || check_unit(*q, -3, status, bound))) return;
    // xn before s: the s check needs a valid xn.
    if (w != 3 && check_min(*xn, true, -5, status, bound)) return;
    if (w != 2) {
        if (check_min(*s, false, -4, status, bound)) return;
        if (w != 3 && *s > *xn) return (void)fail(status, bound, -4, *xn);
    }
    if (w != 4 && (check_unit(*pr, -6, status, bound) || check_unit(*ompr, -7, status, bound))) return;
    if (w != 1 && check_sum(*p, *q, 3, status, bound)) return;
    if (w != 4 && check_sum(*pr, *ompr, 4, status, bound)) return;
    *status = 0;
    if (w == 1) return cum_binomial(s, xn, pr, ompr, p, q);
    const bool lower = *p <= *q;
    auto fx = [&] {
        double cum, ccum;
        cum_binomial(s, xn, pr, ompr, &cum, &ccum);
        return tail_gap(lower, cum, ccum, *p, *q);
    };
    auto obj = [&]() -> Objective { return fx(); };
    // A start above xn would leave the search without a step, reporting
    // the start as the answer.
    if (w == 2) return search(s, std::fmin(kStart, *xn), 0, *xn, kTols, obj, status, bound);
    if (w == 3) return search(xn, kStart, kParamLow, kHuge, kTols, obj, status, bound);
    solve_pair(pr, ompr, lower, kTols, fx, status, bound);
}
