// summarize: observations, mean, standard deviation, minimum and maximum of
// each variable of a list (detail hands each one to summarize_detail;
// meanonly computes the cheap statistics and prints nothing), posted as r().
//
// Weights are aweight (the default kind), fweight or iweight; sums are
// compensated and the variance is a second pass about the final mean.
//
// Needs: the standard parse record, the option readers, the dataset store,
// the output primitives and number formats, r() of engine/matrix.
#pragma once

struct ParseRecord;

int summarize_cmd(int mode);
// The whole command on a caller's parse record (already holding the line).
int summarize_parse_run(ParseRecord *rec);

// Statistics of variable var (1-based) over the sample, posted as r():
// sample NULL means every observation of the record's in range; weights,
// when the record has them, run parallel to the sample.
struct SummaryStats {
    double N, sum_w, mean, Var, min, max, sum;
};
extern SummaryStats summary_stats;
int summarize_var_stats(ParseRecord *rec, int var, bool meanonly, const int *sample,
                        const double *weights, int nsample);
