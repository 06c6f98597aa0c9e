// manova: multivariate analysis of variance, and manovatest.
//
//   _manova depvars = termlist [if] [in] [weight] [, noconstant]
//   _manova10 depvars = termlist [...] [, category() class() continuous()
//             noconstant]
//   _manovatest[10] term [term ...] [/ term ...] [, ytransform(matname)]
//   _manovatest[10] , test(matname) [ytransform(matname)]
//   _manovatest[10] , showorder
//
// The model is coded as anova codes it (terms of names joined by "#" or,
// below version 11, "*", nesting with "|", "/" before error terms; from
// version 11 a name is a factor unless written c.name, and a##b stands for
// a b a#b). B = (X'X)^- X'Y and the residual SSCP E; the overall model
// (the fitted SSCP about the means) and each term (its partial hypothesis,
// as anova's) are tested by Wilks' lambda, Pillai's trace, the
// Lawley-Hotelling trace and Roy's largest root from the eigenvalues of
// E^-1 H, with their F approximations. e(): N, k, rank, df_m, df_r, k_eq,
// B, E, xpxinv, H_m, stat_m, aux_m, eigvals_m and per term H_#, stat_#,
// aux_#, eigvals_#, term_#, errorterm_#, df_#.
//
// Needs: the anova design, coding and hypotheses, the symmetric eigen
// solver, e() and r() results.
#pragma once

struct YanovaDesign;

int manova_cmd(int old);
// The design of the current manova results (and its number of dependent
// variables), or null.
const YanovaDesign *manova_current_design(int *ndeps);
int manovatest_cmd(int old);
