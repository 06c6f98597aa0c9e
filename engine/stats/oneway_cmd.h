// oneway response factor: one-way analysis of variance of the response by
// the groups of the factor, with Bartlett's test for equal variances.
// Posts r(N), r(mss), r(df_m), r(rss), r(df_r), r(F), r(chi2bart),
// r(df_bart).
//
// Needs: tab_blocks.h, the option readers, the chi2 and F tails, r().
#pragma once

// summ_name: the summarized variable of tabulate's summarize() ("" for
// oneway). *pending is cleared once r() has been reset.
int tabsum_run(const char *summ_name, int *pending);
