// The design matrix H of posted estimation results: one diagonal block per
// equation of the coefficient names, stored as "H" in the estimation
// namespace for margins and their kin. An equation without factor
// variables has the identity block of its coefficient count (its constant
// counted once; addcons adds one when it has none).
//
// The block of an equation with factor variables is the processed cross
// product of its design over the estimation sample, which needs the
// factor-variable term lists; until they exist such results get no H.
//
// Needs: the matrix store, the coefficient names, the stripe-element parser.
#pragma once
#include <vector>

#include "engine/matrix/matrix_stripes.h"

// H of the stripe coef, of equation `equation` only (1-based; any value
// outside 1 .. equations means all): 0 with *n its order and h the n x n
// matrix row by row; 1 when an equation in the way has factor variables
// (nothing built); 908 when the stripe is longer than matsize (reported).
int matstripe_build_h(const Stripe &coef, int equation, bool addcons, std::vector<double> *h, int *n);

// Builds H from the current coefficient names and stores it: 0, 908 or 950.
int est_store_design_matrix(int equation, bool addcons);
