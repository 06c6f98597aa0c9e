// The few numeric functions that operator counts and numlist steps need:
// rounding to a unit and a plain floor.
//
// Needs: the missing values of engine/system.
#pragma once

// unit x floor(x / unit + 0.5); unit 0 gives x, a missing unit system
// missing, a missing x comes back unchanged.
double round_to_unit(double x, double unit);
// floor(x), with no test for missing values.
double floor_double(double x);
