#include "engine/stats/mlogit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/data/constraint_cmd.h"
#include "engine/data/pool.h"
#include "engine/interp/break_poll.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/options.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/tokenizer.h"
#include "engine/interp/var_lookup.h"
#include "engine/matrix/coef_table.h"
#include "engine/matrix/constraint_build.h"
#include "engine/matrix/estimation_header.h"
#include "engine/matrix/matrix_store.h"
#include "engine/matrix/matrix_stripes.h"
#include "engine/matrix/outcome_labels.h"
#include "engine/matrix/stored_results.h"
#include "engine/expr/math_kernels.h"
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

constexpr int NAME_TEXT_SIZE = 130;
// basecategory() and the e(basecat) family belong to releases before 10.
constexpr int VERSION_BASEOUTCOME = 1000;
constexpr int CONSTRAINTS_TEXT_SIZE = 101;
constexpr int CONSTRAINTS_MAX_WORDS = 20;
// A constraint coefficient smaller than this cannot be its pivot.
constexpr double PIVOT_MIN = 0.0001;
constexpr char CNS[] = "Cns";

// The linear map b = b0 + T a from the free coefficients a to the full
// vector under constraints R b = r.
struct Reparam {
    int K = 0, free = 0;
    std::vector<double> b0;    // K
    std::vector<double> T;     // K x free
    std::vector<int> free_at;  // position of each free coefficient in b
};

struct Mlogit {
    const EstSample *s = nullptr;
    std::vector<double> out;    // outcome values, ascending
    std::vector<double> freq;
    std::vector<int> y_of;      // outcome index of each row
    int base = 0;
    int l = 0;                  // coefficients per equation
    const Reparam *rp = nullptr;
    std::vector<double> full_b, full_g, full_H;  // under constraints
};

int n_eq(const Mlogit &m) { return static_cast<int>(m.out.size()) - 1; }
// Outcome index of equation e.
int eq_outcome(const Mlogit &m, int e) { return e < m.base ? e : e + 1; }
// Equation of outcome j, -1 for the base.
int outcome_eq(const Mlogit &m, int j) { return j == m.base ? -1 : j < m.base ? j : j - 1; }

// Exponentials of the equations' predictors for row i into ex; false when
// one overflows.
bool row_exps(const Mlogit &m, const double *b, size_t i, double *ex) {
    const EstSample &s = *m.s;
    const size_t l = static_cast<size_t>(m.l), kx = static_cast<size_t>(s.k);
    const double *xi = s.x.data() + i * kx;
    for (int e = 0; e < n_eq(m); ++e) {
        const double *be = b + static_cast<size_t>(e) * l;
        double xb = 0;
        for (size_t k = 0; k < l; ++k) xb += be[k] * xi[k];
        ex[e] = safe_exp(xb);
        if (ex[e] >= system_missing) return false;
    }
    return true;
}

// Minus the log likelihood, its gradient and Hessian over the full vector
// (leading dimension K).
int full_eval(Mlogit *m, const double *b, double *f, double *g, double *H, int mode) {
    const EstSample &s = *m->s;
    const int E = n_eq(*m);
    const size_t l = static_cast<size_t>(m->l), kx = static_cast<size_t>(s.k);
    const size_t K = static_cast<size_t>(E) * l;
    if (mode) {
        std::fill(g, g + K, 0.0);
        std::fill(H, H + K * K, 0.0);
    }
    std::vector<double> ex(static_cast<size_t>(E)), p(static_cast<size_t>(E));
    double ll = 0, llc = 0;
    int counter = 0;
    for (size_t i = 0; i < s.obs.size(); ++i) {
        if (break_poll(&counter) && out_break) return out_break;
        if (!row_exps(*m, b, i, ex.data())) {
            *f = system_missing;
            return 0;
        }
        double S = 1;
        for (double v : ex) S += v;
        const int ye = outcome_eq(*m, m->y_of[i]);
        const double py = ye < 0 ? 1 / S : ex[static_cast<size_t>(ye)] / S;
        const double w = s.w.empty() ? 1.0 : s.w[i];
        // Compensated: the log likelihood decides convergence.
        const double add = w * safe_ln(py) - llc;
        const double nl = ll + add;
        llc = (nl - ll) - add;
        ll = nl;
        if (!mode) continue;
        for (int e = 0; e < E; ++e) p[static_cast<size_t>(e)] = ex[static_cast<size_t>(e)] / S;
        const double *xi = s.x.data() + i * kx;
        for (int e = 0; e < E; ++e) {
            const double r = w * (p[static_cast<size_t>(e)] - (e == ye ? 1.0 : 0.0));
            double *ge = g + static_cast<size_t>(e) * l;
            for (size_t k = 0; k < l; ++k) ge[k] += r * xi[k];
            for (int h = e; h < E; ++h) {
                const double c = w * p[static_cast<size_t>(e)] * ((e == h ? 1.0 : 0.0) - p[static_cast<size_t>(h)]);
                if (c == 0) continue;
                for (size_t k = 0; k < l; ++k) {
                    double *row = H + (static_cast<size_t>(e) * l + k) * K + static_cast<size_t>(h) * l;
                    const double ck = c * xi[k];
                    for (size_t k2 = (h == e ? k : 0); k2 < l; ++k2) row[k2] += ck * xi[k2];
                }
            }
        }
    }
    if (mode)
        for (size_t a = 0; a < K; ++a)
            for (size_t c = 0; c < a; ++c) H[a * K + c] = H[c * K + a];
    *f = std::isfinite(ll) ? -ll : system_missing;
    return 0;
}

void to_full(const Reparam &rp, const double *a, double *b) {
    for (int j = 0; j < rp.K; ++j) {
        double v = rp.b0[static_cast<size_t>(j)];
        for (int c = 0; c < rp.free; ++c) v += rp.T[static_cast<size_t>(j * rp.free + c)] * a[c];
        b[j] = v;
    }
}

int mlogit_eval(MaximizeOpts *o, const double *b, double *f, double *g, double *H, int mode) {
    Mlogit *m = static_cast<Mlogit *>(o->model);
    if (m->rp == nullptr) return full_eval(m, b, f, g, H, mode);
    const Reparam &rp = *m->rp;
    const size_t K = static_cast<size_t>(rp.K), F = static_cast<size_t>(rp.free);
    to_full(rp, b, m->full_b.data());
    if (int rc = full_eval(m, m->full_b.data(), f, m->full_g.data(), m->full_H.data(), mode)) return rc;
    if (!mode || *f >= system_missing) return 0;
    // g_a = T'g, H_a = T'HT.
    std::vector<double> HT(K * F, 0.0);
    for (size_t a = 0; a < K; ++a)
        for (size_t c = 0; c < F; ++c) {
            double t = 0;
            for (size_t j = 0; j < K; ++j) t += m->full_H[a * K + j] * rp.T[j * F + c];
            HT[a * F + c] = t;
        }
    for (size_t c = 0; c < F; ++c) {
        double t = 0;
        for (size_t j = 0; j < K; ++j) t += rp.T[j * F + c] * m->full_g[j];
        g[c] = t;
        for (size_t d = 0; d < F; ++d) {
            double h = 0;
            for (size_t j = 0; j < K; ++j) h += rp.T[j * F + c] * HT[j * F + d];
            H[c * F + d] = h;
        }
    }
    return 0;
}

// The free directions of R b = r (rows of Rr: K coefficients, then r).
// Rows are orthonormalised in order (Gram-Schmidt); each takes as pivot the
// first coefficient not yet a pivot where it is not negligible, and the
// pivots are solved for in terms of the other coefficients. 0, 412.
int reparam_build(const std::vector<double> &Rr, int c, int K, Reparam *rp) {
    const size_t W = static_cast<size_t>(K) + 1;
    std::vector<double> R = Rr;
    for (int j = 0; j < c; ++j) {
        double *rj = &R[static_cast<size_t>(j) * W];
        for (int i = 0; i < j; ++i) {
            const double *ri = &R[static_cast<size_t>(i) * W];
            double d = 0;
            for (int k = 0; k < K; ++k) d += ri[k] * rj[k];
            for (size_t k = 0; k < W; ++k) rj[k] -= d * ri[k];
        }
        double nn = 0;
        for (int k = 0; k < K; ++k) nn += rj[k] * rj[k];
        if (!(nn > 1e-24)) return error(412);
        const double inv = 1 / std::sqrt(nn);
        for (size_t k = 0; k < W; ++k) rj[k] *= inv;
    }
    std::vector<int> pivot(static_cast<size_t>(c), -1);
    std::vector<uint8_t> is_pivot(static_cast<size_t>(K), 0);
    for (int j = 0; j < c; ++j) {
        for (int k = 0; k < K && pivot[static_cast<size_t>(j)] < 0; ++k)
            if (!is_pivot[static_cast<size_t>(k)] && std::fabs(R[static_cast<size_t>(j) * W + static_cast<size_t>(k)]) > PIVOT_MIN) {
                pivot[static_cast<size_t>(j)] = k;
                is_pivot[static_cast<size_t>(k)] = 1;
            }
        if (pivot[static_cast<size_t>(j)] < 0) return error(412);
    }
    rp->K = K;
    rp->free = K - c;
    rp->free_at.clear();
    for (int k = 0; k < K; ++k)
        if (!is_pivot[static_cast<size_t>(k)]) rp->free_at.push_back(k);
    // Solve P bp = r - F a by Gauss-Jordan on [P | F | r].
    const size_t F = static_cast<size_t>(rp->free), cols = static_cast<size_t>(c) + F + 1;
    std::vector<double> A(static_cast<size_t>(c) * cols);
    for (int j = 0; j < c; ++j) {
        const double *rj = &R[static_cast<size_t>(j) * W];
        double *aj = &A[static_cast<size_t>(j) * cols];
        for (int v = 0; v < c; ++v) aj[v] = rj[pivot[static_cast<size_t>(v)]];
        for (size_t f = 0; f < F; ++f) aj[static_cast<size_t>(c) + f] = rj[rp->free_at[f]];
        aj[cols - 1] = rj[K];
    }
    for (int col = 0; col < c; ++col) {
        int best = col;
        for (int r = col + 1; r < c; ++r)
            if (std::fabs(A[static_cast<size_t>(r) * cols + static_cast<size_t>(col)]) >
                std::fabs(A[static_cast<size_t>(best) * cols + static_cast<size_t>(col)]))
                best = r;
        if (!(std::fabs(A[static_cast<size_t>(best) * cols + static_cast<size_t>(col)]) > 1e-12)) return error(412);
        for (size_t k = 0; k < cols; ++k)
            std::swap(A[static_cast<size_t>(col) * cols + k], A[static_cast<size_t>(best) * cols + k]);
        const double piv = A[static_cast<size_t>(col) * cols + static_cast<size_t>(col)];
        for (size_t k = 0; k < cols; ++k) A[static_cast<size_t>(col) * cols + k] /= piv;
        for (int r = 0; r < c; ++r) {
            if (r == col) continue;
            const double fct = A[static_cast<size_t>(r) * cols + static_cast<size_t>(col)];
            if (fct == 0) continue;
            for (size_t k = 0; k < cols; ++k)
                A[static_cast<size_t>(r) * cols + k] -= fct * A[static_cast<size_t>(col) * cols + k];
        }
    }
    rp->b0.assign(static_cast<size_t>(K), 0.0);
    rp->T.assign(static_cast<size_t>(K) * F, 0.0);
    for (size_t f = 0; f < F; ++f) rp->T[static_cast<size_t>(rp->free_at[f]) * F + f] = 1;
    for (int v = 0; v < c; ++v) {
        const size_t p = static_cast<size_t>(pivot[static_cast<size_t>(v)]);
        const double *av = &A[static_cast<size_t>(v) * cols];
        rp->b0[p] = av[cols - 1];
        for (size_t f = 0; f < F; ++f) rp->T[p * F + f] = -av[static_cast<size_t>(c) + f];
    }
    return 0;
}

// Rows of the defined constraints named in text over the coefficient
// names, read back from "Cns": 0 or the builder's code.
int constraint_rows(const char *text, const std::vector<double> &b, const Stripe &names, std::vector<double> *Rr,
                    int *c) {
    if (void *p = pool_find(CNS, MATNS_ESTIMATION)) pool_free(p);
    if (matrix_put_dense("_b", b.data(), 1, static_cast<int>(b.size())) == nullptr ||
        stripe_put("colnames", STRIPE_COEF_KIND, names) != 0)
        return error(950);
    std::string t = text;
    size_t at = 0;
    int words = 0;
    while (at < t.size()) {
        const size_t a = t.find_first_not_of(" \t", at);
        if (a == std::string::npos) break;
        size_t e = t.find_first_of(" \t", a);
        if (e == std::string::npos) e = t.size();
        const std::string w = t.substr(a, e - a);
        at = e;
        if (++words > CONSTRAINTS_MAX_WORDS) return err_line("too many constraints", 198);
        // A range n1-n2 or a single number.
        int lo = 0, hi = 0;
        char dash = 0;
        const int got = std::sscanf(w.c_str(), "%d%c%d", &lo, &dash, &hi);
        if (got == 1) hi = lo;
        else if (got != 3 || dash != '-') return error(198);
        for (int n = lo; n <= hi; ++n) {
            const char *ct = constraint_text(n);
            if (ct == nullptr) {
                char line[80];
                std::snprintf(line, sizeof line, "constraint %d not defined", n);
                return err_line(line, 111);
            }
            if (int rc = cns_add_defined(ct)) return rc;
        }
    }
    MatrixView v;
    if (matrix_find(CNS, &v) == nullptr) {
        *c = 0;
        return 0;
    }
    *c = v.rows;
    Rr->resize(static_cast<size_t>(v.rows) * static_cast<size_t>(v.cols));
    matrix_view_to_dense(&v, Rr->data());
    return 0;
}

// Scores of each row for every coefficient, weighted.
void mlogit_scores(const Mlogit &m, const double *b, std::vector<double> *u) {
    const EstSample &s = *m.s;
    const int E = n_eq(m);
    const size_t l = static_cast<size_t>(m.l), kx = static_cast<size_t>(s.k), K = static_cast<size_t>(E) * l;
    u->assign(s.obs.size() * K, 0.0);
    std::vector<double> ex(static_cast<size_t>(E));
    for (size_t i = 0; i < s.obs.size(); ++i) {
        if (!row_exps(m, b, i, ex.data())) continue;
        double S = 1;
        for (double v : ex) S += v;
        const int ye = outcome_eq(m, m.y_of[i]);
        const double w = s.w.empty() ? 1.0 : s.w[i];
        const double *xi = s.x.data() + i * kx;
        for (int e = 0; e < E; ++e) {
            const double r = w * ((e == ye ? 1.0 : 0.0) - ex[static_cast<size_t>(e)] / S);
            for (size_t k = 0; k < l; ++k) (*u)[i * K + static_cast<size_t>(e) * l + k] = r * xi[k];
        }
    }
}


int display(bool rrr, const CoefTableOpts *disp) {
    if (est_kind != EST_KIND_MLOGIT) return error(301);
    char dep[NAME_TEXT_SIZE] = {};
    eresult_get_macro("depvar", dep, sizeof dep);
    esthdr_show_posted("Multinomial logistic regression");
    if (estim_matrix_exists('C'))
        if (int rc = cns_show(false)) return rc;
    vce_cluster_note();
    if (int rc = coeftab_show(rrr, true, rrr ? "RRR" : "Coef.", nullptr, disp)) return rc;
    MatrixView bv;
    if (matrix_find("_bv", &bv) == nullptr || bv.cols < 1) return 0;
    char base[BVEC_LABEL_SIZE];
    bvec_label(bv.cols - 1, base);
    std::string line = std::string("(") + dep + "==" + base + " is the base outcome)";
    out_class = OUT_TEXT;
    out_text(line.c_str());
    out_newline();
    return out_break ? 1 : 0;
}

}  // namespace

int mlogit_cmd(int) {
    rresult_reset();
    ParseRecord *rec = &cmd_parse;
    if (int rc = est_parse_byable(rec, WEIGHT_FW | WEIGHT_AW | WEIGHT_PW | WEIGHT_IW, false)) return rc;
    const bool table = opt_switch(&cmd_tok, rec, "table", 5, 1) == 1;
    const bool rrr = opt_switch(&cmd_tok, rec, "rrr", 2, 0) == 1;
    if (int rc = opt_level(&cmd_tok, rec, 1)) return rc;
    CoefTableOpts disp;
    if (int rc = coeftab_parse_display(rec, &disp)) return rc;
    if (!rec->has_varlist) {
        if (int rc = opt_check_leftover(&cmd_tok, rec)) return rc;
        if (est_kind != EST_KIND_MLOGIT) return error(301);
        return table ? display(rrr, &disp) : 0;
    }
    int32_t clvar = 0;
    bool robust = false;
    if (int rc = robust_options_read(&cmd_tok, rec, 2, &robust, &clvar)) return rc;
    const bool clustered = clvar > 0;
    double base_value = system_missing;
    if (version_in_force < VERSION_BASEOUTCOME) opt_numbers(&cmd_tok, rec, "basecategory", 1, &base_value, 1, true);
    opt_numbers(&cmd_tok, rec, "baseoutcome", 1, &base_value, 1, true);
    char cns_text[CONSTRAINTS_TEXT_SIZE] = {};
    opt_text(&cmd_tok, rec, "constraints", 1, cns_text, sizeof cns_text);
    const bool cons = opt_switch(&cmd_tok, rec, "constant", 1, 1) == 1;
    opt_switch(&cmd_tok, rec, "collinear", 3, 0);
    MaximizeOpts o;
    if (int rc = maximize_opts_parse(&cmd_tok, rec, &o, 0)) return rc;
    if (int rc = opt_check_leftover(&cmd_tok, rec)) return rc;
    if (robust && rec->has_weight && rec->weight_kind == WEIGHT_IW) return error(6106);
    weight_assume_note(rec, WEIGHT_FW);

    EstSample s;
    if (int rc = est_sample_build(rec, 1, cons, clustered ? clvar : 0, &s)) return by_ignore_noobs_rc(rc);
    // The collinearity notes stand apart from the iteration log.
    est_sample_collinear(&s, true);
    if (o.log) out_newline();
    Mlogit m;
    m.s = &s;
    for (size_t i = 0; i < s.y.size(); ++i) {
        const double w = s.w.empty() ? 1.0 : s.w[i];
        auto it = std::lower_bound(m.out.begin(), m.out.end(), s.y[i]);
        const auto at = it - m.out.begin();
        if (it == m.out.end() || *it != s.y[i]) {
            if (static_cast<int>(m.out.size()) == MLOGIT_MAX_OUTCOMES) return error(149);
            m.out.insert(it, s.y[i]);
            m.freq.insert(m.freq.begin() + at, 0.0);
        }
        m.freq[static_cast<size_t>(at)] += w;
    }
    if (s.obs.size() < 2) {
        error(2001);
        return by_ignore_noobs_rc(2000);
    }
    const int k_out = static_cast<int>(m.out.size());
    if (k_out < 2) return error(148);
    if (base_value >= system_missing) {
        double best = 0;
        for (int j = 0; j < k_out; ++j)
            if (m.freq[static_cast<size_t>(j)] > best) best = m.freq[static_cast<size_t>(j)], m.base = j;
    } else {
        m.base = -1;
        for (int j = 0; j < k_out; ++j)
            if (m.out[static_cast<size_t>(j)] == base_value) m.base = j;
        if (m.base < 0) return err_not_found("basecategory");
    }
    m.l = s.k;
    const int E = k_out - 1;
    const int K = E * m.l;
    if (K >= matsize) return error(908);
    m.y_of.resize(s.y.size());
    for (size_t i = 0; i < s.y.size(); ++i)
        m.y_of[i] = static_cast<int>(std::lower_bound(m.out.begin(), m.out.end(), s.y[i]) - m.out.begin());

    // Coefficient names: each equation named by its outcome's label.
    std::vector<double> bv;
    for (int e = 0; e < E; ++e) bv.push_back(m.out[static_cast<size_t>(eq_outcome(m, e))]);
    bv.push_back(m.out[static_cast<size_t>(m.base)]);
    const int depvar = parse_var_index(rec, 0);
    est_clear_all();
    Stripe names;
    {
        if (matrix_put_dense("_bv", bv.data(), 1, k_out) == nullptr) return error(950);
        if (int rc = bvec_stripe_from_labels(depvar)) return rc;
        char lab[BVEC_LABEL_SIZE];
        for (int e = 0; e < E; ++e) {
            bvec_label(e, lab);
            for (int k = 0; k < m.l; ++k) names.push_back(StripeElem{lab, s.names[static_cast<size_t>(k)], ""});
        }
    }
    std::vector<double> b(static_cast<size_t>(K), 0.0);
    if (s.has_cons)
        for (int e = 0; e < E; ++e)
            b[static_cast<size_t>(e * m.l + m.l - 1)] =
                safe_ln(m.freq[static_cast<size_t>(eq_outcome(m, e))] / m.freq[static_cast<size_t>(m.base)]);

    Reparam rp;
    std::vector<double> Rr;
    int n_cns = 0;
    if (cns_text[0]) {
        if (int rc = constraint_rows(cns_text, b, names, &Rr, &n_cns)) return rc;
        if (n_cns > 0) {
            if (int rc = reparam_build(Rr, n_cns, K, &rp)) return rc;
            m.rp = &rp;
            m.full_b.assign(static_cast<size_t>(K), 0.0);
            m.full_g.assign(static_cast<size_t>(K), 0.0);
            m.full_H.assign(static_cast<size_t>(K) * static_cast<size_t>(K), 0.0);
        }
    }
    crit_name_pseudo(&o, robust);
    const int P = m.rp ? rp.free : K;
    o.k = P;
    o.model = &m;
    std::vector<double> a(static_cast<size_t>(P));
    if (m.rp)
        for (int f = 0; f < P; ++f) a[static_cast<size_t>(f)] = b[static_cast<size_t>(rp.free_at[static_cast<size_t>(f)])];
    else
        a = b;
    std::vector<double> g(static_cast<size_t>(P), 0.0), H(static_cast<size_t>(P) * static_cast<size_t>(P), 0.0);
    double f0 = system_missing;
    if (int rc = mlogit_eval(&o, a.data(), &f0, g.data(), H.data(), 0)) return rc;
    o.ll_0 = f0 < system_missing ? -f0 : system_missing;
    if (P > 0) {
        if (int rc = maximize_loglik(&o, mlogit_eval, a.data(), g.data(), H.data())) {
            est_clear_all();
            return rc == 430 ? error(430) : rc;
        }
    } else {
        o.maximum = o.ll_0;
        o.state = ML_STATE_COEF;
    }
    if (o.state == ML_STATE_NOT_CONCAVE)
        for (int j = 0; j < P; ++j) H[static_cast<size_t>(j) * static_cast<size_t>(P) + static_cast<size_t>(j)] = 0;
    std::vector<double> V;
    if (m.rp) {
        to_full(rp, a.data(), b.data());
        // V = T Va T'.
        const size_t F = static_cast<size_t>(P), KK = static_cast<size_t>(K);
        std::vector<double> TV(KK * F, 0.0);
        for (size_t i = 0; i < KK; ++i)
            for (size_t c = 0; c < F; ++c) {
                double t = 0;
                for (size_t j = 0; j < F; ++j) t += rp.T[i * F + j] * H[j * F + c];
                TV[i * F + c] = t;
            }
        V.assign(KK * KK, 0.0);
        for (size_t i = 0; i < KK; ++i)
            for (size_t j = 0; j < KK; ++j) {
                double t = 0;
                for (size_t c = 0; c < F; ++c) t += TV[i * F + c] * rp.T[j * F + c];
                V[i * KK + j] = t;
            }
    } else {
        b = a;
        V = H;
    }
    if (robust) {
        std::vector<double> u;
        mlogit_scores(m, b.data(), &u);
        const std::vector<double> D = V;
        robust_variance_scores(s, u, static_cast<size_t>(K), D, 0, &V);
    }

    EstSample post = s;
    post.k = K;
    post.names.clear();
    for (const StripeElem &e : names) post.names.push_back(e.name);
    if (int rc = est_post(post, b, V, "mlogit", EST_KIND_MLOGIT, rec)) return rc;
    if (matrix_put_dense("_bv", bv.data(), 1, k_out) == nullptr || bvec_stripe_from_labels(depvar) != 0 ||
        stripe_put("colnames", STRIPE_COEF_KIND, names) != 0) {
        est_clear_all();
        return error(950);
    }
    if (n_cns > 0) {
        // Built again over the posted names, so that e(Cns) carries them.
        int again = 0;
        if (int rc = constraint_rows(cns_text, b, names, &Rr, &again)) {
            est_clear_all();
            return rc;
        }
    }
    // Likelihood-ratio test against the constant-only model, or a Wald test
    // of all but the constants under a robust variance or constraints.
    const bool lr = !robust && n_cns == 0;
    double chi2 = system_missing, df_m = P - (s.has_cons ? E : 0);
    if (lr) {
        if (o.maximum < system_missing && o.ll_0 < system_missing) chi2 = 2 * (o.maximum - o.ll_0);
    } else {
        std::vector<int> keep;
        for (int j = 0; j < K; ++j)
            if (!(s.has_cons && j % m.l == m.l - 1)) keep.push_back(j);
        const size_t q = keep.size();
        std::vector<double> bx(q), Vx(q * q);
        for (size_t i = 0; i < q; ++i) {
            bx[i] = b[static_cast<size_t>(keep[i])];
            for (size_t j = 0; j < q; ++j)
                Vx[i * q + j] = V[static_cast<size_t>(keep[i]) * static_cast<size_t>(K) + static_cast<size_t>(keep[j])];
        }
        int rank = 0;
        if (q > 0) wald_test_model(bx.data(), Vx.data(), static_cast<int>(q), false, &chi2, &rank);
        df_m = rank;
    }
    const bool old = version_in_force < VERSION_BASEOUTCOME;
    struct {
        const char *name;
        double v;
        bool when;
    } const scalars[] = {{"ll", o.maximum, true},
                         {"ll_0", o.ll_0, o.ll_0 < system_missing},
                         {"df_m", df_m, true},
                         {"chi2", chi2, true},
                         {"r2_p", o.ll_0 < system_missing && o.ll_0 != 0 ? 1 - o.maximum / o.ll_0 : system_missing,
                          s.has_cons && lr},
                         {"k_out", static_cast<double>(k_out), true},
                         {"baseout", m.out[static_cast<size_t>(m.base)], true},
                         {"ibaseout", static_cast<double>(m.base + 1), true},
                         {"k_cat", static_cast<double>(k_out), old},
                         {"basecat", m.out[static_cast<size_t>(m.base)], old},
                         {"ibasecat", static_cast<double>(m.base + 1), old},
                         {"k_eq", static_cast<double>(E), true}};
    for (const auto &t : scalars)
        if (t.when)
            if (int rc = est_put_scalar(t.name, t.v)) return rc;
    if (int rc = ml_post_fit(o, static_cast<double>(P))) return rc;
    if (robust)
        if (int rc = robust_post_var(s, clustered ? clvar : 0, "Robust")) return rc;
    std::string eqnames;
    {
        char lab[BVEC_LABEL_SIZE];
        for (int e = 0; e < E; ++e) {
            if (e) eqnames += ' ';
            eqnames += std::string("`\"") + bvec_label(e, lab) + "\"'";
        }
    }
    const char *macros[][2] = {{"eqnames", eqnames.c_str()},
                               {"chi2type", lr ? "LR" : "Wald"},
                               {"crittype", o.criterion},
                               {"title", "Multinomial logistic regression"},
                               {"predict", "mlogit_p"},
                               {"properties", "b V"}};
    for (const auto &mc : macros)
        if (int rc = est_put_macro(mc[0], mc[1])) return rc;
    if (int rc = ml_post_row("out", m.out, MATNS_E)) return rc;
    if (old)
        if (int rc = ml_post_row("cat", m.out, MATNS_E)) return rc;
    if (table)
        if (int rc = display(rrr, &disp)) return rc;
    return ml_fit_rc(o);
}
