// Root finders by reverse communication, for the parameter-solving
// distribution drivers: a zero finder that refines a sign-changing bracket
// (secant and three-point steps mixed with bisection), and a bracketing
// search that steps outward from a start value inside [low, high] and then
// hands its bracket to the zero finder.
//
// Neither calls the function. Set up once; set status to 0 (and, for the
// search, x to the start value); call the step; while it returns status 1,
// store f(x) in fx and call the step again. Zero finder: status 0 means
// converged (x_lo the zero, x_hi the far end of the final bracket), -1 that
// the setup bracket or the final one holds no sign change (qleft and qhi
// say where the zero lies). Search: 0 means x is the zero (a start value
// outside [low, high] returns at once, leaving status and x as they were);
// -1 that no zero lies in the range (qleft 1: below low, 0: above high; qhi
// 1: f > 0 on the whole range, 0: f < 0) with x at the range end reached.
//
// All that must survive between calls lives in the caller's state record,
// so searches can run side by side. Operation 1 of the combined routines
// sets up, 0 steps.
#pragma once
#include <cstdint>

struct ZeroState {
    double a, abs_tol, b, c, d, fa, fb, fc, fd, fda, fdb, m, mb, p, q, rel_tol, tol, w, x_hi0, x_lo0;
    int32_t ext, resume, first, sign_ok;
};

struct SearchState {
    double abs_step, abs_tol, high, f_high, f_low, rel_step, rel_tol, low, step, step_mult, x_hi, x_lo, x_lb, x_ub,
        x_start, y;
    int32_t resume, bounded, stop, left_scratch, high_scratch, increasing, at_limit, found, go_up;
    ZeroState zero;
};

constexpr int ROOT_OP_STEP = 0;
constexpr int ROOT_OP_SETUP = 1;

void zero_find(int op, int *status, double *x, double *fx, double *x_lo, double *x_hi, int *qleft, int *qhi,
               const double *setup_abs_tol, const double *setup_rel_tol, const double *setup_x_hi,
               const double *setup_x_lo, ZeroState *s);
void zero_find_setup(const double *x_lo, const double *x_hi, const double *abs_tol, const double *rel_tol,
                     ZeroState *s);
void zero_find_step(int *status, double *x, double *fx, double *x_lo, double *x_hi, int *qleft, int *qhi,
                    ZeroState *s);

void root_search(int op, int *status, double *x, double *fx, int *qleft, int *qhi, const double *setup_abs_step,
                 const double *setup_abs_tol, const double *setup_high, const double *setup_rel_step,
                 const double *setup_rel_tol, const double *setup_low, const double *setup_step_mult,
                 SearchState *s);
void root_search_setup(const double *low, const double *high, const double *abs_step, const double *rel_step,
                       const double *step_mult, const double *abs_tol, const double *rel_tol, SearchState *s);
void root_search_step(int *status, double *x, double *fx, int *qleft, int *qhi, SearchState *s);
