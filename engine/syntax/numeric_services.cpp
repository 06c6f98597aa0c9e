// round_to_unit and floor_double are defined in engine/expr/num_round.cpp.
#include "engine/syntax/numeric_services.h"
