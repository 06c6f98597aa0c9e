#include "engine/stats/robust_variance.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/interp/errors.h"
#include "engine/interp/options.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/var_lookup.h"
#include "engine/matrix/stored_results.h"
#include "engine/syntax/parse_record.h"
#include "engine/syntax/tsop.h"
#include "engine/system/numeric_limits.h"

namespace {

constexpr int NOTE_RIGHT = 40;
constexpr int NAME_TEXT_SIZE = 130;
constexpr int VCE_TEXT_SIZE = 256;

// out = A * B for k x k row-major matrices.
void mat_mul(const std::vector<double> &A, const std::vector<double> &B, size_t k, std::vector<double> *out) {
    out->assign(k * k, 0.0);
    for (size_t i = 0; i < k; ++i)
        for (size_t m = 0; m < k; ++m) {
            const double a = A[i * k + m];
            if (a == 0) continue;
            for (size_t j = 0; j < k; ++j) (*out)[i * k + j] += a * B[m * k + j];
        }
}

}  // namespace

void robust_variance(const EstSample &s, const std::vector<double> &scores, const std::vector<double> &D,
                     RobustSpec *spec, std::vector<double> *V) {
    const size_t k = static_cast<size_t>(s.k);
    const size_t n = s.obs.size();
    std::vector<double> U(k * k, 0.0);
    const bool fw = s.weight_kind == WEIGHT_FW && !s.w.empty();
    const bool clustered = !s.group.empty();
    double t;
    if (clustered) {
        std::vector<double> z(static_cast<size_t>(s.n_groups) * k, 0.0);
        for (size_t i = 0; i < n; ++i) {
            double *zc = &z[static_cast<size_t>(s.group[i]) * k];
            const double *xi = &s.x[i * k];
            for (size_t j = 0; j < k; ++j) zc[j] += scores[i] * xi[j];
        }
        for (int32_t c = 0; c < s.n_groups; ++c) {
            const double *zc = &z[static_cast<size_t>(c) * k];
            for (size_t j = 0; j < k; ++j)
                for (size_t l = 0; l <= j; ++l) U[j * k + l] += zc[j] * zc[l];
        }
        t = s.n_groups;
    } else {
        for (size_t i = 0; i < n; ++i) {
            const double *xi = &s.x[i * k];
            // Frequency-weighted scores carry the weight once too often.
            const double u2 = scores[i] * (fw ? scores[i] / s.w[i] : scores[i]);
            for (size_t j = 0; j < k; ++j) {
                const double a = u2 * xi[j];
                for (size_t l = 0; l <= j; ++l) U[j * k + l] += a * xi[l];
            }
        }
        t = s.n_eff;
    }
    // Absorbed group means are parameters too, unless the clusters hold them.
    const int32_t absorbed = spec->n_groups > 0 ? spec->n_groups - 1 : 0;
    const double o = clustered ? 1 : spec->n_params + absorbed;
    double q = t > o ? t / (t - o) : 0;
    spec->df_r = t > o ? std::trunc(t - o) : 0;
    if (clustered && spec->cluster_dof_adj) {
        const double n0 = s.n_eff;
        const double p = spec->n_params + (spec->groups_nested ? 0 : absorbed);
        q = n0 > p ? q * (n0 - 1) / (n0 - p) : 0;
    }
    if (!std::isfinite(q)) q = 0;
    if (spec->factor_zero) q = 0;
    else if (spec->factor_one && q != 0) q = 1;
    spec->q = q;
    for (size_t j = 0; j < k; ++j)
        for (size_t l = 0; l <= j; ++l) {
            U[j * k + l] *= q;
            U[l * k + j] = U[j * k + l];
        }
    std::vector<double> DU;
    mat_mul(D, U, k, &DU);
    mat_mul(DU, D, k, V);
    for (size_t j = 0; j < k; ++j)
        for (size_t l = 0; l < j; ++l) (*V)[l * k + j] = (*V)[j * k + l] = ((*V)[j * k + l] + (*V)[l * k + j]) / 2;
}

void robust_variance_scores(const EstSample &s, const std::vector<double> &u, size_t K,
                            const std::vector<double> &D, double q_few, std::vector<double> *V) {
    const size_t n = s.obs.size();
    const size_t G = s.group.empty() ? n : static_cast<size_t>(s.n_groups);
    std::vector<double> sums(G * K, 0.0);
    for (size_t i = 0; i < n; ++i) {
        const size_t gi = s.group.empty() ? i : static_cast<size_t>(s.group[i]);
        for (size_t j = 0; j < K; ++j) sums[gi * K + j] += u[i * K + j];
    }
    std::vector<double> M(K * K, 0.0);
    for (size_t gi = 0; gi < G; ++gi)
        for (size_t a = 0; a < K; ++a)
            for (size_t c = 0; c < K; ++c) M[a * K + c] += sums[gi * K + a] * sums[gi * K + c];
    const double nn = s.group.empty() && s.weight_kind == WEIGHT_FW && !s.w.empty() ? s.n_eff
                                                                                     : static_cast<double>(G);
    const double q = nn > 1 ? nn / (nn - 1) : q_few;
    std::vector<double> T(K * K, 0.0);
    for (size_t a = 0; a < K; ++a)
        for (size_t c = 0; c < K; ++c) {
            double t = 0;
            for (size_t j = 0; j < K; ++j) t += D[a * K + j] * M[j * K + c];
            T[a * K + c] = t;
        }
    V->assign(K * K, 0.0);
    for (size_t a = 0; a < K; ++a)
        for (size_t c = 0; c < K; ++c) {
            double t = 0;
            for (size_t j = 0; j < K; ++j) t += T[a * K + j] * D[j * K + c];
            (*V)[a * K + c] = q * t;
        }
}

int robust_vce_option(Tokenizer *t, ParseRecord *rec, bool allow_hc, bool *robust, int32_t *cluster_var,
                      int *hc) {
    char text[VCE_TEXT_SIZE] = {};
    opt_text(t, rec, "vce", 3, text, sizeof text);
    std::string v = text;
    v.erase(0, v.find_first_not_of(' '));
    v.erase(v.find_last_not_of(' ') + 1);
    if (v.empty()) return 0;
    const std::string word = v.substr(0, v.find(' '));
    const std::string rest = word.size() < v.size() ? v.substr(v.find_first_not_of(' ', word.size())) : "";
    auto is = [&](const char *full, size_t min) {
        return word.size() >= min && std::strncmp(full, word.c_str(), word.size()) == 0 && word.size() <= std::strlen(full);
    };
    if (is("robust", 1) && rest.empty()) {
        *robust = true;
    } else if (is("cluster", 2) && !rest.empty() && rest.find(' ') == std::string::npos) {
        const int var = var_lookup(rest.c_str(), VL_EXISTING, 0);
        if (var < 0) return -var;
        *robust = true;
        *cluster_var = var;
    } else if (allow_hc && (word == "hc2" || word == "hc3") && rest.empty()) {
        *robust = true;
        *hc = word == "hc2" ? 2 : 3;
    } else {
        return error_in_context(("vce(" + v + ")").c_str(), 198, false);
    }
    return 0;
}

int robust_options_read(Tokenizer *t, ParseRecord *rec, int robust_min, bool *robust, int32_t *cluster_var) {
    *cluster_var = 0;
    opt_varlist(t, rec, "cluster", 2, cluster_var, 1);
    *robust = opt_switch(t, rec, "robust", robust_min, 0) == 1;
    int hc = 0;
    if (int rc = robust_vce_option(t, rec, false, robust, cluster_var, &hc)) return rc;
    // Sampling weights have no model-based variance.
    *robust = *robust || *cluster_var > 0 || (rec->has_weight && rec->weight_kind == WEIGHT_PW);
    return 0;
}

int robust_post(const EstSample &s, const char *cluster_name, const char *vcetype) {
    if (cluster_name && cluster_name[0]) {
        if (int rc = est_put_macro("clustvar", cluster_name)) return rc;
        if (int rc = est_put_scalar("N_clust", s.n_groups)) return rc;
        if (int rc = est_put_macro("vce", "cluster")) return rc;
    } else if (int rc = est_put_macro("vce", "robust")) {
        return rc;
    }
    return est_put_macro("vcetype", vcetype);
}

int robust_post_var(const EstSample &s, int32_t cluster_var, const char *vcetype) {
    char clname[NAME_TEXT_SIZE] = {};
    if (cluster_var > 0) std::snprintf(clname, sizeof clname, "%s", tsop_var_name(nullptr, cluster_var));
    return robust_post(s, clname, vcetype);
}

void vce_cluster_note() {
    char var[NAME_TEXT_SIZE] = {};
    if (eresult_get_macro("clustvar", var, sizeof var) == nullptr || var[0] == '\0') return;
    std::string nt;
    if (eresult_find("N_clust") == RESULT_SCALAR) {
        char b[40];
        std::snprintf(b, sizeof b, "%.0f", result_last_value());
        nt = b;
    }
    const int vl = static_cast<int>(std::strlen(var));
    out_class = OUT_TEXT;
    if (!nt.empty()) {
        out_spaces(NOTE_RIGHT - static_cast<int>(nt.size()) - vl);
        out_text("(Std. Err. adjusted for ");
        out_class = OUT_RESULT;
        out_text(nt.c_str());
        out_class = OUT_TEXT;
        out_text(" clusters in ");
    } else {
        out_spaces(NOTE_RIGHT - 1 - vl);
        out_text("(Std. Err. adjusted for clustering on ");
    }
    out_text(var);
    out_text(")");
    out_newline();
}
