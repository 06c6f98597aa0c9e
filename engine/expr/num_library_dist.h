// Thin wrappers over the Boost.Math distributions the expression functions
// use: Student's t, noncentral t, noncentral chi-squared, noncentral beta
// and noncentral F. Each returns -1 when the library reports any error (no
// exception leaves this file); callers check their own domains first.
#pragma once

double students_t_cdf(double df, double t);

double noncentral_t_cdf(double df, double np, double t);
double noncentral_t_tail(double df, double np, double t);
double noncentral_t_pdf(double df, double np, double t);
double noncentral_t_quantile(double df, double np, double p);
double noncentral_t_tail_quantile(double df, double np, double p);

double noncentral_chi2_cdf(double df, double np, double x);
double noncentral_chi2_tail(double df, double np, double x);
double noncentral_chi2_pdf(double df, double np, double x);
double noncentral_chi2_quantile(double df, double np, double p);
double noncentral_chi2_tail_quantile(double df, double np, double p);

double noncentral_beta_cdf(double a, double b, double np, double x);
double noncentral_beta_pdf(double a, double b, double np, double x);
double noncentral_beta_quantile(double a, double b, double np, double p);
double noncentral_f_cdf(double df1, double df2, double np, double f);
double noncentral_f_tail(double df1, double df2, double np, double f);
double noncentral_f_pdf(double df1, double df2, double np, double f);
double noncentral_f_quantile(double df1, double df2, double np, double p);
double noncentral_f_tail_quantile(double df1, double df2, double np, double p);
