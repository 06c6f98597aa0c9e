// Factor-rotation callbacks of the matrix routines.
#pragma once

// Factor-rotation callbacks: x * |x|^(p-1) with p the current power, 1/x.
extern double rotation_power_p;
double rotation_power(double x);
double rotation_reciprocal(double x);
