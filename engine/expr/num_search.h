// Polling and the two-phase bisection shared by the inverse distribution
// functions.
//
// num_poll_break counts one step of the engine's poll counter, lets window
// events run at `pollrate` in the windowed program, and says whether Break
// is pending; num_poll_coarse does the same at the coarse rate and never
// reads Break (loops bounded by their own term limit use it).
//
// num_bisect inverts a monotone probability function g on a bracket
// [lo, hi] known to hold the root of g(x) = p: a coarse phase halves until
// |g - p| is within p * 1e-6 (never below tol_floor), a refining phase goes
// on until x moves by less than 1e-15 relative, at most 60 steps (200 when
// the estimate is within 1e-6 of 0 and small_ok is set). A bracket that can
// no longer be split returns the end nearer to p. Every evaluation of g is
// one poll step; a missing g, Break, or the refining limit gives ".".
//
// Needs: the poll counter and out_break (engine/interp/output_prims.h),
// pollrate (engine/system/settings.h), pump_gui_events (console).
#pragma once
#include <cmath>

#include "engine/system/numeric_limits.h"

bool num_poll_break();
void num_poll_coarse();

// Halvings of the coarse phase before a bracket that keeps moving is given
// up (a double can be halved about 2100 times).
constexpr int NUM_BISECT_COARSE_MAX = 4000;
constexpr int NUM_BISECT_FINE_STEPS = 60;
constexpr int NUM_BISECT_FINE_STEPS_NEAR_ZERO = 200;
constexpr double NUM_BISECT_REL_X = 1e-15;
constexpr double NUM_BISECT_REL_P = 1e-6;

// rising: g grows with x (a distribution function), else it falls (a tail).
template <class G>
double num_bisect(G g, double p, double lo, double hi, bool rising, double tol_floor, bool small_ok) {
    constexpr double dot = MissingValue::DOUBLE_DOT;
    auto move = [&](double mid, double d) {
        if (rising ? d >= 0 : d < 0)
            hi = mid;
        else
            lo = mid;
    };
    auto nearer_end = [&]() {
        const double e_lo = std::fabs(g(lo) - p);
        const double e_hi = std::fabs(g(hi) - p);
        const double r = (e_lo - e_hi < 0) ? lo : hi;
        return std::isfinite(e_lo) && std::isfinite(e_hi) ? r : dot;
    };
    double tol = p * NUM_BISECT_REL_P;
    if (tol < tol_floor) tol = tol_floor;
    double prev = 0, d = 1;
    for (int n = 0; std::fabs(d) > tol; ++n) {
        if (n >= NUM_BISECT_COARSE_MAX) return dot;
        const double mid = (lo + hi) / 2;
        if (mid == prev) return nearer_end();
        prev = mid;
        const double v = g(mid);
        if (MissingValue::is_missing(v) || std::isnan(v)) return dot;
        d = v - p;
        move(mid, d);
        if (num_poll_break()) return dot;
    }
    double tolx = std::fabs(prev * NUM_BISECT_REL_X);
    const int limit = (small_ok && std::fabs(prev) <= 1e-6) ? NUM_BISECT_FINE_STEPS_NEAR_ZERO
                                                             : NUM_BISECT_FINE_STEPS;
    double mid = (lo + hi) / 2;
    for (int steps = 0;; ++steps) {
        if (std::fabs(d) <= tol && std::fabs(mid - prev) <= tolx) break;
        if (steps >= limit) return dot;
        if (mid == prev) return nearer_end();
        prev = mid;
        tolx = std::fabs(NUM_BISECT_REL_X * mid);
        const double v = g(mid);
        if (MissingValue::is_missing(v) || std::isnan(v)) return dot;
        d = v - p;
        move(mid, d);
        mid = (lo + hi) / 2;
        if (num_poll_break()) return dot;
    }
    return MissingValue::is_missing(prev) ? dot : prev;
}
