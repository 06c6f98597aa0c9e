// matrix vecaccum: the row vector y'X.
//
//   matrix vecaccum a = y varlist [weight] [if] [in] [, noconstant]
//
// Over the sample (in range, if true, every column and the weight valid)
// element j of a is the weighted sum of y times column j of the rest of
// the list, the constant element last (the weighted total of y). The list
// may use factor-variable notation after y: each level or cell column has
// its element and base or omitted columns give 0. aweights are scaled to
// mean 1. r(N) is the observation count (the sum of weights for fweights,
// pweights and iweights), r(sum_w) the sum of weights. The row is named by
// y, the columns by the columns and _cons.
//
// Needs: the parse record and factor-variable term list, the matrix store.
#pragma once

int matrix_vecaccum_cmd();
