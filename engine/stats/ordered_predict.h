// Predictions after ologit and oprobit:
//
//   predict [type] newvar [if] [in] [, pr outcome(value|#n) xb stdp nooffset]
//
// pr (the default) is the probability of one outcome, the first unless
// outcome() names another by its value or as #n; xb and stdp are the
// linear prediction (no cutpoints) and its standard error.
//
// Needs: the posted results of the ordered models, the normal and logistic
// distribution functions.
#pragma once

// Called by _predict when the last estimates are of an ordered model; the
// command line is the rest of _predict's.
int ordered_predict_cmd();
