// The binomial coefficient of comb(n, k).
//
// Arguments within a relative 1e-5 of an integer count as that integer; any
// invalid argument, and a result beyond about 1e300, gives ".". The product
// runs over the lesser of k and n - k and is rounded to the nearest integer.
//
// Needs: round_to_unit (num_round.h), safe_ln (math_kernels.h).
#pragma once

double binomial_coef(double n, double k);
