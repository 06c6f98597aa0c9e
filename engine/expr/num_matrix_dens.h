// Log densities whose arguments are matrices: the Wishart and inverse
// Wishart distributions of a symmetric positive definite n x n matrix, and
// the multivariate normal distribution of a k-vector. Matrices come as
// row-major n x n arrays (read only). Log determinants and the trace and
// quadratic terms all come from Cholesky factors, so nothing is inverted
// explicitly.
//
// Every failure gives ".": degrees of freedom at or below n - 1 or above
// MATDENS_MAX_DF, an element that is missing or outside the kernel's bound,
// a matrix that is not positive definite, no memory for the work arrays,
// or a value that is not finite.
//
// Needs: num_lngamma.
#pragma once

// Largest degrees of freedom the Wishart densities accept.
constexpr double MATDENS_MAX_DF = 1e100;
// Largest magnitude of an element of a multivariate normal argument.
constexpr double MATDENS_MVN_MAX_ELEMENT = 8e307;

// ln of the Wishart(df, V) density at X.
double lnwishart_density(double df, int n, const double *v, const double *x);
// ln of the inverse Wishart(df, V) density at X.
double lniwishart_density(double df, int n, const double *v, const double *x);
// ln of the multivariate normal(m, V) density at x; m and x have k elements.
double lnmvnormal_density(int k, const double *m, const double *v, const double *x);
