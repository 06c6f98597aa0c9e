#include "engine/stats/ordered_models.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/expr/num_normal.h"
#include "engine/interp/break_poll.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/options.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/tokenizer.h"
#include "engine/interp/var_lookup.h"
#include "engine/matrix/coef_table.h"
#include "engine/matrix/estimation_header.h"
#include "engine/matrix/matrix_store.h"
#include "engine/matrix/matrix_stripes.h"
#include "engine/matrix/stored_results.h"
#include "engine/output/int_text.h"
#include "engine/stats/est_sample.h"
#include "engine/stats/ml_maximize.h"
#include "engine/stats/ml_post.h"
#include "engine/stats/perfect_prediction.h"
#include "engine/stats/robust_variance.h"
#include "engine/stats/wald_test.h"
#include "engine/syntax/parse_record.h"
#include "engine/syntax/tsop.h"
#include "engine/system/numeric_limits.h"
#include "engine/system/settings.h"

namespace {

constexpr double DETERMINED_PROB = 0.999999;
// Starting cutpoint of a logit category whose cumulative share rounds to 1.
constexpr double LOGIT_START_CAP = 99;
constexpr int NAME_TEXT_SIZE = 130;
constexpr int CAT_LABEL_WIDTH = 12;

struct Ordered {
    const EstSample *s = nullptr;
    bool logit = true;
    std::vector<double> cats;    // ascending
    std::vector<int> cat_of;     // category index of each sample row
    int nx = 0;
    int n_cd = 0;
};

double dist_F(bool logit, double z) { return logit ? 1 / (1 + std::exp(-z)) : normal_cdf(z); }
double dist_f(bool logit, double z) {
    if (!logit) return normal_density(z);
    const double F = dist_F(true, z);
    return F * (1 - F);
}
double dist_df(bool logit, double z) {
    if (!logit) return -z * normal_density(z);
    const double F = dist_F(true, z);
    return F * (1 - F) * (1 - 2 * F);
}

// ln P of one row and, with q and Q, the gradient and Hessian of ln P with
// respect to (xb, lower cutpoint, upper cutpoint). False when P is 0.
bool row_terms(const Ordered &m, int cat, double xb, const double *cut, double *lnP, double *P_out, double *q,
               double *Q) {
    const int k = static_cast<int>(m.cats.size());
    const bool has_lo = cat > 0, has_hi = cat < k - 1;
    const double lo = has_lo ? cut[cat - 1] - xb : 0, hi = has_hi ? cut[cat] - xb : 0;
    double P;
    // Taken in the tail away from the centre so that small probabilities keep
    // their digits.
    if (has_lo && lo > 0) P = dist_F(m.logit, -lo) - (has_hi ? dist_F(m.logit, -hi) : 0);
    else P = (has_hi ? dist_F(m.logit, hi) : 1) - (has_lo ? dist_F(m.logit, lo) : 0);
    *P_out = P;
    if (!(P > 0)) return false;
    *lnP = std::log(P);
    if (!q) return true;
    const double fh = has_hi ? dist_f(m.logit, hi) : 0, fl = has_lo ? dist_f(m.logit, lo) : 0;
    const double dh = has_hi ? dist_df(m.logit, hi) : 0, dl = has_lo ? dist_df(m.logit, lo) : 0;
    const double dP[3] = {-(fh - fl), -fl, fh};
    const double d2P[3][3] = {{dh - dl, dl, -dh}, {dl, -dl, 0}, {-dh, 0, dh}};
    for (int a = 0; a < 3; ++a) {
        q[a] = dP[a] / P;
        for (int c = 0; c < 3; ++c) Q[a * 3 + c] = d2P[a][c] / P - dP[a] * dP[c] / (P * P);
    }
    return true;
}

double row_xb(const Ordered &m, const double *b, size_t i) {
    const EstSample &s = *m.s;
    const size_t nx = static_cast<size_t>(m.nx);
    double xb = s.offset.empty() ? 0.0 : s.offset[i];
    for (size_t j = 0; j < nx; ++j) xb += s.x[i * nx + j] * b[j];
    return xb;
}

// The parameter index of slot a of (xb, lower, upper) for a category, -1
// when the slot does not exist; xb maps to the regressors.
int cut_index(const Ordered &m, int cat, int a) {
    const int k = static_cast<int>(m.cats.size());
    if (a == 1) return cat > 0 ? m.nx + cat - 1 : -1;
    return cat < k - 1 ? m.nx + cat : -1;
}

int ordered_eval(MaximizeOpts *o, const double *b, double *f, double *g, double *H, int mode) {
    Ordered *m = static_cast<Ordered *>(o->model);
    const EstSample &s = *m->s;
    const size_t K = static_cast<size_t>(o->k), nx = static_cast<size_t>(m->nx);
    const double *cut = b + nx;
    if (mode) {
        std::fill(g, g + K, 0.0);
        std::fill(H, H + K * K, 0.0);
    }
    m->n_cd = 0;
    for (size_t j = 1; j + nx < K; ++j)
        if (cut[j - 1] >= cut[j]) {
            *f = system_missing;
            return 0;
        }
    double ll = 0;
    int counter = 0;
    for (size_t i = 0; i < s.obs.size(); ++i) {
        if (break_poll(&counter) && out_break) return out_break;
        const int cat = m->cat_of[i];
        const double w = s.w.empty() ? 1.0 : s.w[i];
        double lnP, P, q[3], Q[9];
        if (!row_terms(*m, cat, row_xb(*m, b, i), cut, &lnP, &P, mode ? q : nullptr, Q)) {
            *f = system_missing;
            return 0;
        }
        if (P > DETERMINED_PROB) ++m->n_cd;
        ll += w * lnP;
        if (!mode) continue;
        const double *xi = s.x.data() + i * nx;
        // Chain rule from (xb, lower, upper) to the parameters.
        auto grad_of = [&](int a, size_t p) { return a == 0 ? xi[p] : 1.0; };
        for (int a = 0; a < 3; ++a) {
            if (a == 0) {
                for (size_t j = 0; j < nx; ++j) g[j] -= w * q[0] * xi[j];
            } else if (int p = cut_index(*m, cat, a); p >= 0) {
                g[p] -= w * q[a];
            }
            for (int c = 0; c < 3; ++c) {
                const double v = w * Q[a * 3 + c];
                if (v == 0) continue;
                const size_t na = a == 0 ? nx : 1, nc = c == 0 ? nx : 1;
                const int pa = a == 0 ? 0 : cut_index(*m, cat, a), pc = c == 0 ? 0 : cut_index(*m, cat, c);
                if (pa < 0 || pc < 0) continue;
                for (size_t r = 0; r < na; ++r)
                    for (size_t t = 0; t < nc; ++t)
                        H[(static_cast<size_t>(pa) + r) * K + static_cast<size_t>(pc) + t] -=
                            v * grad_of(a, r) * grad_of(c, t);
            }
        }
    }
    *f = std::isfinite(ll) ? -ll : system_missing;
    return 0;
}

// Per-row score vectors (K each, weighted) of the log likelihood.
void ordered_scores(const Ordered &m, const double *b, size_t K, std::vector<double> *u) {
    const EstSample &s = *m.s;
    const size_t nx = static_cast<size_t>(m.nx);
    u->assign(s.obs.size() * K, 0.0);
    for (size_t i = 0; i < s.obs.size(); ++i) {
        const int cat = m.cat_of[i];
        double lnP, P, q[3], Q[9];
        if (!row_terms(m, cat, row_xb(m, b, i), b + nx, &lnP, &P, q, Q)) continue;
        const double w = s.w.empty() ? 1.0 : s.w[i];
        double *ui = &(*u)[i * K];
        for (size_t j = 0; j < nx; ++j) ui[j] = w * q[0] * s.x[i * nx + j];
        for (int a = 1; a < 3; ++a)
            if (int p = cut_index(m, cat, a); p >= 0) ui[p] = w * q[a];
    }
}


void determined_note(double n) {
    if (!(n > 0) || n >= system_missing) return;
    char a[40];
    int_text_commas(a, 0, static_cast<int>(n));
    out_tagl("{p 0 6}\n");
    out_class = OUT_TEXT;
    out_text("Note: ");
    out_class = OUT_RESULT;
    out_text(a);
    out_class = OUT_TEXT;
    out_text(n == 1 ? " observation" : " observations");
    out_tagl(" completely determined.\nStandard errors questionable.\n{p_end}\n");
}

// The category table: each category's observed share and the interval of
// xb+u that it stands for.
void cat_table(const char *dep) {
    MatrixView cv, pv;
    const int saved = matrix_namespace;
    matrix_namespace = MATNS_ESTIMATION;
    const bool have = matrix_find("ocats", &cv) && matrix_find("oprops", &pv);
    matrix_namespace = saved;
    if (!have) return;
    const int k = cv.cols;
    std::vector<double> cats(static_cast<size_t>(k)), props(static_cast<size_t>(k));
    matrix_view_to_dense(&cv, cats.data());
    matrix_view_to_dense(&pv, props.data());
    char line[NAME_TEXT_SIZE + 80];
    out_class = OUT_TEXT;
    out_newline();
    std::snprintf(line, sizeof line, "%12s {c |}      Probability            Observed\n",
                  abbrev_varname(dep, CAT_LABEL_WIDTH));
    out_tagl(line);
    out_tagl("{hline 13}{c +}{hline 37}\n");
    for (int i = 0; i < k; ++i) {
        std::string lab;
        if (k == 1) {
            lab = std::string(13, ' ') + "1";
        } else {
            lab = "Pr(";
            lab += i > 0 ? "_cut" + std::to_string(i) + "<" : std::string(6, ' ');
            lab += "xb+u";
            if (i < k - 1) lab += "<_cut" + std::to_string(i + 1);
            lab += ")";
        }
        out_class = OUT_RESULT;
        std::snprintf(line, sizeof line, "%12.0g", cats[static_cast<size_t>(i)]);
        out_text(line);
        out_class = OUT_TEXT;
        const int pad = std::max(0, 27 - static_cast<int>(lab.size()));
        std::snprintf(line, sizeof line, " {c |}   %s%*s%7.4f\n", lab.c_str(), pad, "", props[static_cast<size_t>(i)]);
        out_tagl(line);
    }
}

int display(bool logit, bool odds, bool coef, bool table, const CoefTableOpts *disp) {
    if (est_kind != (logit ? EST_KIND_OLOGIT : EST_KIND_OPROBIT)) return error(301);
    char dep[NAME_TEXT_SIZE] = {};
    eresult_get_macro("depvar", dep, sizeof dep);
    if (coef) {
        esthdr_show_posted(logit ? "Ordered logit estimates" : "Ordered probit estimates");
        vce_cluster_note();
        if (int rc = coeftab_show(odds, true, odds ? "Odds Ratio" : "Coef.", nullptr, disp)) return rc;
        determined_note(eresult_get_scalar("N_cd"));
    }
    if (table) cat_table(dep);
    return 0;
}

}  // namespace

int ologit_cmd(int mode) {
    const bool logit = mode == 1;
    rresult_reset();
    ParseRecord *rec = &cmd_parse;
    if (int rc = est_parse_byable(rec, WEIGHT_FW | WEIGHT_AW | WEIGHT_PW | WEIGHT_IW, false)) return rc;
    const bool coef = opt_switch(&cmd_tok, rec, "coef", 3, 1) == 1;
    const bool table = opt_switch(&cmd_tok, rec, "table", 1, 0) == 1;
    const bool odds = logit && opt_switch(&cmd_tok, rec, "or", 2, 0) == 1;
    if (int rc = opt_level(&cmd_tok, rec, 1)) return rc;
    CoefTableOpts disp;
    if (int rc = coeftab_parse_display(rec, &disp)) return rc;
    if (!rec->has_varlist) {
        if (int rc = opt_check_leftover(&cmd_tok, rec)) return rc;
        return display(logit, odds, coef, table, &disp);
    }
    int32_t clvar = 0;
    bool robust = false;
    if (int rc = robust_options_read(&cmd_tok, rec, 1, &robust, &clvar)) return rc;
    const bool clustered = clvar > 0;
    MaximizeOpts o;
    if (int rc = maximize_opts_parse(&cmd_tok, rec, &o, 3)) return rc;
    if (int rc = opt_check_leftover(&cmd_tok, rec)) return rc;
    if (robust && rec->has_weight && rec->weight_kind == WEIGHT_IW) return error(6106);

    EstSample s;
    if (int rc = est_sample_build(rec, 1, false, clustered ? clvar : 0, &s, o.offset_var)) return by_ignore_noobs_rc(rc);
    // The collinearity notes stand apart from the iteration log.
    est_sample_collinear(&s, true);
    if (o.log) out_newline();
    Ordered m;
    m.s = &s;
    m.logit = logit;
    m.nx = s.k;
    std::vector<double> share;
    double total = 0;
    for (size_t i = 0; i < s.y.size(); ++i) {
        const double w = s.w.empty() ? 1.0 : s.w[i];
        auto it = std::lower_bound(m.cats.begin(), m.cats.end(), s.y[i]);
        const auto at = it - m.cats.begin();
        if (it == m.cats.end() || *it != s.y[i]) {
            if (static_cast<int>(m.cats.size()) == ORDERED_MAX_CATS) return error(149);
            m.cats.insert(it, s.y[i]);
            share.insert(share.begin() + at, 0.0);
        }
        share[static_cast<size_t>(at)] += w;
        total += w;
    }
    for (double &p : share) p /= total;
    const int k = static_cast<int>(m.cats.size());
    if (k < 2) return by_ignore_noobs_rc(outcome_does_not_vary());
    m.cat_of.resize(s.y.size());
    for (size_t i = 0; i < s.y.size(); ++i)
        m.cat_of[i] = static_cast<int>(std::lower_bound(m.cats.begin(), m.cats.end(), s.y[i]) - m.cats.begin());
    const size_t K = static_cast<size_t>(m.nx + k - 1);
    crit_name_pseudo(&o, robust);
    o.k = static_cast<int>(K);
    o.model = &m;
    std::vector<double> b(K, 0.0), g(K, 0.0), H(K * K, 0.0);
    double cum = 0;
    for (int j = 0; j + 1 < k; ++j) {
        cum += share[static_cast<size_t>(j)];
        double c;
        if (logit) c = cum < 1 ? std::log(cum / (1 - cum)) : LOGIT_START_CAP;
        else c = inv_normal_cdf(cum);
        b[static_cast<size_t>(m.nx + j)] = c;
    }
    double f0 = system_missing;
    if (int rc = ordered_eval(&o, b.data(), &f0, g.data(), H.data(), 0)) return rc;
    // With an offset the starting point is no constant-only model.
    o.ll_0 = f0 < system_missing && o.offset_var == 0 ? -f0 : system_missing;
    if (int rc = maximize_loglik(&o, ordered_eval, b.data(), g.data(), H.data())) {
        est_clear_all();
        return rc == 430 ? error(430) : rc;
    }
    {
        double f = 0;
        ordered_eval(&o, b.data(), &f, g.data(), nullptr, 0);
    }
    if (o.state == ML_STATE_NOT_CONCAVE)
        for (size_t j = 0; j < K; ++j) H[j * K + j] = 0;
    std::vector<double> V = H;
    if (robust) {
        std::vector<double> u;
        ordered_scores(m, b.data(), K, &u);
        robust_variance_scores(s, u, K, H, 0, &V);
    }

    EstSample post = s;
    post.k = static_cast<int>(K);
    for (int j = 1; j < k; ++j) post.names.push_back("_cut" + std::to_string(j));
    if (int rc = est_post(post, b, V, logit ? "ologit" : "oprobit", logit ? EST_KIND_OLOGIT : EST_KIND_OPROBIT,
                          rec))
        return rc;
    // Likelihood-ratio test of the regressors, or Wald (cutpoints left out)
    // when the likelihood is not a plain one.
    const bool lr = !robust && o.offset_var == 0;
    double chi2 = system_missing, df_m = m.nx;
    if (lr) {
        if (o.maximum < system_missing && o.ll_0 < system_missing) chi2 = 2 * (o.maximum - o.ll_0);
    } else if (m.nx > 0) {
        std::vector<double> bx(b.begin(), b.begin() + m.nx), Vx(static_cast<size_t>(m.nx * m.nx));
        for (int a = 0; a < m.nx; ++a)
            for (int c = 0; c < m.nx; ++c)
                Vx[static_cast<size_t>(a * m.nx + c)] = V[static_cast<size_t>(a) * K + static_cast<size_t>(c)];
        int rank = 0;
        wald_test_model(bx.data(), Vx.data(), m.nx, false, &chi2, &rank);
        df_m = rank;
    }
    struct {
        const char *name;
        double v;
    } const scalars[] = {{"ll", o.maximum},
                         {"ll_0", o.ll_0},
                         {"df_m", df_m},
                         {"chi2", chi2},
                         {"r2_p", o.ll_0 < system_missing && o.ll_0 != 0 ? 1 - o.maximum / o.ll_0 : system_missing},
                         {"k_cat", static_cast<double>(k)},
                         {"N_cd", static_cast<double>(m.n_cd)}};
    for (const auto &t : scalars) {
        if (t.v >= system_missing && (std::string(t.name) == "ll_0" || std::string(t.name) == "r2_p")) continue;
        if (int rc = est_put_scalar(t.name, t.v)) return rc;
    }
    if (int rc = ml_post_fit(o, static_cast<double>(K))) return rc;
    if (robust)
        if (int rc = robust_post_var(s, clustered ? clvar : 0, "Robust")) return rc;
    if (o.offset_var > 0)
        if (int rc = est_put_macro("offset", tsop_var_name(nullptr, o.offset_var))) return rc;
    const char *macros[][2] = {{"chi2type", lr ? "LR" : "Wald"},
                               {"crittype", o.criterion},
                               {"title", logit ? "Ordered logistic regression" : "Ordered probit regression"},
                               {"predict", logit ? "ologit_p" : "oprobi_p"},
                               {"properties", "b V"}};
    for (const auto &mc : macros)
        if (int rc = est_put_macro(mc[0], mc[1])) return rc;
    if (int rc = ml_post_row("ocats", m.cats, MATNS_ESTIMATION)) return rc;
    if (int rc = ml_post_row("oprops", share, MATNS_ESTIMATION)) return rc;
    if (int rc = ml_post_row("cat", m.cats, MATNS_E)) return rc;
    if (int rc = display(logit, odds, coef, table, &disp)) return rc;
    return ml_fit_rc(o);
}
