// Factor scores after factor analysis:
//
//   score_cmd8 [newvarlist] [if] [in] [, bartlett rotate norotate]
//
// (also what predict runs after factor). The scoring coefficients are
// B = R⁻¹ L (regression scoring) or, with bartlett after a common-factor
// method, B = Ψ⁻¹ L (L' Ψ⁻¹ L)⁻¹, L the loadings (rotated ones when asked
// or when the results were rotated; for principal components the
// eigenvectors times their eigenvalues). They are shown as a table and
// kept as "B" (and the loadings used as "sL"); each new variable receives
// Σ_i B_ij z_i with z the standardised variables, missing where any
// analysed variable is missing or outside if/in. Surplus new variables are
// dropped; with fewer new variables than factors the first ones are
// scored. The diagonal of B' D B (D = diag √(1 - ψ²)) goes to the legacy
// results from 3 on.
//
// Needs: the factor results (factor_analysis.h, factor_tables.h), the
// sweep inverse, the dataset store.
#pragma once

int score_cmd(int mode);
