// The scale of a numeric axis for the old graph engine: the first and last
// tick and the step (1, 2, 5, 10 or 20 times a power of ten) for a data
// range and a largest number of tick labels. axis_scale_choose tries every
// tick count from 3 to maxcount + 4 and keeps the one that wastes least
// (a later count wins a tie); axis_scale_try fits one count.
//
// When no count qualifies (maxcount below 3, or no range to scale) the
// result is two ticks at lo and hi with step hi - lo (1 for an empty range).
//
// Needs: safe_ln, safe_pow (math_kernels.h).
#pragma once
#include <cstdint>

// Values closer than this to a whole number count as that number.
constexpr double AXIS_SCALE_TOL = 0.00002;
constexpr int AXIS_SCALE_MIN_TICKS = 3;
constexpr int AXIS_SCALE_EXTRA_COUNTS = 4;

struct AxisScale {
    double first;
    double last;
    double step;
    double waste;  // |first - lo| + |last - hi|
    int32_t count;  // set before the fit, reduced by it
};

struct AxisRange {
    double lo;
    double hi;
};

void axis_scale_try(AxisRange range, AxisScale *s);
int axis_scale_choose(double lo, double hi, int maxcount, double *first, double *last, double *step);
