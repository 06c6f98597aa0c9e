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
#include <string>
#include <vector>

// Whether the test command's text is a term test of the current anova; if
// so it has been run and *rc holds its return code. anova is 1 for
// _anovatest, which tests terms whatever the text.
bool anova_test_route(int anova, int *rc);

// One coefficient's combination of hypothesis rows for test, symbolic: the
// entries of col (row labels r%d from labels) as whole numbers and unit
// fractions, runs of equal magnitude grouped in parentheses; "0" when
// every entry is below 1e-5.
std::string anova_symbolic_text(const std::vector<double> &col, const std::vector<int> &labels);
