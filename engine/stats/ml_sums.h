// The sums of command-language likelihood evaluators, over the sample and
// equations of the model in the ML_* globals (ml_model.h):
//
//   mlsum scalar = exp [if] [, noweight]
//   mlvecsum scalar vector = exp [if] [, eq(#) oldbuildraw]
//   mlmatsum scalar matrix = exp [if] [, eq(# [#]) oldbuildraw]
//
// mlsum stores the compensated sum of w exp; a missing term, a missing
// weight or a sum that is not finite stores missing. With weights, an if
// condition and ML_wtyp defined, the condition must keep the whole
// sample (499). mlvecsum stores the row sum of w exp x over equation #'s
// columns; mlmatsum the matrix sum of w exp x x' (one equation, symmetric)
// or of w exp x z' (two). An observation with a missing value adds nothing
// and marks the result: element (1,1) and the scalar become missing;
// otherwise the scalar keeps its value. After a failure or Break nothing
// is stored. Lists in factor-variable notation are summed with compensated
// sums unless oldbuildraw is given.
//
// Needs: the model globals, the parse record and expression evaluator,
// the matrix and scalar stores.
#pragma once

int mlsum_cmd(int mode);
int mlvecsum_cmd(int mode);
int mlmatsum_cmd(int mode);
