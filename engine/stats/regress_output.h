// The header of linear-regression results above the coefficient table: the
// analysis-of-variance table with the model test, R-squared and root MSE
// beside it, or, for robust variances and absorbed categories, the short
// header without the table.
// Everything is read back from e(), so a replay prints the same header.
//
// Needs: e() results, the output primitives, number formats, the F tail.
#pragma once

// title: "Linear regression" or the two-stage title. 0 or the Break state.
int regress_anova_table(const char *ivtitle);
// absorbed: the title notes the absorbed indicators and the adjusted
// R-squared is shown.
int regress_short_header(const char *title, bool absorbed = false);
