// The sandwich variance of the single-equation estimators: from the
// model-based variance D and one weighted score per sample row, V = q D U D
// where U sums the outer products of score times regressors (or, with
// clusters, of their cluster totals) and q corrects for the number of
// observations or clusters. Also the e() results that name the variance and
// the clustering note under the estimation header.
//
// One cluster, or no more observations than parameters, gives q = 0 and a
// zero variance with zero residual degrees of freedom, which the callers show
// as missing standard errors; never a silently usable variance.
//
// Needs: the estimation sample, e() results, the output primitives.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/stats/est_sample.h"

struct Tokenizer;

struct RobustSpec {
    int n_params = 1;               // parameters in the correction factor
    bool cluster_dof_adj = false;   // clusters: also (N-1)/(N-p)
    bool factor_one = false;        // no correction (HC2, HC3)
    bool factor_zero = false;       // the variance is 0 (an undefined HC score)
    int32_t n_groups = 0;           // absorbed groups whose means were swept out
    bool groups_nested = false;     // the absorbed groups lie within the clusters
    double df_r = 0;                // out: residual degrees of freedom
    double q = 0;                   // out: the factor used
};

// scores: one per sample row, already multiplied by the row's weight.
void robust_variance(const EstSample &s, const std::vector<double> &scores, const std::vector<double> &D,
                     RobustSpec *spec, std::vector<double> *V);

// The sandwich q D M D of the estimators with several scores per row: u holds
// K weighted scores for each sample row, M sums the outer products of their
// totals within clusters (of each row without clusters), and q is G/(G-1)
// with G the clusters, else the rows (N with frequency weights); q_few where
// G is not above 1.
void robust_variance_scores(const EstSample &s, const std::vector<double> &u, size_t K,
                            const std::vector<double> &D, double q_few, std::vector<double> *V);

// vce(robust), vce(cluster varname), vce(hc2), vce(hc3) (hc2 and hc3 only
// where allow_hc) as the equivalent separate options: 0, 198 or the
// variable lookup's code. hc is 0, 2 or 3.
int robust_vce_option(Tokenizer *t, ParseRecord *rec, bool allow_hc, bool *robust, int32_t *cluster_var,
                      int *hc);

// cluster(varname), robust (abbreviated to robust_min letters) and
// vce(robust|cluster varname) of the likelihood estimators: *robust is set by
// any of them and by pweights, *cluster_var to the cluster variable or 0.
// 0 or robust_vce_option's code.
int robust_options_read(Tokenizer *t, ParseRecord *rec, int robust_min, bool *robust, int32_t *cluster_var);

// e(clustvar), e(N_clust), e(vce), e(vcetype). 0 or 950.
int robust_post(const EstSample &s, const char *cluster_name, const char *vcetype);

// The same with the cluster variable by number (0 for none).
int robust_post_var(const EstSample &s, int32_t cluster_var, const char *vcetype);

// "(Std. Err. adjusted for # clusters in var)" when e(clustvar) is set.
void vce_cluster_note();
