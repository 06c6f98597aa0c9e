// Repeated measures after an anova: the set-up and the report.
//
// The set-up finds the between-subjects error term (bse() or the term made
// of every factor of the model that is not repeated), numbers groups (the
// levels of that term's other variables, or grouping()) and subjects (a
// group and a value of the basic unit variable, bseunit() or the term's
// first variable), pools the within-group covariance S of the complete
// subjects' measurements over the p patterns of the repeated variables,
// and for each combination of repeated variables that has a tested term
// computes Box's epsilon 1/df, the Greenhouse-Geisser epsilon
// tr(A)^2 / (r sum A_ij^2) with A = M S M' over orthonormal contrasts M of
// the combination, and the Huynh-Feldt epsilon from it. e(): Srep,
// repvar#, box#, gg#, hf#, repvars, N_bse, df_bse.
//
// The report follows the anova table: the between-subjects block, then per
// combination the epsilons and the F tests of its terms with the regular
// and the three corrected p-values.
//
// Needs: the design and its sums of squares, the dataset, e() results.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/stats/anova_design.h"
#include "engine/stats/anova_ss.h"

struct ParseRecord;
struct Tokenizer;

struct RepeatedSpec {
    std::vector<int32_t> vars;
    int bse_term = -1;     // list position, -1 for the automatic choice
    int bseunit = -1;      // variable number
    int grouping = -1;
};

// The repeated(), bse(), bseunit() and grouping() options of an anova
// with design d (its terms and kinds known); aweighted refuses repeated().
int anova_repeated_options(Tokenizer *tok, ParseRecord *rec, const YanovaDesign &d, bool aweighted,
                           RepeatedSpec *spec);
// The set-up over the sample obs with weights w; fills d->rep, posts e().
int anova_repeated_setup(YanovaDesign *d, const RepeatedSpec &spec, const std::vector<int> &obs,
                         const std::vector<double> &w);
// The report, with the label width w of the anova table and the term
// statistics it showed.
int anova_repeated_report(const YanovaDesign &d, int w, const std::vector<AnovaTermStat> &st);
