// Nodes and weights of n-point Gaussian quadrature: Gauss-Hermite (weight
// e^(-x^2) on the real line), Gauss-Legendre (1 on [-1, 1]) and generalized
// Gauss-Laguerre (x^alpha e^(-x) on [0, inf)), each root found by Newton's
// method from the initial guesses published with Numerical Recipes.
//
// Each returns a zeroed block of 2n doubles from mem_alloc that the caller
// releases with free: the nodes in ascending order, then the weights of the
// same nodes. NULL when n is below the minimum (1 for Hermite, 2 for the
// others), on no memory, or when a Hermite or Laguerre root does not
// converge in QUAD_NEWTON_STEPS steps. alpha > -1 is the caller's to check.
//
// Needs: mem_alloc (engine/system/memory.h), safe_cos, num_lngamma.
#pragma once

constexpr int QUAD_NEWTON_STEPS = 100;
// Legendre's iteration has no step limit of its own; this one is far beyond
// any n that converges.
constexpr int QUAD_LEGENDRE_STEPS = 100000;

double *gauss_hermite_nodes(int n);
double *gauss_legendre_nodes(int n);
double *gauss_laguerre_nodes(int n, double alpha);
