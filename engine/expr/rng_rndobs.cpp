// __sys_rndobs: a random observation number from the sort tie-break
// generator. Kept apart from rng_functions.cpp, which needs the settings.
#include "engine/expr/rng_functions.h"
#include "engine/system/numeric_limits.h"
#include "engine/system/sort_tiebreak.h"

namespace {
// Largest observation number accepted.
constexpr double kRndobsMax = 2147483620.0;
}  // namespace

double rng_sys_rndobs(double lo, double hi) {
    if (!(lo >= 1 && lo <= kRndobsMax && hi >= 1 && hi <= kRndobsMax) || hi < lo) return system_missing;
    sortseed_range(static_cast<int>(lo), static_cast<int>(hi));
    return sortseed_next();
}
