#include "engine/syntax/numeric_services.h"

#include <cmath>

#include "engine/system/numeric_limits.h"

double round_to_unit(double x, double unit)
{
    if (MissingValue::is_missing(unit))
        return system_missing;
    if (MissingValue::is_missing(x) || unit == 0)
        return x;
    return unit * std::floor(x / unit + 0.5);
}

double floor_double(double x)
{
    return std::floor(x);
}
