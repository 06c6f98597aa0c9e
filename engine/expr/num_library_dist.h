// Thin wrappers over the Boost.Math distributions the expression functions
// use: Student's t, noncentral t, noncentral chi-squared and, for large
// noncentralities, the noncentral F quantile. Each returns -1 when the
// library reports any error (no exception leaves this file); callers check
// their own domains first.
#pragma once

double bm_t_cdf(double df, double t);

double bm_nt_cdf(double df, double np, double t);
double bm_nt_cdf_upper(double df, double np, double t);
double bm_nt_pdf(double df, double np, double t);
double bm_nt_quantile(double df, double np, double p);
double bm_nt_quantile_upper(double df, double np, double p);

double bm_nchi2_cdf(double df, double np, double x);
double bm_nchi2_cdf_upper(double df, double np, double x);
double bm_nchi2_pdf(double df, double np, double x);
double bm_nchi2_quantile(double df, double np, double p);
double bm_nchi2_quantile_upper(double df, double np, double p);

// The noncentral F quantile as (df2/df1) x/(1 - x) of the noncentral beta
// quantile x of (df1/2, df2/2, np); x = 1 is the library's overflow.
double bm_ncf_quantile(double df1, double df2, double np, double p);
// Student's t quantile; 0 at p = 0.5, and fallback where the library fails
// (p = 0 or 1 among others).
double bm_t_quantile(double df, double p, double fallback);
// The noncentral chi-squared noncentrality with cdf(df, np, x) = p.
double bm_nchi2_find_nc(double df, double x, double p);
