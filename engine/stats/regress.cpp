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

struct Fit {
    std::vector<double> b, G, V;   // G: the unscaled (X'WX)^-1
    double W = 0;                  // sum of weights
    std::vector<double> beta;      // standardized coefficients
    double rss = 0, tss = 0, mss = 0, mse = 0;
    double df_r = 0, df_m = 0, r2 = 0, r2_a = 0, F = 0;
    int rank = 0;
};

double wt(const EstSample &s, size_t i) { return s.w.empty() ? 1.0 : s.w[i]; }

double residual(const EstSample &s, const std::vector<double> &b, size_t i) {
    const size_t k = static_cast<size_t>(s.k);
    const double *xi = &s.x[i * k];
    double xb = 0;
    for (size_t j = 0; j < k; ++j) xb += xi[j] * b[j];
    return s.y[i] - xb;
}

// Least squares on the centred cross products; the constant's row and
// column of G follow from the means.
int ols(EstSample &s, Fit *f) {
    const size_t k = static_cast<size_t>(s.k);
    const size_t n = s.obs.size();
    const size_t p = s.has_cons ? k - 1 : k;
    std::vector<CompSum> mx(p);
    CompSum my, sw;
    for (size_t i = 0; i < n; ++i) {
        const double w = wt(s, i);
        sw.add(w);
        my.add(w * s.y[i]);
        for (size_t j = 0; j < p; ++j) mx[j].add(w * s.x[i * k + j]);
    }
    f->W = sw.value();
    std::vector<double> m(p, 0.0);
    double ybar = 0;
    if (s.has_cons) {
        ybar = my.value() / f->W;
        for (size_t j = 0; j < p; ++j) m[j] = mx[j].value() / f->W;
    }
    std::vector<double> A(p * p, 0.0), xy(p, 0.0);
    std::vector<double> d(p);
    for (size_t i = 0; i < n; ++i) {
        const double w = wt(s, i);
        const double *xi = &s.x[i * k];
        for (size_t j = 0; j < p; ++j) d[j] = xi[j] - m[j];
        const double yc = s.y[i] - ybar;
        for (size_t a = 0; a < p; ++a) {
            const double wa = w * d[a];
            xy[a] += wa * yc;
            for (size_t c = a; c < p; ++c) A[a * p + c] += wa * d[c];
        }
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
    CompSum rss, tss;
    for (size_t i = 0; i < n; ++i) {
        const double w = wt(s, i);
        const double e = residual(s, f->b, i);
        rss.add(w * e * e);
        const double yc = s.y[i] - ybar;
        tss.add(w * yc * yc);
    }
    f->rss = rss.value();
    f->tss = tss.value();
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

void statistics(const EstSample &s, Fit *f) {
    const double N = s.n_eff;
    const int c = s.has_cons ? 1 : 0;
    f->df_r = N - f->rank;
    f->df_m = f->rank - c;
    if (f->df_m == 0) {
        f->mss = 0;
        f->rss = f->tss;
    } else {
        f->mss = f->tss - f->rss;
        if (f->mss < 0) {
            f->mss = 0;
            f->rss = f->tss;
        }
    }
    // No residual degrees of freedom leave the variance unknown, not zero.
    f->mse = f->df_r > 0 ? f->rss / f->df_r : system_missing;
    f->r2 = f->tss > 0 ? 1 - f->rss / f->tss : system_missing;
    if (f->r2 < 0) f->r2 = system_missing;
    if (f->df_m == 0) f->F = 0;
    else f->F = f->mse > 0 && f->mse < system_missing ? f->mss / f->df_m / f->mse : system_missing;
    f->r2_a = f->r2 < system_missing && f->df_r > 0 ? 1 - (1 - f->r2) * (N - c) / f->df_r : system_missing;
    const size_t kk = f->G.size();
    f->V.resize(kk);
    for (size_t i = 0; i < kk; ++i) f->V[i] = f->mse < system_missing ? f->mse * f->G[i] : system_missing;
}

// Scores of the sandwich: residuals (HC2, HC3: scaled by the leverage)
// times the weight. Returns whether some leverage was exactly 1.
bool robust_scores(const EstSample &s, const Fit &f, Hc hc, std::vector<double> *u) {
    const size_t k = static_cast<size_t>(s.k);
    const size_t n = s.obs.size();
    bool undefined = false;
    u->resize(n);
    for (size_t i = 0; i < n; ++i) {
        double e = residual(s, f.b, i);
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

int post(const EstSample &s, const Fit &f, ParseRecord *rec, bool robust, const char *clname, Hc hc, bool iv) {
    const int kind = iv ? EST_KIND_IVREGRESS : robust ? EST_KIND_REGRESS_ROBUST : EST_KIND_REGRESS;
    if (int rc = est_post(s, f.b, f.V, "regress", kind, rec)) return rc;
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
    // Two-stage fits have no likelihood.
    if (!iv) {
        if (f.rss > 0 && f.rss < system_missing)
            if (int rc = est_put_scalar("ll", -0.5 * N * (LN_2PI + std::log(f.rss / N) + 1))) return rc;
        if (s.has_cons && f.tss > 0)
            if (int rc = est_put_scalar("ll_0", -0.5 * N * (LN_2PI + std::log(f.tss / N) + 1))) return rc;
    }
    if (robust) {
        const char *vt = hc == Hc::hc2 ? "Robust HC2" : hc == Hc::hc3 ? "Robust HC3" : "Robust";
        if (int rc = robust_post(s, clname, vt)) return rc;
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

int regress_display(bool header, bool table, bool beta, const CoefTableOpts *display) {
    if (est_kind != EST_KIND_REGRESS && est_kind != EST_KIND_REGRESS_ROBUST && est_kind != EST_KIND_IVREGRESS)
        return error(301);
    char title[TITLE_SIZE] = {};
    eresult_get_macro("title", title, sizeof title);
    const bool iv = est_kind == EST_KIND_IVREGRESS;
    char vcetype[TITLE_SIZE] = {};
    eresult_get_macro("vcetype", vcetype, sizeof vcetype);
    if (header) {
        const int rc = vcetype[0] ? regress_short_header(title) : regress_anova_table(iv ? title : "");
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
    const int rc = ok ? coeftab_show(false, true, "Coef.", beta ? betas.data() : nullptr, display) : error(301);
    matrix_namespace = saved;
    return rc;
}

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
    CoefTableOpts disp;
    if (int rc = coeftab_parse_display(rec, &disp)) return rc;
    if (!rec->has_varlist) {
        if (int rc = opt_check_leftover(&cmd_tok, rec)) return rc;
        return regress_display(header, table, beta, &disp);
    }
    const bool cons = opt_switch(&cmd_tok, rec, "constant", 1, 1) == 1;
    bool robust = opt_switch(&cmd_tok, rec, "robust", 1, 0) == 1;
    int32_t clvar = 0;
    const bool had_cluster = opt_varlist(&cmd_tok, rec, "cluster", 2, &clvar, 1) == 1;
    Hc hc = Hc::none;
    if (!had_cluster && !ivg.present) {
        if (opt_switch(&cmd_tok, rec, "hc2", 3, 0) == 1) hc = Hc::hc2;
        else if (opt_switch(&cmd_tok, rec, "hc3", 3, 0) == 1) hc = Hc::hc3;
    }
    int vce_hc = 0;
    if (int rc = robust_vce_option(&cmd_tok, rec, !ivg.present, &robust, &clvar, &vce_hc)) return rc;
    if (vce_hc) hc = vce_hc == 2 ? Hc::hc2 : Hc::hc3;
    const bool clustered = had_cluster || clvar > 0;
    if (int rc = opt_check_leftover(&cmd_tok, rec)) return rc;
    if (clustered && beta) return error_in_context("options vce(cluster clustvar) and beta", 184, false);
    if (beta && ivg.present) return error(198);
    // Sampling weights have no model-based variance.
    robust = robust || clustered || hc != Hc::none || (rec->has_weight && rec->weight_kind == WEIGHT_PW);
    if (rec->nvars < 2 && !cons) return error(102);
    // The sandwich treats importance weights as analytic ones.
    if (robust && rec->has_weight && rec->weight_kind == WEIGHT_IW) rec->weight_kind = WEIGHT_AW;

    int n_group = 0;
    if (ivg.present)
        if (int rc = ivregress_group_count(ivg, &n_group)) return rc;
    if (ivg.present && rec->nvars - 1 - n_group < 1) return error(198);
    EstSample s;
    if (int rc = est_sample_build(rec, 1, cons, clustered ? clvar : 0, &s)) return rc;
    Fit f;
    IvFit ivf;
    if (ivg.present) {
        if (int rc = ivregress_fit(&s, n_group, &ivf)) return rc;
        f.b = ivf.b, f.G = ivf.G, f.V = ivf.V;
        f.rss = ivf.rss, f.tss = ivf.tss, f.mss = ivf.mss, f.mse = ivf.mse;
        f.df_r = ivf.df_r, f.df_m = ivf.df_m, f.r2 = ivf.r2, f.r2_a = ivf.r2_a, f.F = ivf.F;
        f.rank = ivf.rank;
    } else {
        if (int rc = ols(s, &f)) return rc;
        statistics(s, &f);
    }
    if (robust) {
        std::vector<double> u;
        RobustSpec spec;
        spec.factor_zero = robust_scores(s, f, hc, &u);
        spec.factor_one = hc != Hc::none;
        spec.n_params = f.rank;
        spec.cluster_dof_adj = true;
        robust_variance(ivg.present ? ivf.projected : s, u, f.G, &spec, &f.V);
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
    char clname[NAME_TEXT_SIZE] = {};
    if (clustered) std::snprintf(clname, sizeof clname, "%s", tsop_var_name(nullptr, clvar));
    if (int rc = post(s, f, rec, robust, clname, hc, ivg.present)) return rc;
    return regress_display(header, table, beta, &disp);
}
