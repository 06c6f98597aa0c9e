// _ktau x y tx ty [in] [, n(#)]: the counts behind Kendall's tau over the
// observations from the first of the in range to N() (default the last of
// the in range), posted as r(score) (concordant minus discordant pairs;
// pairs tied within 10 machine epsilons of their magnitude count 0) and the
// tie sums r(xt), r(yt) (sum of (2t+5)(t-1)), r(xt2), r(yt2) (t-1) and
// r(xt3), r(yt3) ((t-2)(t-1)) of the tie-group sizes held in tx and ty.
// The if condition plays no part. On Break the partial sums are posted.
//
// Needs: the parse record, the dataset, r().
#pragma once

int ktau_cmd(int mode);
