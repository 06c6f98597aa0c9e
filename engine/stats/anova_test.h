// test after anova: terms of the model rather than coefficients.
//
//   test term [term ...] [/ term [term ...]]
//
// A term is variable names joined by "#" or "|", each name with an optional
// "i." (factor, the default) or "c." (continuous) and abbreviated as long as
// it stays unambiguous among the model's variables. The terms are tested
// jointly by their partial sum of squares, against the residual or against
// the terms after "/".
//
// Needs: the stored anova design, its term test table.
#pragma once

// Whether the test command's text is a term test of the current anova; if
// so it has been run and *rc holds its return code. anova is 1 for
// _anovatest, which tests terms whatever the text.
bool anova_test_route(int anova, int *rc);
