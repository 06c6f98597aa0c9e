// The anova table of the current anova: the header with N, R-squared, root
// MSE and adjusted R-squared, then Model, the term rows (a term tested
// against another term closes the group that its error term's row ends),
// Residual and Total, 78 columns wide. The term statistics come from e()
// when the kind of sums of squares asked for is the one posted, else they
// are computed afresh for display only.
//
// Also the term-test table of test after anova: one row for the tested
// terms and one for the denominator, posted in r().
//
// Needs: the design and its sums of squares, output primitives, number
// formats, the F tail.
#pragma once
#include <string>

#include "engine/stats/anova_design.h"

// display false: posts the term statistics; true: shows the table.
int anova_ss_table(const YanovaDesign &d, bool display);
// Tests the terms of tested against the residual (error empty) or against
// the terms of error.
int anova_term_test(const YanovaDesign &d, const TermSelection &tested, const TermSelection &error);
