// The legacy F, t and binomial probabilities of expressions (_F_old,
// _Ftail_old, _ttail_old, _Binomial_old) over the legacy incomplete beta,
// and the searches that invert them (_invF_old, _invFtail_old,
// _invttail_old, _invibeta_old, _invbinomial_old).
//
// Arguments in the user's order; every invalid argument and every missing
// intermediate gives "." (an extended missing value never passes through).
// f_old and ftail_old expect their caller to have turned any missing
// argument into "." already (the evaluator does). The searches halve a
// bracket, first on the probability (to within 1e-6), then on the argument;
// each evaluation after the first counts one poll step, and Break gives ".".
//
// Needs: incbeta_old, incbeta_old_flip (num_incbeta_old.h), trunc_double,
// safe_sqrt, safe_ln, safe_exp, num_poll_break (num_search.h).
#pragma once

double f_old(double df1, double df2, double f);
double ftail_old(double df1, double df2, double f);
double ttail_old(double df, double t);
// n and k are truncated toward zero first.
double binomial_old(double n, double k, double p);

double f_old_inverse(double df1, double df2, double p);
double ftail_old_inverse(double df1, double df2, double p);
double incbeta_old_inverse(double a, double b, double p);
// The t with ttail_old(df, t) = p.
double ttail_old_inverse(double df, double p);
double invbinomial_old(double n, double k, double p);
