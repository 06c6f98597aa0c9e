// _reg_to_anova: anova results from the regression just run.
//
//   _reg_to_anova [if] [in] [weight] [, buildit terms(text) partial
//                 sequential noconstant]
//
// With buildit the design is rebuilt from the regression's coefficient
// names (one term for each run of names over the same variables; the terms
// text of the anova command gives the order and operators of each term and
// its error terms after "/"), the full indicator cross products are formed
// over e(sample) to find which dropped columns alias which kept ones, and
// the term statistics are posted with e(cmd) "anova"; then the table is
// shown. Without buildit the table of the current anova is shown again,
// with the kind of sums of squares asked for. A failure leaves the current
// results as they were.
//
// Needs: the regression's results, the dataset, the design, the sums of
// squares and the table.
#pragma once

int reg_to_anova_cmd(int mode);
