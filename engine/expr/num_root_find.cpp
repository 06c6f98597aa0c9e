#include "engine/expr/num_root_find.h"

#include <algorithm>
#include <cmath>

namespace {

// Resume points of the zero finder: after f at the lower setup end, at the
// upper end, and after an iteration step.
constexpr int kZeroAfterLow = 1;
constexpr int kZeroAfterHigh = 2;
constexpr int kZeroAfterStep = 3;
// After this many interpolation steps that leave the far end in place the
// next step is doubled; after one more it is a bisection.
constexpr int kExtDouble = 3;

// Resume points of the search.
constexpr int kSearchAfterLow = 1;
constexpr int kSearchAfterHigh = 2;
constexpr int kSearchAfterStart = 3;
constexpr int kSearchAfterUp = 4;
constexpr int kSearchAfterDown = 5;
constexpr int kSearchInZero = 6;

// The iteration from a fresh contrapoint (entry 4), from the swap test
// (entry 5); returns with status 1 and a new x, or ends.
void zero_iterate(bool fresh_contrapoint, int *status, double *x, double *x_lo, double *x_hi, ZeroState *s) {
    if (fresh_contrapoint) {
        s->c = s->a;
        s->fc = s->fa;
        s->ext = 0;
    }
    if (std::fabs(s->fc) < std::fabs(s->fb)) {
        if (s->c != s->a) {
            s->d = s->a;
            s->fd = s->fa;
        }
        s->a = s->b;
        s->fa = s->fb;
        *x_lo = s->c;
        s->b = *x_lo;
        s->fb = s->fc;
        s->c = s->a;
        s->fc = s->fa;
    }
    s->tol = 0.5 * std::max(s->abs_tol, s->rel_tol * std::fabs(*x_lo));
    s->m = (s->c + s->b) * 0.5;
    s->mb = s->m - s->b;
    if (std::fabs(s->mb) <= s->tol) {
        *x_hi = s->c;
        s->sign_ok = (s->fc >= 0 && s->fb <= 0) || (s->fc < 0 && s->fb >= 0);
        *status = s->sign_ok ? 0 : -1;
        return;
    }
    if (s->ext > kExtDouble) {
        s->w = s->mb;
    } else {
        s->tol = s->mb < 0 ? -std::fabs(s->tol) : std::fabs(s->tol);
        s->p = (s->b - s->a) * s->fb;
        if (s->first) {
            s->q = s->fa - s->fb;
            s->first = 0;
        } else {
            s->fdb = (s->fd - s->fb) / (s->d - s->b);
            s->fda = (s->fd - s->fa) / (s->d - s->a);
            s->p = s->fda * s->p;
            s->q = s->fdb * s->fa - s->fda * s->fb;
        }
        if (s->p < 0) {
            s->p = -s->p;
            s->q = -s->q;
        }
        if (s->ext == kExtDouble) s->p *= 2;
        if (s->p == 0 || s->p <= s->q * s->tol)
            s->w = s->tol;
        else if (s->p < s->mb * s->q)
            s->w = s->p / s->q;
        else
            s->w = s->mb;
    }
    s->d = s->a;
    s->fd = s->fa;
    s->a = s->b;
    s->fa = s->fb;
    s->b = s->b + s->w;
    *x_lo = s->b;
    *x = s->b;
    s->resume = kZeroAfterStep;
    *status = 1;
}

// The embedded zero finder's next step inside the search.
void search_zero_step(int *status, double *x, double *fx, SearchState *s) {
    int left = 0, high = 0;
    zero_find_step(status, x, fx, &s->x_lo, &s->x_hi, &left, &high, &s->zero);
    s->left_scratch = left;
    s->high_scratch = high;
    if (*status == 1) {
        s->resume = kSearchInZero;
        return;
    }
    *x = s->x_lo;
    *status = 0;
}

}  // namespace

void zero_find(int op, int *status, double *x, double *fx, double *x_lo, double *x_hi, int *qleft, int *qhi,
               const double *setup_abs_tol, const double *setup_rel_tol, const double *setup_x_hi,
               const double *setup_x_lo, ZeroState *s) {
    if (op == ROOT_OP_SETUP) {
        s->x_lo0 = *setup_x_lo;
        s->x_hi0 = *setup_x_hi;
        s->abs_tol = *setup_abs_tol;
        s->rel_tol = *setup_rel_tol;
        return;
    }
    if (*status <= 0) {
        *x_lo = s->x_lo0;
        *x_hi = s->x_hi0;
        s->b = *x = *x_lo;
        s->resume = kZeroAfterLow;
        *status = 1;
        return;
    }
    switch (s->resume) {
    case kZeroAfterLow:
        s->fb = *fx;
        *x_lo = *x_hi;
        s->a = *x = *x_lo;
        s->resume = kZeroAfterHigh;
        *status = 1;
        return;
    case kZeroAfterHigh:
        if (s->fb < 0 && *fx < 0) {
            *status = -1;
            *qleft = *fx < s->fb;
            *qhi = 0;
            return;
        }
        if (s->fb > 0 && *fx > 0) {
            *status = -1;
            *qleft = *fx > s->fb;
            *qhi = 1;
            return;
        }
        s->fa = *fx;
        s->first = 1;
        zero_iterate(true, status, x, x_lo, x_hi, s);
        return;
    case kZeroAfterStep:
        s->fb = *fx;
        if (s->fc * s->fb >= 0) {
            zero_iterate(true, status, x, x_lo, x_hi, s);
            return;
        }
        s->ext = s->w == s->mb ? 0 : s->ext + 1;
        zero_iterate(false, status, x, x_lo, x_hi, s);
        return;
    default:
        return;
    }
}

void zero_find_setup(const double *x_lo, const double *x_hi, const double *abs_tol, const double *rel_tol,
                     ZeroState *s) {
    zero_find(ROOT_OP_SETUP, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, abs_tol, rel_tol, x_hi,
              x_lo, s);
}

void zero_find_step(int *status, double *x, double *fx, double *x_lo, double *x_hi, int *qleft, int *qhi,
                    ZeroState *s) {
    zero_find(ROOT_OP_STEP, status, x, fx, x_lo, x_hi, qleft, qhi, nullptr, nullptr, nullptr, nullptr, s);
}

void root_search(int op, int *status, double *x, double *fx, int *qleft, int *qhi, const double *setup_abs_step,
                 const double *setup_abs_tol, const double *setup_high, const double *setup_rel_step,
                 const double *setup_rel_tol, const double *setup_low, const double *setup_step_mult,
                 SearchState *s) {
    if (op == ROOT_OP_SETUP) {
        s->abs_step = *setup_abs_step;
        s->abs_tol = *setup_abs_tol;
        s->high = *setup_high;
        s->rel_step = *setup_rel_step;
        s->rel_tol = *setup_rel_tol;
        s->low = *setup_low;
        s->step_mult = *setup_step_mult;
        return;
    }
    if (*status <= 0) {
        s->stop = !(s->low <= *x && *x <= s->high);
        if (s->stop) return;
        s->x_start = *x;
        *x = s->low;
        s->resume = kSearchAfterLow;
        *status = 1;
        return;
    }
    const bool inc = s->increasing != 0;
    switch (s->resume) {
    case kSearchAfterLow:
        s->f_low = *fx;
        *x = s->high;
        s->resume = kSearchAfterHigh;
        return;
    case kSearchAfterHigh: {
        s->f_high = *fx;
        s->increasing = s->f_high > s->f_low;
        const bool up = s->increasing != 0;
        auto fail = [&](int left, int hi) {
            *status = -1;
            *qleft = left;
            *qhi = hi;
        };
        if (up && s->f_low > 0) return fail(1, 1);
        if (up && s->f_high < 0) return fail(0, 0);
        if (!up && s->f_low < 0) return fail(1, 0);
        if (!up && s->f_high > 0) return fail(0, 1);
        *x = s->x_start;
        s->step = std::max(s->abs_step, s->rel_step * std::fabs(s->x_start));
        s->resume = kSearchAfterStart;
        return;
    }
    case kSearchAfterStart:
        s->y = *fx;
        if (s->y == 0) {
            s->found = 1;
            *status = 0;
            return;
        }
        s->go_up = (inc && s->y < 0) || (!inc && s->y > 0);
        if (s->go_up) {
            s->x_lb = s->x_start;
            s->x_ub = std::min(s->x_lb + s->step, s->high);
            *x = s->x_ub;
            s->resume = kSearchAfterUp;
        } else {
            s->x_ub = s->x_start;
            s->x_lb = std::max(s->x_ub - s->step, s->low);
            *x = s->x_lb;
            s->resume = kSearchAfterDown;
        }
        return;
    case kSearchAfterUp:
        s->y = *fx;
        s->bounded = (inc && s->y >= 0) || (!inc && s->y <= 0);
        s->at_limit = s->x_ub >= s->high;
        s->stop = s->bounded || s->at_limit;
        if (!s->stop) {
            s->step *= s->step_mult;
            s->x_lb = s->x_ub;
            s->x_ub = std::min(s->x_lb + s->step, s->high);
            *x = s->x_ub;
            return;
        }
        if (s->at_limit && !s->bounded) {
            *status = -1;
            *qleft = 0;
            *qhi = !inc;
            *x = s->high;
            return;
        }
        break;
    case kSearchAfterDown:
        s->y = *fx;
        s->bounded = (inc && s->y <= 0) || (!inc && s->y >= 0);
        s->at_limit = s->x_lb <= s->low;
        s->stop = s->bounded || s->at_limit;
        if (!s->stop) {
            s->step *= s->step_mult;
            s->x_ub = s->x_lb;
            s->x_lb = std::max(s->x_ub - s->step, s->low);
            *x = s->x_lb;
            return;
        }
        if (s->at_limit && !s->bounded) {
            *status = -1;
            *qleft = 1;
            *qhi = inc;
            *x = s->low;
            return;
        }
        break;
    case kSearchInZero:
        search_zero_step(status, x, fx, s);
        return;
    default:
        return;
    }
    // The sign change is bracketed: the zero finder takes over.
    zero_find_setup(&s->x_lb, &s->x_ub, &s->abs_tol, &s->rel_tol, &s->zero);
    *status = 0;
    search_zero_step(status, x, fx, s);
}

void root_search_setup(const double *low, const double *high, const double *abs_step, const double *rel_step,
                       const double *step_mult, const double *abs_tol, const double *rel_tol, SearchState *s) {
    root_search(ROOT_OP_SETUP, nullptr, nullptr, nullptr, nullptr, nullptr, abs_step, abs_tol, high, rel_step,
                rel_tol, low, step_mult, s);
}

void root_search_step(int *status, double *x, double *fx, int *qleft, int *qhi, SearchState *s) {
    root_search(ROOT_OP_STEP, status, x, fx, qleft, qhi, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                nullptr, s);
}
