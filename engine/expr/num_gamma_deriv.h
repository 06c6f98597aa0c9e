// The incomplete gamma function P(a, x) with its partial derivatives in a
// and x, by a power series (x < a + 1 or x < 1) and the AS 239 continued
// fraction carried with the AS 187 derivative recurrences; plus the old
// gamma and chi-squared functions built on them (with the Wilson-Hilferty
// approximation for a and x above 1000, and their own bisection inverses).
//
// Both kernels stop only when every quantity they return has settled, and
// give "." after 1500 terms, on the accuracy guard (a logarithm that lost
// its digits) or on any missing intermediate. Every function gives "." for
// missing or out-of-range arguments. chi2_old and chi2_tail_old take
// (x, df); the rest the user's order. The old inverses poll and stop on
// Break.
//
// Needs: num_lngamma, num_digamma, num_trigamma, normal_cdf, safe_ln,
// safe_exp, safe_sqrt, safe_pow, num_poll_break, num_poll_coarse.
#pragma once

enum GammaDerivMode {
    GAMMA_DX = 0,    // dP/dx, the density
    GAMMA_DXDX = 1,  // d2P/dx2
    GAMMA_DADX = 2,  // d2P/da dx
    GAMMA_DA = 3,    // dP/da
    GAMMA_DADA = 4,  // d2P/da2
    GAMMA_PQ = 5,    // P from the series, Q from the fraction
};

constexpr int GAMMA_DERIV_MAX_TERMS = 1500;

double gamma_pq_series(double a, double x, double lg, int mode);
double gamma_pq_cfrac(double a, double x, double lg, int mode);

double gammap_deriv_a(double a, double x);
double gammap_deriv_x(double a, double x);
double gammap_deriv_aa(double a, double x);
double gammap_deriv_ax(double a, double x);
double gammap_deriv_xx(double a, double x);

double gamma_p_old(double a, double x);
double gamma_q_old(double a, double x);
double chi2_old(double x, double df);
double chi2_tail_old(double x, double df);
double gamma_p_inv_old(double a, double p);
double gamma_q_inv_old(double a, double p);
double chi2_inv_old(double df, double p);
double chi2_tail_inv_old(double df, double p);
