// The perfect-prediction rules of the binary-outcome models: a regressor
// that, away from one value, meets only one outcome is dropped together
// with the observations away from that value (with a note), and a regressor
// that separates the outcomes completely ends the fit. The search repeats
// until a pass over the regressors applies no rule.
//
// Needs: the estimation sample (y already 0/1, constant last), the output
// primitives, number formats.
#pragma once

#include "engine/stats/est_sample.h"

// 0; 2000 after the note that a regressor predicts the data perfectly or
// that the outcome does not vary; 102 when no regressor and no constant
// remain.
int perfect_prediction_rules(EstSample *s);

// "outcome does not vary; remember: ..." and 2000.
int outcome_does_not_vary();
