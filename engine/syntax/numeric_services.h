// The numeric functions that operator counts and numlist steps need:
// rounding to a unit and a plain floor. They live with the numeric kernels.
#pragma once
#include "engine/expr/num_round.h"
