// Gauss-Legendre quadrature rules on [-1, 1].
//
// Needs: nothing beyond <cmath>.
#pragma once
#include <vector>

// The n nodes (ascending) followed by their n weights; empty for n < 1.
std::vector<double> gauss_legendre_nodes(int n);
