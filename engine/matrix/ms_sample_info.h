// Sample information of matrix names: per element, the mean and sum of
// weights of its column over the sample an estimation used (a factor
// level's or an interaction cell's share, a variable's mean), and the
// total sum of weights. The margins programs build it for the coefficient
// names after an estimation and later ask which levels and cells are
// empty.
//
// Information is kept per stripe (name and stripe kind) together with the
// names it was built for; once the names change it counts as absent.
//
//   _ms_build_info name [if] [in] [weight] [, row elabels]
//   _ms_empty_info name [, row]: r(empty), 1 for each factor level or
//       interaction cell whose sum of weights is exactly 0, r(k_empty);
//   _ms_setvalues name [, eclass]: every level of a factor gets a sum of
//       weights of 1 and a mean of 1/L, every cell of an interaction 1 and
//       1/C.
//
// Needs: the stripe store, the stripe terms, the term lists of varlists,
// the dataset, the standard parse's sample and weights, r() results.
#pragma once
#include <string>
#include <vector>

#include "engine/matrix/matrix_stripes.h"
#include "engine/matrix/ms_balance.h"

// The sums of weights kept for the stripe (name, kind) whose elements are
// s; w->known false when there are none or they belong to other names.
void ms_sample_weights(const char *name, int kind, const Stripe &s, MsSampleWeights *w);

int ms_build_info_cmd(int mode);
int ms_empty_info_cmd(int mode);
int ms_setvalues_cmd(int mode);
