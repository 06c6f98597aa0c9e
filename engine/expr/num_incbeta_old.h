// The legacy regularized incomplete beta I_x(a, b) of the old distribution
// functions: the Cephes incbet scheme (power series for b x <= 1 and
// x <= 0.95, otherwise one of two continued fractions after an optional
// exchange of a and b), with each Gamma taken as exp(ln Gamma), a guard
// against cancellation on the logarithmic path, and "." for non-positive
// shapes or any missing intermediate. The fractions stop after 400 passes
// with their last value; the series has a term cap and then gives ".".
//
// incbeta_old_flip evaluates the same family from the other side (I_x(b, a)
// in exact arithmetic). Callers pass finite, non-missing arguments.
//
// Needs: num_lngamma.
#pragma once

constexpr int INCBETA_OLD_FRACTION_PASSES = 400;
constexpr int INCBETA_OLD_SERIES_TERMS = 1000000;

double incbeta_old(double a, double b, double x);
double incbeta_old_flip(double a, double b, double x);
// _ibeta_old(a, b, x): "." for a non-finite or missing argument, else
// incbeta_old.
double incomplete_beta(double a, double b, double x);
