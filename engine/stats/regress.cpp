#include "engine/stats/regress.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/options.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/tokenizer.h"
#include "engine/interp/var_lookup.h"
#include "engine/matrix/coef_table.h"
#include "engine/matrix/inversion.h"
#include "engine/matrix/matrix_store.h"
#include "engine/matrix/matrix_stripes.h"
#include "engine/matrix/stored_results.h"
#include "engine/stats/est_sample.h"
#include "engine/stats/ivregress.h"
#include "engine/stats/predict.h"
#include "engine/stats/regress_output.h"
#include "engine/stats/robust_variance.h"
#include "engine/stats/score_vars.h"
#include "engine/stats/wald_test.h"
#include "engine/stats/weighted_sums.h"
#include "engine/syntax/parse_record.h"
#include "engine/syntax/tsop.h"
#include "engine/system/numeric_limits.h"
#include "engine/system/settings.h"

namespace {

constexpr double LN_2PI = 1.8378770664093454836;
constexpr int NAME_TEXT_SIZE = 130;
constexpr int TITLE_SIZE = 64;
constexpr char BETA_MATRIX[] = "beta";

enum class Hc { none, hc2, hc3 };

// The options that change the fit rather than the display.
struct FitOpts {
    int absorb_var = 0;
    bool fe = false;
    bool hascons = false;     // the regressors span a constant (checked)
    bool tsscons = false;     // without a constant, tss about the mean
    bool mse1 = false;
    double dof = -1;          // residual df given by the user
};

struct Fit {
    std::vector<double> b, G, V;   // G: the unscaled (X'WX)^-1
    double W = 0;                  // sum of weights
    std::vector<double> beta;      // standardized coefficients
    double rss = 0, tss = 0, mss = 0, mse = 0;
    double yy = 0;                 // within-group sum of squares of y under absorb()
    double df_r = 0, df_m = 0, r2 = 0, r2_a = 0, F = 0;
    int rank = 0;
    int n_groups = 0;              // absorbed groups
    std::vector<double> gy, gx;    // group means of y and the regressors under absorb()
    std::vector<double> mean_x;    // overall means of the regressors
};

double wt(const EstSample &s, size_t i) { return s.w.empty() ? 1.0 : s.w[i]; }

double residual(const EstSample &s, const std::vector<double> &b, size_t i) {
    const size_t k = static_cast<size_t>(s.k);
    const double *xi = &s.x[i * k];
    double xb = 0;
    for (size_t j = 0; j < k; ++j) xb += xi[j] * b[j];
    return s.y[i] - xb;
}

// y - x'b within the row's absorbed group: the residual of the slopes on
// the group-demeaned data.
double within_residual(const EstSample &s, const Fit &f, size_t i) {
    const size_t k = static_cast<size_t>(s.k);
    const size_t p = k - 1;
    const size_t g = static_cast<size_t>(s.group[i]);
    const double *xi = &s.x[i * k];
    double e = s.y[i] - f.gy[g];
    for (size_t j = 0; j < p; ++j) e -= f.b[j] * (xi[j] - f.gx[g * p + j]);
    return e;
}

// Weighted means of y and of the regressors in each absorbed group.
void group_means(const EstSample &s, Fit *f) {
    const size_t k = static_cast<size_t>(s.k);
    const size_t p = k - 1;
    const size_t G = static_cast<size_t>(s.n_groups);
    std::vector<CompSum> sy(G), sx(G * p);
    std::vector<double> sw(G, 0.0);
    for (size_t i = 0; i < s.obs.size(); ++i) {
        const size_t g = static_cast<size_t>(s.group[i]);
        const double w = wt(s, i);
        sw[g] += w;
        sy[g].add(w * s.y[i]);
        for (size_t j = 0; j < p; ++j) sx[g * p + j].add(w * s.x[i * k + j]);
    }
    f->gy.assign(G, 0.0);
    f->gx.assign(G * p, 0.0);
    for (size_t g = 0; g < G; ++g) {
        if (sw[g] <= 0) continue;
        f->gy[g] = sy[g].value() / sw[g];
        for (size_t j = 0; j < p; ++j) f->gx[g * p + j] = sx[g * p + j].value() / sw[g];
    }
    f->n_groups = s.n_groups;
}

// Least squares on the centred cross products (within absorbed groups when
// absorbing); the constant's row and column of G follow from the overall
// means. tss_mean takes the total sum of squares about the mean even
// without a fitted constant.
// Sums over rows in blocks: plain sums within a block of at most
// SUM_BLOCK rows, compensated sums of the block totals, so that long sums
// keep their accuracy without paying for compensation on every row.
constexpr size_t SUM_BLOCK = 256;
// Rows whose mean shifts the data before the cross products are summed.
constexpr size_t SHIFT_ROWS = 64;

struct BlockSums {
    std::vector<double> part;
    std::vector<CompSum> total;
    explicit BlockSums(size_t n) : part(n, 0.0), total(n) {}
    void fold() {
        for (size_t j = 0; j < part.size(); ++j) {
            total[j].add(part[j]);
            part[j] = 0;
        }
    }
    double value(size_t j) const { return total[j].value(); }
};

// The weighted sums and cross products of the regressors and y (y last)
// in one pass, about a shift near their means: the sum of weights, the
// means, and the cross products about the means (centred) or about zero.
void moments(const EstSample &s, size_t p, bool centred, double *W, std::vector<double> *mean,
             std::vector<double> *C) {
    const size_t k = static_cast<size_t>(s.k);
    const size_t n = s.obs.size();
    const size_t q = p + 1;
    std::vector<double> c(q, 0.0);
    const size_t m0 = n < SHIFT_ROWS ? n : SHIFT_ROWS;
    for (size_t i = 0; i < m0; ++i) {
        for (size_t j = 0; j < p; ++j) c[j] += s.x[i * k + j] / static_cast<double>(m0);
        c[p] += s.y[i] / static_cast<double>(m0);
    }
    // Per block: the weight, the q shifted sums and the q*q cross products
    // (upper triangle).
    BlockSums acc(1 + q + q * q);
    double *sw = &acc.part[0], *sz = &acc.part[1], *Q = &acc.part[1 + q];
    std::vector<double> z(q);
    for (size_t i = 0; i < n; ++i) {
        const double w = wt(s, i);
        const double *xi = &s.x[i * k];
        for (size_t j = 0; j < p; ++j) z[j] = xi[j] - c[j];
        z[p] = s.y[i] - c[p];
        *sw += w;
        for (size_t a = 0; a < q; ++a) {
            const double wa = w * z[a];
            sz[a] += wa;
            double *Qa = &Q[a * q];
            for (size_t b = a; b < q; ++b) Qa[b] += wa * z[b];
        }
        if ((i + 1) % SUM_BLOCK == 0) acc.fold();
    }
    acc.fold();
    *W = acc.value(0);
    mean->assign(q, 0.0);
    C->assign(q * q, 0.0);
    for (size_t a = 0; a < q; ++a) (*mean)[a] = c[a] + acc.value(1 + a) / *W;
    for (size_t a = 0; a < q; ++a)
        for (size_t b = a; b < q; ++b) {
            const double sa = acc.value(1 + a), sb = acc.value(1 + b), Qab = acc.value(1 + q + a * q + b);
            const double v = centred ? Qab - sa * sb / *W : Qab + c[a] * sb + c[b] * sa + *W * c[a] * c[b];
            (*C)[a * q + b] = (*C)[b * q + a] = v;
        }
}

// Least squares on the centred cross products (within absorbed groups when
// absorbing); the constant's row and column of G follow from the overall
// means. tss_mean takes the total sum of squares about the mean even
// without a fitted constant.
int ols(EstSample &s, Fit *f, bool absorb, bool tss_mean) {
    const size_t k = static_cast<size_t>(s.k);
    const size_t n = s.obs.size();
    const size_t p = s.has_cons ? k - 1 : k;
    std::vector<double> means, C;
    moments(s, p, s.has_cons && !absorb, &f->W, &means, &C);
    const size_t q = p + 1;
    std::vector<double> m(p, 0.0);
    double ybar = 0;
    const double ymean = means[p];
    if (s.has_cons) {
        ybar = ymean;
        for (size_t j = 0; j < p; ++j) m[j] = means[j];
    }
    f->mean_x.assign(means.begin(), means.begin() + static_cast<long>(p));
    std::vector<double> A(p * p, 0.0), xy(p, 0.0);
    if (!absorb) {
        for (size_t a = 0; a < p; ++a) {
            for (size_t c = 0; c < p; ++c) A[a * p + c] = C[a * q + c];
            xy[a] = C[a * q + p];
        }
        f->yy = C[p * q + p];
    } else {
        group_means(s, f);
        std::vector<double> d(p);
        BlockSums yy(1);
        for (size_t i = 0; i < n; ++i) {
            const double w = wt(s, i);
            const double *xi = &s.x[i * k];
            const size_t g = static_cast<size_t>(s.group[i]);
            const double *ci = &f->gx[g * p];
            const double yc = s.y[i] - f->gy[g];
            for (size_t j = 0; j < p; ++j) d[j] = xi[j] - ci[j];
            yy.part[0] += w * yc * yc;
            for (size_t a = 0; a < p; ++a) {
                const double wa = w * d[a];
                xy[a] += wa * yc;
                for (size_t c = a; c < p; ++c) A[a * p + c] += wa * d[c];
            }
            if ((i + 1) % SUM_BLOCK == 0) yy.fold();
        }
        yy.fold();
        f->yy = yy.value(0);
    }
    for (size_t a = 0; a < p; ++a)
        for (size_t c = 0; c < a; ++c) A[a * p + c] = A[c * p + a];
    std::vector<double> A_diag(p);
    for (size_t j = 0; j < p; ++j) A_diag[j] = A[j * p + j];
    // Swept in column order, so that of two collinear regressors the later
    // one is omitted.
    if (p > 0) {
        const int saved_mode = sweep_order_mode;
        sweep_order_mode = 0;
        const int rc = sweep_invert_ld(A.data(), static_cast<int>(p), 0, static_cast<int>(p) - 1, nullptr, -1);
        sweep_order_mode = saved_mode;
        if (rc) return rc;
    }
    for (size_t j = 0; j < p; ++j)
        if (A[j * p + j] == 0.0) {
            // Base levels and o. terms were left out by the list itself.
            if (!s.omitted[j]) est_note_collinear(s.names[j].c_str());
            s.omitted[j] = 1;
        }
    f->G.assign(k * k, 0.0);
    f->b.assign(k, 0.0);
    for (size_t a = 0; a < p; ++a) {
        for (size_t c = 0; c < p; ++c) f->G[a * k + c] = A[a * p + c];
        double bj = 0;
        for (size_t c = 0; c < p; ++c) bj += A[a * p + c] * xy[c];
        f->b[a] = bj;
    }
    f->rank = 0;
    for (size_t j = 0; j < p; ++j) f->rank += A[j * p + j] != 0.0;
    if (s.has_cons) {
        double bc = ybar, gcc = 1 / f->W;
        for (size_t a = 0; a < p; ++a) {
            double c = 0;
            for (size_t j = 0; j < p; ++j) c -= A[a * p + j] * m[j];
            f->G[a * k + p] = f->G[p * k + a] = c;
            gcc -= m[a] * c;
            bc -= f->b[a] * m[a];
        }
        f->G[p * k + p] = gcc;
        f->b[p] = bc;
        f->rank += 1;
    }
    const double tc = s.has_cons || tss_mean ? ymean : 0.0;
    BlockSums sums(2);
    for (size_t i = 0; i < n; ++i) {
        const double w = wt(s, i);
        const double e = absorb ? within_residual(s, *f, i) : residual(s, f->b, i);
        sums.part[0] += w * e * e;
        const double yc = s.y[i] - tc;
        sums.part[1] += w * yc * yc;
        if ((i + 1) % SUM_BLOCK == 0) sums.fold();
    }
    sums.fold();
    f->rss = sums.value(0);
    if (f->rss < 0) f->rss = 0;
    f->tss = sums.value(1);
    // Standardized coefficients: b times the ratio of the regressor's to
    // the outcome's standard deviation.
    f->beta.assign(k, system_missing);
    if (s.has_cons && f->tss > 0)
        for (size_t j = 0; j < p; ++j) {
            const double vx = A_diag[j], vy = f->tss;
            if (vx > 0) f->beta[j] = f->b[j] * std::sqrt(vx / vy);
        }
    return 0;
}

// centred: the model has a constant, or its total sum of squares is taken
// about the mean all the same (tsscons, hascons).
void statistics(const EstSample &s, const FitOpts &o, bool robust, bool centred, Fit *f) {
    const double N = s.n_eff;
    const bool absorb = o.absorb_var > 0;
    const int c = centred ? 1 : 0;
    if (o.dof > 0) f->df_r = o.dof;
    else f->df_r = o.mse1 ? N : N - f->rank;
    if (absorb && o.dof <= 0 && !(robust && o.fe)) f->df_r -= f->n_groups - 1;
    f->df_m = f->rank - c;
    if (absorb) {
        f->mss = o.fe ? f->yy - f->rss : f->tss - f->rss;
        if (f->mss < 0) f->mss = 0;
    } else if (f->df_m == 0 && s.has_cons) {
        f->mss = 0;
        f->rss = f->tss;
    } else {
        // A fit without a constant can do worse than the mean (tsscons):
        // the model sum of squares is then 0, but the residual one stays
        // the true one, which the variance rests on.
        f->mss = f->tss - f->rss;
        if (f->mss < 0) f->mss = 0;
    }
    // No residual degrees of freedom leave the variance unknown, not zero.
    if (o.mse1) f->mse = 1;
    else f->mse = f->df_r > 0 ? f->rss / f->df_r : system_missing;
    if (absorb && o.fe) f->r2 = f->mss > 0 ? 1 - f->rss / (f->rss + f->mss) : system_missing;
    else f->r2 = f->tss > 0 ? 1 - f->rss / f->tss : system_missing;
    if (f->r2 < 0) f->r2 = system_missing;
    const double model_ss = absorb && f->n_groups > 1 ? f->yy - f->rss : f->mss;
    if (f->df_m == 0) f->F = 0;
    else f->F = f->mse > 0 && f->mse < system_missing ? model_ss / f->df_m / f->mse : system_missing;
    if (f->F < 0) f->F = system_missing;
    f->r2_a = f->r2 < system_missing && f->df_r > 0 ? 1 - (1 - f->r2) * (N - c) / f->df_r : system_missing;
    const size_t kk = f->G.size();
    f->V.resize(kk);
    for (size_t i = 0; i < kk; ++i) f->V[i] = f->mse < system_missing ? f->mse * f->G[i] : system_missing;
}

// Scores of the sandwich: residuals (HC2, HC3: scaled by the leverage;
// under absorb() minus the within-group residual) times the weight.
// Returns whether some leverage was exactly 1.
bool robust_scores(const EstSample &s, const Fit &f, Hc hc, bool absorb, std::vector<double> *u) {
    const size_t k = static_cast<size_t>(s.k);
    const size_t n = s.obs.size();
    bool undefined = false;
    u->resize(n);
    for (size_t i = 0; i < n; ++i) {
        double e = absorb ? -within_residual(s, f, i) : residual(s, f.b, i);
        if (hc != Hc::none) {
            const double *xi = &s.x[i * k];
            double h = 0;
            for (size_t a = 0; a < k; ++a)
                for (size_t c = 0; c < k; ++c) h += xi[a] * f.G[a * k + c] * xi[c];
            if (h == 1) {
                undefined = true;
                e = 0;
            } else {
                e = hc == Hc::hc2 ? e / std::sqrt(1 - h) : e / (1 - h);
            }
        }
        (*u)[i] = e * wt(s, i);
    }
    return undefined;
}

// The design of the sandwich under absorb(): the regressors as deviations
// from their group means put back about the overall means, so that with
// the constant's row of G (made from those means) each row's contribution
// is the influence of the observation on the slopes and on the constant.
// The groups stay only when they are the clusters too.
EstSample within_design(const EstSample &s, const Fit &f, bool clustered) {
    EstSample d = s;
    const size_t k = static_cast<size_t>(s.k);
    const size_t p = k - 1;
    for (size_t i = 0; i < s.obs.size(); ++i) {
        const size_t g = static_cast<size_t>(s.group[i]);
        for (size_t j = 0; j < p; ++j) d.x[i * k + j] += f.mean_x[j] - f.gx[g * p + j];
    }
    if (!clustered) {
        d.group.clear();
        d.n_groups = 0;
    }
    return d;
}

struct PostInfo {
    bool robust = false, iv = false;
    const char *clname = "";
    Hc hc = Hc::none;
    const char *absvar = nullptr;   // absorbed variable's name, or null
    const char *depname = nullptr;  // depname(): the name posted and shown
    const std::vector<double> *v_model = nullptr;  // the conventional variance under robust
};

int post(const EstSample &s, const Fit &f, ParseRecord *rec, const PostInfo &pi) {
    const bool robust = pi.robust, iv = pi.iv;
    const char *clname = pi.clname;
    const Hc hc = pi.hc;
    const int kind = iv ? EST_KIND_IVREGRESS : robust ? EST_KIND_REGRESS_ROBUST : EST_KIND_REGRESS;
    if (int rc = est_post(s, f.b, f.V, "regress", kind, rec)) return rc;
    if (pi.depname)
        if (int rc = est_put_macro("depvar", pi.depname)) return rc;
    const double N = s.n_eff;
    struct {
        const char *name;
        double v;
    } const scalars[] = {{"df_m", f.df_m},
                         {"df_r", f.df_r},
                         {"F", f.F},
                         {"r2", f.r2},
                         {"rmse", f.mse < system_missing ? std::sqrt(f.mse) : system_missing},
                         {"mss", f.mss},
                         {"rss", f.rss},
                         {"r2_a", f.r2_a},
                         {"rank", static_cast<double>(f.rank)}};
    for (const auto &sc : scalars)
        if (int rc = est_put_scalar(sc.name, sc.v)) return rc;
    if (pi.absvar) {
        if (int rc = est_put_scalar("df_a", f.n_groups - 1)) return rc;
        if (int rc = est_put_macro("absvar", pi.absvar)) return rc;
        if (int rc = est_put_scalar("tss", f.tss)) return rc;
    }
    // Two-stage fits have no likelihood.
    if (!iv) {
        if (f.rss > 0 && f.rss < system_missing)
            if (int rc = est_put_scalar("ll", -0.5 * N * (LN_2PI + std::log(f.rss / N) + 1))) return rc;
        // The null model of an absorbed fit keeps the group means.
        const double t0 = pi.absvar ? f.yy : f.tss;
        if (s.has_cons && t0 > 0)
            if (int rc = est_put_scalar("ll_0", -0.5 * N * (LN_2PI + std::log(t0 / N) + 1))) return rc;
    }
    if (robust) {
        const char *vt = hc == Hc::hc2 ? "Robust HC2" : hc == Hc::hc3 ? "Robust HC3" : "Robust";
        if (int rc = robust_post(s, clname, vt)) return rc;
    }
    if (robust && pi.v_model) {
        // The variance the model itself gives, mse (X'WX)^-1, beside the
        // sandwich.
        Stripe names;
        for (const std::string &nm : s.names) names.push_back(StripeElem{"", nm, ""});
        const int saved = matrix_namespace;
        matrix_namespace = MATNS_E;
        const bool ok = matrix_put_dense("V_modelbased", pi.v_model->data(), s.k, s.k) != nullptr &&
                        stripe_put("V_modelbased", matrix_rowstripe_type(MATNS_E), names) == 0 &&
                        stripe_put("V_modelbased", matrix_colstripe_type(MATNS_E), names) == 0;
        matrix_namespace = saved;
        if (!ok) {
            est_clear_all();
            return error(950);
        }
    }
    const char *macros[][2] = {{"title", iv ? "Instrumental variables (2SLS) regression" : "Linear regression"},
                               {"model", iv ? "iv" : "ols"},
                               {"predict", iv ? "regriv_p" : "regres_p"},
                               {"estat_cmd", "regress_estat"},
                               {"properties", "b V"}};
    for (const auto &m : macros)
        if (int rc = est_put_macro(m[0], m[1])) return rc;
    const int saved = matrix_namespace;
    matrix_namespace = MATNS_ESTIMATION;
    const bool ok = matrix_put_dense(PREDICT_XTX_INVERSE, f.G.data(), s.k, s.k) != nullptr &&
                    (f.beta.empty() || matrix_put_dense(BETA_MATRIX, f.beta.data(), 1, s.k) != nullptr);
    matrix_namespace = saved;
    if (!ok) {
        est_clear_all();
        return error(950);
    }
    return 0;
}

}  // namespace

int regress_display(bool header, bool table, bool beta, const char *eform, bool plus,
                    const CoefTableOpts *display) {
    if (est_kind != EST_KIND_REGRESS && est_kind != EST_KIND_REGRESS_ROBUST && est_kind != EST_KIND_IVREGRESS)
        return error(301);
    char title[TITLE_SIZE] = {};
    eresult_get_macro("title", title, sizeof title);
    const bool iv = est_kind == EST_KIND_IVREGRESS;
    char vcetype[TITLE_SIZE] = {};
    eresult_get_macro("vcetype", vcetype, sizeof vcetype);
    const bool absorbed = eresult_find("df_a") == RESULT_SCALAR;
    if (header) {
        const int rc = vcetype[0] || absorbed ? regress_short_header(title, absorbed)
                                              : regress_anova_table(iv ? title : "");
        if (rc) return rc;
    }
    if (!table) return 0;
    vce_cluster_note();
    const int saved = matrix_namespace;
    matrix_namespace = MATNS_ESTIMATION;
    std::vector<double> betas;
    MatrixView bv, sv;
    bool ok = matrix_find("_b", &bv) != nullptr;
    if (ok && beta) {
        ok = matrix_find(BETA_MATRIX, &sv) != nullptr && sv.cols == bv.cols;
        if (ok) {
            betas.resize(static_cast<size_t>(sv.cols));
            matrix_view_to_dense(&sv, betas.data());
        }
    }
    CoefTableOpts o;
    if (display) o = *display;
    o.eform = eform && eform[0];
    o.title = o.eform ? eform : "Coef.";
    o.beta = beta ? betas.data() : nullptr;
    o.plus = plus;
    const int rc = ok ? coeftab_show_opts(o) : error(301);
    matrix_namespace = saved;
    return rc;
}

namespace {

// hascons: whether the regressors span the appended constant, found by
// sweeping the raw cross products with the constant last. When they do, the
// constant's column leaves the design.
int hascons_check(EstSample *s, bool *spanned) {
    const int k = s->k;
    std::vector<double> A;
    est_sample_xtx(*s, &A);
    const int saved_mode = sweep_order_mode;
    sweep_order_mode = 0;
    const int rc = sweep_invert_ld(A.data(), k, 0, k - 1, nullptr, -1);
    sweep_order_mode = saved_mode;
    if (rc) return rc;
    const size_t kk = static_cast<size_t>(k);
    *spanned = A[(kk - 1) * kk + kk - 1] == 0.0;
    if (!*spanned) return 0;
    std::vector<double> x;
    x.reserve(s->obs.size() * (kk - 1));
    for (size_t i = 0; i < s->obs.size(); ++i) x.insert(x.end(), &s->x[i * kk], &s->x[i * kk] + kk - 1);
    s->x.swap(x);
    s->names.pop_back();
    s->omitted.pop_back();
    s->k = k - 1;
    s->has_cons = false;
    return 0;
}

constexpr int EFORM_SIZE = 12;       // an eform() title of at most 11 characters
constexpr int DEPNAME_SIZE = 210;
constexpr double DOF_LIMIT = 2147483647.0;

}  // namespace

int regress_cmd(int) {
    rresult_reset();
    ParseRecord *rec = &cmd_parse;
    parse_record_reset_specs(rec);
    rec->varlist_spec = CLAUSE_OPTIONAL;
    rec->tsop_spec = CLAUSE_OPTIONAL;
    rec->if_spec = CLAUSE_OPTIONAL;
    rec->in_spec = CLAUSE_OPTIONAL;
    rec->weight_spec = CLAUSE_OPTIONAL;
    rec->weight_mask = WEIGHT_AW | WEIGHT_FW | WEIGHT_PW | WEIGHT_IW;
    rec->options_spec = CLAUSE_OPTIONAL;
    rec->using_spec = CLAUSE_NOT_ALLOWED;
    rec->exp_spec = CLAUSE_NOT_ALLOWED;
    rec->by_spec = CLAUSE_NOT_ALLOWED;
    // The instrument group is taken out before the standard parse, which
    // then reads its members after the regressors.
    std::string line;
    IvGroup ivg;
    if (int rc = ivregress_split(cmd_tok.c_ptr ? cmd_tok.c_ptr : "", &line, &ivg)) return rc;
    std::vector<char> linebuf(line.begin(), line.end());
    linebuf.push_back('\0');
    if (ivg.present) tok_init(&cmd_tok, linebuf.data());
    rec->fv_spec = ivg.present ? CLAUSE_NOT_ALLOWED : 1;
    if (int rc = parse_std_syntax(&cmd_tok, rec)) return rc;
    const bool header = opt_switch(&cmd_tok, rec, "header", 2, 1) == 1;
    const bool table = opt_switch(&cmd_tok, rec, "table", 3, 1) == 1;
    const bool beta = opt_switch(&cmd_tok, rec, "beta", 1, 0) == 1;
    if (int rc = opt_level(&cmd_tok, rec, 1)) return rc;
    // A longer title is left unread and so reported as incorrectly given.
    char eform[EFORM_SIZE] = {};
    opt_words(&cmd_tok, rec, "eform", 2, eform, sizeof eform, EFORM_SIZE);
    const bool plus = opt_switch(&cmd_tok, rec, "plus", 4, 0) == 1;
    CoefTableOpts disp;
    if (int rc = coeftab_parse_display(rec, &disp)) return rc;
    if (!rec->has_varlist) {
        if (int rc = opt_check_leftover(&cmd_tok, rec)) return rc;
        return regress_display(header, table, beta, eform, plus, &disp);
    }
    FitOpts fo;
    double dof = 0;
    if (opt_numbers(&cmd_tok, rec, "dof", 3, &dof, 1, true) == 1) {
        if (!(dof > 0 && dof < DOF_LIMIT)) return error(198);
        fo.dof = std::trunc(dof);
        if (fo.dof < 1) return error(198);
    }
    bool cons = opt_switch(&cmd_tok, rec, "constant", 1, 1) == 1;
    fo.hascons = opt_switch(&cmd_tok, rec, "hascons", 1, 0) == 1;
    fo.mse1 = opt_switch(&cmd_tok, rec, "mse1", 2, 0) == 1;
    fo.tsscons = opt_switch(&cmd_tok, rec, "tsscons", 7, 0) == 1;
    if (rec->nvars < 2 && !cons) return error(102);
    if (fo.hascons) cons = true;
    char depname[DEPNAME_SIZE] = {};
    opt_words(&cmd_tok, rec, "depname", 3, depname, sizeof depname, 1);
    const int robust_opt = opt_switch(&cmd_tok, rec, "robust", 1, 2);
    if (robust_opt == 0 && rec->has_weight && rec->weight_kind == WEIGHT_PW)
        return err_line("may not specify norobust with pweights", 403);
    bool robust = robust_opt == 1;
    int32_t clvar = 0;
    const bool had_cluster = opt_varlist(&cmd_tok, rec, "cluster", 2, &clvar, 1) == 1;
    std::string score_name;
    if (int rc = score_var_option(&cmd_tok, rec, 5, &score_name)) return rc;
    Hc hc = Hc::none;
    bool hc2 = false, hc3 = false;
    if (!had_cluster && !ivg.present) {
        hc2 = opt_switch(&cmd_tok, rec, "hc2", 3, 0) == 1;
        hc3 = opt_switch(&cmd_tok, rec, "hc3", 3, 0) == 1;
        hc = hc2 ? Hc::hc2 : hc3 ? Hc::hc3 : Hc::none;
    }
    int vce_hc = 0;
    if (int rc = robust_vce_option(&cmd_tok, rec, !ivg.present, &robust, &clvar, &vce_hc)) return rc;
    if (vce_hc && hc == Hc::none) hc = vce_hc == 2 ? Hc::hc2 : Hc::hc3;
    const bool clustered = had_cluster || clvar > 0;
    if (clustered && beta) return error_in_context("options vce(cluster clustvar) and beta", 184, false);
    int32_t absvar = 0;
    if (opt_varlist(&cmd_tok, rec, "absorb", 1, &absvar, 1) == 1) {
        fo.absorb_var = absvar;
        fo.fe = opt_switch(&cmd_tok, rec, "fe", 2, 0) == 1;
        if (!cons) return error_in_context("options absorb() and noconstant", 184, false);
        if (fo.hascons) return error_in_context("option absorb() not allowed", 101, false);
        if (hc == Hc::hc2) return error_in_context("options absorb() and hc2", 184, false);
        if (hc == Hc::hc3) return error_in_context("options absorb() and hc3", 184, false);
        if (beta) return error_in_context("options absorb() and beta", 184, false);
        if (clustered && clvar != absvar)
            return error_in_context("options absorb() and cluster() with different variables", 184, false);
        if (ivg.present) return error_in_context("option absorb() not allowed", 101, false);
    }
    if (int rc = opt_check_leftover(&cmd_tok, rec)) return rc;
    if (beta && ivg.present) return error(198);
    // Sampling weights have no model-based variance.
    robust = robust || clustered || hc != Hc::none || (rec->has_weight && rec->weight_kind == WEIGHT_PW);
    // The sandwich treats importance weights as analytic ones.
    if (robust && rec->has_weight && rec->weight_kind == WEIGHT_IW) rec->weight_kind = WEIGHT_AW;

    int n_group = 0;
    if (ivg.present)
        if (int rc = ivregress_group_count(ivg, &n_group)) return rc;
    if (ivg.present && rec->nvars - 1 - n_group < 1) return error(198);
    EstSample s;
    // Under absorb() the sample's groups are the absorbed categories (the
    // clusters can only be the same variable).
    const int group_var = fo.absorb_var > 0 ? fo.absorb_var : clustered ? clvar : 0;
    if (int rc = est_sample_build(rec, 1, cons, group_var, &s)) return rc;
    bool hascons_false = false;
    if (fo.hascons && !ivg.present && s.k > 1) {
        bool spanned = false;
        if (int rc = hascons_check(&s, &spanned)) return rc;
        hascons_false = !spanned;
    }
    // The total sum of squares is about the mean with a constant, one the
    // regressors span, or under tsscons.
    const bool centred = s.has_cons || fo.tsscons || (fo.hascons && !hascons_false);
    Fit f;
    IvFit ivf;
    const bool absorb = fo.absorb_var > 0;
    if (ivg.present) {
        if (int rc = ivregress_fit(&s, n_group, &ivf)) return rc;
        f.b = ivf.b, f.G = ivf.G, f.V = ivf.V;
        f.rss = ivf.rss, f.tss = ivf.tss, f.mss = ivf.mss, f.mse = ivf.mse;
        f.df_r = ivf.df_r, f.df_m = ivf.df_m, f.r2 = ivf.r2, f.r2_a = ivf.r2_a, f.F = ivf.F;
        f.rank = ivf.rank;
    } else {
        if (int rc = ols(s, &f, absorb, centred)) return rc;
        statistics(s, fo, robust, centred, &f);
    }
    std::vector<double> u, v_model;
    if (robust || !score_name.empty()) {
        const bool undefined = robust_scores(s, f, robust ? hc : Hc::none, absorb, &u);
        if (robust) {
            v_model = f.V;
            RobustSpec spec;
            spec.factor_zero = undefined;
            spec.factor_one = hc != Hc::none;
            spec.n_params = f.rank;
            spec.cluster_dof_adj = true;
            if (absorb) {
                spec.n_groups = f.n_groups;
                spec.groups_nested = fo.fe;
            }
            if (ivg.present) robust_variance(ivf.projected, u, f.G, &spec, &f.V);
            else if (absorb) robust_variance(within_design(s, f, clustered), u, f.G, &spec, &f.V);
            else robust_variance(s, u, f.G, &spec, &f.V);
            f.df_r = spec.df_r;
            if (f.df_m == 0) {
                f.F = 0;
            } else {
                double W = 0;
                int rank = 0;
                wald_test_model(f.b.data(), f.V.data(), s.k, s.has_cons, &W, &rank);
                f.df_m = rank;
                f.F = rank > 0 && W < system_missing ? W / rank : system_missing;
            }
        }
    }
    char clname[NAME_TEXT_SIZE] = {};
    if (clustered) std::snprintf(clname, sizeof clname, "%s", tsop_var_name(nullptr, clvar));
    char abname[NAME_TEXT_SIZE] = {};
    if (absorb) std::snprintf(abname, sizeof abname, "%s", tsop_var_name(nullptr, fo.absorb_var));
    PostInfo pi;
    pi.robust = robust;
    pi.iv = ivg.present;
    pi.clname = clname;
    pi.hc = hc;
    pi.absvar = absorb ? abname : nullptr;
    pi.depname = depname[0] ? depname : nullptr;
    pi.v_model = v_model.empty() ? nullptr : &v_model;
    if (int rc = post(s, f, rec, pi)) return rc;
    if (!score_name.empty())
        if (int rc = score_var_store(score_name, s, u, true)) return rc;
    if (hascons_false) {
        out_class = OUT_TEXT;
        out_text("(note: hascons false)");
        out_newline();
    }
    return regress_display(header, table, beta, eform, plus, &disp);
}
