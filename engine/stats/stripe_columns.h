// The value of a coefficient column at an observation, from its stripe
// name alone: `_cons` is 1, "x" or "c.x" the variable, "#.g" the
// indicator of level # of g, "L.x" (any time-series operator) the operated
// variable, "a#b" the product of its members, and an omitted member ("o.x",
// "2o.g") makes the column 0. Used where a coefficient vector names the
// variables of a model (mleval, _ROBUST).
//
// Needs: variable lookup, the dataset cells, time-series operators.
#pragma once
#include <string>
#include <vector>

#include "engine/syntax/tsop.h"

struct StripeColumnMember {
    enum Kind { VARIABLE, LEVEL, OPERATED, ZERO } kind = VARIABLE;
    int var = 0;
    double level = 0;
    TsOp op{};
};

struct StripeColumn {
    bool constant = false;
    std::vector<StripeColumnMember> members;
};

// 0, or the code of the failed lookup (message written; 109 for a string
// variable). *uses_ts is set when a member has a time-series operator (the
// caller loads the time-series settings).
int stripe_column_resolve(const std::string &name, StripeColumn *c, bool *uses_ts);
// "." (system missing) when a member is missing.
double stripe_column_value(const StripeColumn &c, int obs);
// Every member variable is present at obs.
bool stripe_column_present(const StripeColumn &c, int obs);
