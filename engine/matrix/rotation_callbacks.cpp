#include "engine/matrix/rotation_callbacks.h"

#include <cmath>

double rotation_power_p = 1;

double rotation_power(double x) { return x * std::pow(std::fabs(x), rotation_power_p - 1); }

double rotation_reciprocal(double x) { return 1 / x; }
