// Probability distributions and special functions of expressions: each
// opcode of the family maps to a kernel and its argument count. The
// handler pops the arguments (the first is the number-stack top), calls
// the kernel in the order the user wrote them (or the order the kernel
// documents), and pushes the value; a result that is not a finite,
// non-missing number becomes ".". Functions whose meaning changed between
// versions pick their kernel here from the version in force.
#include <array>
#include <cmath>
#include <cstdint>

#include "engine/expr/expr_families.h"
#include "engine/expr/expr_frame.h"
#include "engine/expr/num_beta_dist.h"
#include "engine/expr/num_bessel_poly.h"
#include "engine/expr/num_binomial.h"
#include "engine/expr/num_binormal.h"
#include "engine/expr/num_densities.h"
#include "engine/expr/num_gamma_deriv.h"
#include "engine/expr/num_gamma_dist.h"
#include "engine/expr/num_hyp2f1.h"
#include "engine/expr/num_hypergeom.h"
#include "engine/expr/num_igaussian.h"
#include "engine/expr/num_incbeta_old.h"
#include "engine/expr/num_legacy_prob.h"
#include "engine/expr/num_noncentral.h"
#include "engine/expr/num_noncentral_bf.h"
#include "engine/expr/num_poisson.h"
#include "engine/expr/num_round.h"
#include "engine/expr/num_dunnett.h"
#include "engine/expr/num_srange.h"
#include "engine/expr/num_weibull.h"
#include "engine/expr/opcodes.h"
#include "engine/system/numeric_limits.h"
#include "engine/system/settings.h"

namespace {

constexpr double kDot = MissingValue::DOUBLE_DOT;
constexpr int kVersionOldInvt = 600;
constexpr int kVersionInvbinomial = 1000;
constexpr int kVersionNchi2 = 1300;

// The arguments as written: v[0] is the first.
using Kernel = double (*)(const double *v);

struct DistRow {
    int op;
    int nargs;
    Kernel fn;
};

double floor_arg(double x) { return floor_double(x); }
bool any_missing(const double *v, int n) {
    for (int i = 0; i < n; ++i)
        if (MissingValue::is_missing(v[i]) || std::isnan(v[i])) return true;
    return false;
}

constexpr DistRow kRows[] = {
    // gamma and chi-squared
    {EXOP_FN_gammap, 2, [](const double *v) { return gamma_p(v[0], v[1]); }},
    {EXOP_FN_gammaptail, 2, [](const double *v) { return gamma_p_tail(v[0], v[1]); }},
    {EXOP_FN_invgammap, 2, [](const double *v) { return gamma_p_inv(v[0], v[1]); }},
    {EXOP_FN_invgammaptail, 2, [](const double *v) { return gamma_p_tail_inv(v[0], v[1]); }},
    {EXOP_FN_gammaden, 4, [](const double *v) { return gamma_density(v[0], v[1], v[2], v[3]); }},
    {EXOP_FN_chi2, 2, [](const double *v) { return chi2_cdf(v[1], v[0]); }},
    {EXOP_FN_chi2tail, 2, [](const double *v) { return chi2_tail(v[1], v[0]); }},
    {EXOP_FN_invchi2, 2, [](const double *v) { return chi2_inv(v[0], v[1]); }},
    {EXOP_FN_invchi2tail, 2, [](const double *v) { return chi2_tail_inv(v[0], v[1]); }},
    {EXOP_FN_chi2den, 2, [](const double *v) { return chi2_density(v[0], v[1]); }},
    {EXOP_INVCHI_OLD, 2, [](const double *v) { return chi2_tail_inv_legacy(v[0], v[1]); }},
    // derivatives of P(a, x) and the old gamma functions
    {EXOP_FN_dgammapda, 2, [](const double *v) { return gammap_deriv_a(v[0], v[1]); }},
    {EXOP_FN_dgammapdx, 2, [](const double *v) { return gammap_deriv_x(v[0], v[1]); }},
    {EXOP_FN_dgammapdada, 2, [](const double *v) { return gammap_deriv_aa(v[0], v[1]); }},
    {EXOP_FN_dgammapdadx, 2, [](const double *v) { return gammap_deriv_ax(v[0], v[1]); }},
    {EXOP_FN_dgammapdxdx, 2, [](const double *v) { return gammap_deriv_xx(v[0], v[1]); }},
    {EXOP_FN__gammap_old, 2, [](const double *v) { return gamma_p_old(v[0], v[1]); }},
    {EXOP_FN__chi2_old, 2, [](const double *v) { return chi2_old(v[1], v[0]); }},
    {EXOP_FN__chi2tail_old, 2, [](const double *v) { return chi2_tail_old(v[1], v[0]); }},
    {EXOP_FN__invgammap_old, 2, [](const double *v) { return gamma_p_inv_old(v[0], v[1]); }},
    {EXOP_FN__invchi2_old, 2, [](const double *v) { return chi2_inv_old(v[0], v[1]); }},
    {EXOP_FN__invchi2tail_old, 2, [](const double *v) { return chi2_tail_inv_old(v[0], v[1]); }},
    // Poisson
    {EXOP_FN_poisson, 2, [](const double *v) { return poisson_cdf(v[0], v[1]); }},
    {EXOP_FN_poissontail, 2, [](const double *v) { return poisson_tail(v[0], v[1]); }},
    {EXOP_FN_poissonp, 2, [](const double *v) { return poisson_prob(v[0], v[1]); }},
    {EXOP_FN_invpoisson, 2, [](const double *v) { return poisson_inv(v[0], v[1]); }},
    {EXOP_FN_invpoissontail, 2, [](const double *v) { return poisson_tail_inv(v[0], v[1]); }},
    // F
    {EXOP_FN_F, 3,
     [](const double *v) { return any_missing(v, 3) ? kDot : f_cdf(v[2], v[0], v[1]); }},
    {EXOP_FN_Ftail, 3,
     [](const double *v) { return any_missing(v, 3) ? kDot : f_tail(v[2], v[0], v[1]); }},
    {EXOP_FN_invF, 3, [](const double *v) { return f_inv(v[0], v[1], v[2]); }},
    {EXOP_FN_invFtail, 3, [](const double *v) { return f_tail_inv(v[0], v[1], v[2]); }},
    // Student's t
    {EXOP_FN_t, 2, [](const double *v) { return t_cdf(v[0], v[1]); }},
    {EXOP_FN_ttail, 2, [](const double *v) { return t_tail(v[1], v[0]); }},
    {EXOP_FN_tprob, 2, [](const double *v) { return t_prob_two_tailed(v[1], v[0]); }},
    {EXOP_FN_invt, 2,
     [](const double *v) {
         return version_in_force <= kVersionOldInvt ? t_inv_two_tailed(v[1], v[0]) : t_inv(v[0], v[1]);
     }},
    {EXOP_INVT_OLD, 2, [](const double *v) { return t_inv_two_tailed(v[1], v[0]); }},
    {EXOP_FN_invttail, 2, [](const double *v) { return t_tail_inv(v[1], v[0]); }},
    // densities
    {EXOP_FN_srangeprob, 4, [](const double *v) { return srange_prob(v[0], v[1], v[2], v[3]); }},
    {EXOP_FN_invsrangeprob, 4, [](const double *v) { return srange_invprob(v[0], v[1], v[2], v[3]); }},
    {EXOP_FN_tukeyprob, 3, [](const double *v) { return tukey_prob(v[0], v[1], v[2]); }},
    {EXOP_FN_invtukeyprob, 3, [](const double *v) { return tukey_invprob(v[0], v[1], v[2]); }},
    {EXOP_FN_dunnettprob, 3, [](const double *v) { return expr_dunnettprob(v[0], v[1], v[2]); }},
    {EXOP_FN_invdunnettprob, 3, [](const double *v) { return expr_invdunnettprob(v[0], v[1], v[2]); }},
    {EXOP_FN_tden, 2, [](const double *v) { return t_density(v[0], v[1]); }},
    {EXOP_FN_Fden, 3, [](const double *v) { return f_density(v[0], v[1], v[2]); }},
    {EXOP_FN_betaden, 3, [](const double *v) { return beta_density(v[0], v[1], v[2]); }},
    {EXOP_FN__ibeta_old, 3, [](const double *v) { return incomplete_beta(v[0], v[1], v[2]); }},
    // incomplete beta
    {EXOP_FN_ibeta, 3, [](const double *v) { return ibeta_lower(v[0], v[1], v[2]); }},
    {EXOP_FN_ibetatail, 3, [](const double *v) { return ibeta_upper(v[0], v[1], v[2]); }},
    {EXOP_FN_invibeta, 3, [](const double *v) { return ibeta_inv(v[0], v[1], v[2]); }},
    {EXOP_FN_invibetatail, 3, [](const double *v) { return ibeta_tail_inv(v[0], v[1], v[2]); }},
    // binomial and negative binomial
    {EXOP_FN_binomial, 3,
     [](const double *v) { return binomial_cdf(floor_arg(v[0]), floor_arg(v[1]), v[2]); }},
    {EXOP_FN_binomialtail, 3,
     [](const double *v) { return binomial_tail(floor_arg(v[0]), floor_arg(v[1]), v[2]); }},
    {EXOP_FN_binomialp, 3, [](const double *v) { return binomial_pmf(v[0], v[1], v[2]); }},
    {EXOP_FN_invbinomial, 3,
     [](const double *v) {
         return version_in_force >= kVersionInvbinomial ? binomial_inv(v[0], v[1], v[2])
                                                        : binomial_inv_early(v[0], v[1], v[2]);
     }},
    {EXOP_FN_invbinomialtail, 3, [](const double *v) { return binomial_tail_inv(v[0], v[1], v[2]); }},
    {EXOP_FN_nbinomial, 3, [](const double *v) { return nbinomial_cdf(v[0], v[1], v[2]); }},
    {EXOP_FN_nbinomialtail, 3, [](const double *v) { return nbinomial_tail(v[0], v[1], v[2]); }},
    {EXOP_FN_nbinomialp, 3, [](const double *v) { return nbinomial_pmf(v[0], v[1], v[2]); }},
    {EXOP_FN_invnbinomial, 3, [](const double *v) { return nbinomial_inv(v[0], v[1], v[2]); }},
    {EXOP_FN_invnbinomialtail, 3, [](const double *v) { return nbinomial_tail_inv(v[0], v[1], v[2]); }},
    // hypergeometric and expected reciprocals
    {EXOP_FN_hypergeometric, 4, [](const double *v) { return hypergeom_cdf(v[0], v[1], v[2], v[3]); }},
    {EXOP_FN_hypergeometricp, 4, [](const double *v) { return hypergeom_prob(v[0], v[1], v[2], v[3]); }},
    {EXOP_FN_E1overkHyp, 3, [](const double *v) { return e1overk_hyp(v[0], v[1], v[2]); }},
    {EXOP_FN_E1overkBin, 3, [](const double *v) { return e1overk_bin(v[0], v[1], v[2]); }},
    // further special functions
    {EXOP_FN_binorm, 3, [](const double *v) { return binormal(v[0], v[1], v[2]); }},
    {EXOP_FN__hyp2f1, 1,
     [](const double *v) { return gauss_hyp2f1(2.0 / 3.0, 1.0 / 3.0, 5.0 / 3.0, v[0]); }},
    {EXOP_FN__lnbk, 2, [](const double *v) { return bessel_poly_ln(v[0], v[1]); }},
    {EXOP_FN__dibk, 2, [](const double *v) { return bessel_poly_dln(v[0], v[1]); }},
    {EXOP_FN__tribk, 2, [](const double *v) { return bessel_poly_d2ln(v[0], v[1]); }},
    {EXOP_FN_igaussian, 3, [](const double *v) { return igaussian_cdf(v[0], v[1], v[2]); }},
    {EXOP_FN_igaussiantail, 3, [](const double *v) { return igaussian_tail(v[0], v[1], v[2]); }},
    {EXOP_FN_igaussianden, 3, [](const double *v) { return igaussian_den(v[0], v[1], v[2]); }},
    {EXOP_FN_lnigaussianden, 3, [](const double *v) { return igaussian_log_den(v[0], v[1], v[2]); }},
    {EXOP_FN_invigaussian, 3, [](const double *v) { return igaussian_inv(v[0], v[1], v[2]); }},
    {EXOP_FN_invigaussiantail, 3, [](const double *v) { return igaussian_tail_inv(v[0], v[1], v[2]); }},
    {EXOP_FN_lnigammaden, 3, [](const double *v) { return inv_gamma_log_den(v[0], v[1], v[2]); }},
    // noncentral t
    {EXOP_FN_nt, 3, [](const double *v) { return nt_cdf(v[0], v[1], v[2]); }},
    {EXOP_FN_nttail, 3, [](const double *v) { return nt_tail(v[0], v[1], v[2]); }},
    {EXOP_FN_ntden, 3, [](const double *v) { return nt_den(v[0], v[1], v[2]); }},
    {EXOP_FN_invnt, 3, [](const double *v) { return nt_inv(v[0], v[1], v[2]); }},
    {EXOP_FN_invnttail, 3, [](const double *v) { return nt_tail_inv(v[0], v[1], v[2]); }},
    {EXOP_FN_npnt, 3, [](const double *v) { return nt_noncentrality(v[0], v[1], v[2]); }},
    // noncentral chi-squared
    {EXOP_FN_nchi, 3,
     [](const double *v) {
         return version_in_force >= kVersionNchi2 ? nchi2_cdf(v[0], v[1], v[2])
                                                  : nchi2_cdf_old(v[0], v[1], v[2]);
     }},
    {EXOP_FN_nchi2tail, 3, [](const double *v) { return nchi2_tail(v[0], v[1], v[2]); }},
    {EXOP_FN_nchi2den, 3, [](const double *v) { return nchi2_den(v[0], v[1], v[2]); }},
    {EXOP_FN_invnchi, 3,
     [](const double *v) {
         return version_in_force >= kVersionNchi2 ? nchi2_inv(v[0], v[1], v[2])
                                                  : nchi2_inv_old(v[0], v[1], v[2]);
     }},
    {EXOP_FN_invnchi2tail, 3, [](const double *v) { return nchi2_tail_inv(v[0], v[1], v[2]); }},
    {EXOP_FN_npnchi2, 3,
     [](const double *v) {
         return version_in_force >= kVersionNchi2 ? nchi2_noncentrality(v[0], v[1], v[2])
                                                  : nchi2_noncentrality_old(v[0], v[1], v[2]);
     }},
    {EXOP_FN_npnchi, 3, [](const double *v) { return npnchi_legacy(v[0], v[1], v[2]); }},
    {EXOP_FN__invnchi2_old, 3, [](const double *v) { return invnchi2_legacy(v[0], v[1], v[2]); }},
    // noncentral beta and F
    {EXOP_FN_nbetaden, 4, [](const double *v) { return ncbeta_density(v[0], v[1], v[2], v[3]); }},
    {EXOP_FN_nibeta, 4, [](const double *v) { return ncbeta_cdf(v[0], v[1], v[2], v[3]); }},
    {EXOP_FN_invnibeta, 4, [](const double *v) { return ncbeta_inv(v[0], v[1], v[2], v[3]); }},
    {EXOP_FN__invnibeta_old, 4, [](const double *v) { return ncbeta_inv_old(v[0], v[1], v[2], v[3]); }},
    {EXOP_FN_nFden, 4, [](const double *v) { return ncf_density(v[0], v[1], v[2], v[3]); }},
    {EXOP_FN_nF, 4, [](const double *v) { return ncf_cdf(v[0], v[1], v[2], v[3]); }},
    {EXOP_FN_nFtail, 4, [](const double *v) { return ncf_tail(v[0], v[1], v[2], v[3]); }},
    {EXOP_FN_invnF, 4, [](const double *v) { return ncf_inv(v[0], v[1], v[2], v[3]); }},
    {EXOP_FN_invnFtail, 4, [](const double *v) { return ncf_tail_inv(v[0], v[1], v[2], v[3]); }},
    {EXOP_FN__invnFtail_old, 4, [](const double *v) { return ncf_tail_inv_old(v[0], v[1], v[2], v[3]); }},
    {EXOP_FN_npnF, 4, [](const double *v) { return ncf_noncentrality(v[0], v[1], v[2], v[3]); }},
    // legacy F, t and binomial probabilities and their searches
    {EXOP_FN__F_old, 3, [](const double *v) { return any_missing(v, 3) ? kDot : f_old(v[0], v[1], v[2]); }},
    {EXOP_FN__Ftail_old, 3, [](const double *v) { return any_missing(v, 3) ? kDot : ftail_old(v[0], v[1], v[2]); }},
    {EXOP_FN__ttail_old, 2, [](const double *v) { return ttail_old(v[0], v[1]); }},
    {EXOP_FN__Binomial_old, 3, [](const double *v) { return binomial_old(v[0], v[1], v[2]); }},
    {EXOP_FN__invF_old, 3, [](const double *v) { return f_old_inverse(v[0], v[1], v[2]); }},
    {EXOP_FN__invFtail_old, 3, [](const double *v) { return ftail_old_inverse(v[0], v[1], v[2]); }},
    {EXOP_FN__invttail_old, 2, [](const double *v) { return ttail_old_inverse(v[0], v[1]); }},
    {EXOP_FN__invibeta_old, 3, [](const double *v) { return incbeta_old_inverse(v[0], v[1], v[2]); }},
    {EXOP_FN__invbinomial_old, 3, [](const double *v) { return invbinomial_old(v[0], v[1], v[2]); }},
    // Weibull, exponential and logistic (the location g defaults to 0)
    {EXOP_WEIBULL_3, 3, [](const double *v) { return weibull_cdf(v[0], v[1], 0, v[2]); }},
    {EXOP_WEIBULL_4, 4, [](const double *v) { return weibull_cdf(v[0], v[1], v[2], v[3]); }},
    {EXOP_WEIBULLTAIL_3, 3, [](const double *v) { return weibull_tail(v[0], v[1], 0, v[2]); }},
    {EXOP_WEIBULLTAIL_4, 4, [](const double *v) { return weibull_tail(v[0], v[1], v[2], v[3]); }},
    {EXOP_WEIBULLDEN_3, 3, [](const double *v) { return weibull_den(v[0], v[1], 0, v[2]); }},
    {EXOP_WEIBULLDEN_4, 4, [](const double *v) { return weibull_den(v[0], v[1], v[2], v[3]); }},
    {EXOP_INVWEIBULL_3, 3, [](const double *v) { return weibull_inv(v[0], v[1], 0, v[2]); }},
    {EXOP_INVWEIBULL_4, 4, [](const double *v) { return weibull_inv(v[0], v[1], v[2], v[3]); }},
    {EXOP_INVWEIBULLTAIL_3, 3, [](const double *v) { return weibull_tail_inv(v[0], v[1], 0, v[2]); }},
    {EXOP_INVWEIBULLTAIL_4, 4, [](const double *v) { return weibull_tail_inv(v[0], v[1], v[2], v[3]); }},
    {EXOP_WEIBULLPH_3, 3, [](const double *v) { return weibullph_cdf(v[0], v[1], 0, v[2]); }},
    {EXOP_WEIBULLPH_4, 4, [](const double *v) { return weibullph_cdf(v[0], v[1], v[2], v[3]); }},
    {EXOP_WEIBULLPHTAIL_3, 3, [](const double *v) { return weibullph_tail(v[0], v[1], 0, v[2]); }},
    {EXOP_WEIBULLPHTAIL_4, 4, [](const double *v) { return weibullph_tail(v[0], v[1], v[2], v[3]); }},
    {EXOP_WEIBULLPHDEN_3, 3, [](const double *v) { return weibullph_den(v[0], v[1], 0, v[2]); }},
    {EXOP_WEIBULLPHDEN_4, 4, [](const double *v) { return weibullph_den(v[0], v[1], v[2], v[3]); }},
    {EXOP_INVWEIBULLPH_3, 3, [](const double *v) { return weibullph_inv(v[0], v[1], 0, v[2]); }},
    {EXOP_INVWEIBULLPH_4, 4, [](const double *v) { return weibullph_inv(v[0], v[1], v[2], v[3]); }},
    {EXOP_INVWEIBULLPHTAIL_3, 3, [](const double *v) { return weibullph_tail_inv(v[0], v[1], 0, v[2]); }},
    {EXOP_INVWEIBULLPHTAIL_4, 4,
     [](const double *v) { return weibullph_tail_inv(v[0], v[1], v[2], v[3]); }},
    {EXOP_EXPONENTIAL, 2, [](const double *v) { return exponential_cdf(v[0], v[1]); }},
    {EXOP_EXPONENTIALTAIL, 2, [](const double *v) { return exponential_tail(v[0], v[1]); }},
    {EXOP_EXPONENTIALDEN, 2, [](const double *v) { return exponential_den(v[0], v[1]); }},
    {EXOP_INVEXPONENTIAL, 2, [](const double *v) { return exponential_inv(v[0], v[1]); }},
    {EXOP_INVEXPONENTIALTAIL, 2, [](const double *v) { return exponential_tail_inv(v[0], v[1]); }},
    {EXOP_LOGISTIC_1, 1, [](const double *v) { return logistic_cdf(0, 1, v[0]); }},
    {EXOP_LOGISTIC_2, 2, [](const double *v) { return logistic_cdf(0, v[0], v[1]); }},
    {EXOP_LOGISTIC_3, 3, [](const double *v) { return logistic_cdf(v[0], v[1], v[2]); }},
    {EXOP_LOGISTICDEN_1, 1, [](const double *v) { return logistic_den(0, 1, v[0]); }},
    {EXOP_LOGISTICDEN_2, 2, [](const double *v) { return logistic_den(0, v[0], v[1]); }},
    {EXOP_LOGISTICDEN_3, 3, [](const double *v) { return logistic_den(v[0], v[1], v[2]); }},
    {EXOP_LOGISTICTAIL_1, 1, [](const double *v) { return logistic_tail(0, 1, v[0]); }},
    {EXOP_LOGISTICTAIL_2, 2, [](const double *v) { return logistic_tail(0, v[0], v[1]); }},
    {EXOP_LOGISTICTAIL_3, 3, [](const double *v) { return logistic_tail(v[0], v[1], v[2]); }},
    {EXOP_INVLOGISTIC_1, 1, [](const double *v) { return logistic_inv(0, 1, v[0]); }},
    {EXOP_INVLOGISTIC_2, 2, [](const double *v) { return logistic_inv(0, v[0], v[1]); }},
    {EXOP_INVLOGISTIC_3, 3, [](const double *v) { return logistic_inv(v[0], v[1], v[2]); }},
    {EXOP_INVLOGISTICTAIL_1, 1, [](const double *v) { return logistic_tail_inv(0, 1, v[0]); }},
    {EXOP_INVLOGISTICTAIL_2, 2, [](const double *v) { return logistic_tail_inv(0, v[0], v[1]); }},
    {EXOP_INVLOGISTICTAIL_3, 3, [](const double *v) { return logistic_tail_inv(v[0], v[1], v[2]); }},
};

constexpr int kOpLimit = 577;  // opcodes run from 1 to 576

// Row index + 1 by opcode, built once: the evaluator asks per observation.
const DistRow *find_row(int op) {
    static const auto index = [] {
        std::array<int16_t, kOpLimit> ix{};
        for (size_t i = 0; i < sizeof kRows / sizeof kRows[0]; ++i) ix[kRows[i].op] = static_cast<int16_t>(i + 1);
        return ix;
    }();
    if (op <= 0 || op >= kOpLimit || index[op] == 0) return nullptr;
    return &kRows[index[op] - 1];
}

}  // namespace

bool dist_fn_has(int op) { return find_row(op) != nullptr; }

void dist_fn_step(ExprFrame &f, int op, int &) {
    const DistRow *row = find_row(op);
    if (!row || !f.need(row->nargs)) {
        f.fail(ExprStatus::bad_code);
        return;
    }
    double v[4];
    for (int i = 0; i < row->nargs; ++i) v[i] = f.num[f.nn - 1 - i];
    f.nn -= row->nargs;
    double r = row->fn(v);
    if (!std::isfinite(r) || MissingValue::is_missing(r)) r = kDot;
    f.push(r);
}
