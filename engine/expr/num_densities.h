// Densities of Student's t, F and beta: the log of the normalising
// constant from ln Gamma, plus the log of the density's kernel,
// exponentiated with overflow protection. Arguments in the user's order;
// every failure is ".". Non-integer degrees of freedom are accepted.
//
// Needs: num_lngamma, safe_ln, safe_exp.
#pragma once

double t_density(double df, double t);
double f_density(double df1, double df2, double f);
double beta_density(double a, double b, double x);
