#include "engine/stats/manova.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/data/dsa_cells.h"
#include "engine/data/dsa_store.h"
#include "engine/expr/num_beta_dist.h"
#include "engine/interp/break_poll.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/options.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/tokenizer.h"
#include "engine/interp/var_lookup.h"
#include "engine/matrix/fv_termlist.h"
#include "engine/matrix/inversion.h"
#include "engine/matrix/matrix_ops.h"
#include "engine/matrix/matrix_store.h"
#include "engine/matrix/matrix_stripes.h"
#include "engine/matrix/stored_results.h"
#include "engine/matrix/sym_eigen.h"
#include "engine/output/number_format.h"
#include "engine/output/number_output.h"
#include "engine/output/text_ops.h"
#include "engine/stats/anova10.h"
#include "engine/stats/anova_coding.h"
#include "engine/stats/anova_design.h"
#include "engine/stats/anova_order.h"
#include "engine/stats/anova_ss.h"
#include "engine/stats/est_sample.h"
#include "engine/stats/weighted_sums.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/condition_tests.h"
#include "engine/system/numeric_limits.h"

namespace {

constexpr int EST_KIND_MANOVA10 = 25;
constexpr int EST_KIND_MANOVA = 27;
constexpr double FIT_TOLERANCE_OLD = 1e-8;
constexpr double EIGEN_ZERO = 1e-10;      // eigenvalues at or below this count as zero
constexpr double EIGEN_HUGE = 1e13;       // E^-1 H this large: E is singular
constexpr double CHOLESKY_EPS = 1.176836507e-16;
constexpr int LABEL_COLS = 24;
constexpr int LABEL_LINE_MAX = 4;
constexpr int NAME_ABBREV = 11;
constexpr int NAME_TEXT_SIZE = 130;

struct Manova {
    YanovaDesign d;                     // terms, G, basis, coefficient count K
    std::vector<int32_t> deps;
    std::vector<std::string> depnames;
    std::vector<std::string> coefnames;
    int p = 0;
    std::vector<double> B;              // K x p
    std::vector<double> E;              // p x p residual SSCP
    std::vector<double> T;              // p x p total SSCP about the means
    double N = 0, df_r = 0, df_m = 0;
    int rank = 0;
};

std::unique_ptr<Manova> stored;

Manova *current(bool old) {
    if (!stored || stored->d.old != old) return nullptr;
    return est_kind == (old ? EST_KIND_MANOVA10 : EST_KIND_MANOVA) ? stored.get() : nullptr;
}

size_t ix(int i, int j, int n) { return static_cast<size_t>(i) * static_cast<size_t>(n) + static_cast<size_t>(j); }

// ---- parsing ----

struct Written {
    std::vector<int32_t> vars;
    std::vector<uint8_t> kinds, ops;
    bool after_slash = false;
};

// Terms of the right-hand side; a##b##c adds every sub-interaction.
int parse_rhs(const std::vector<std::string> &w, bool old, std::vector<Written> *out, bool *trailing) {
    size_t i = 0;
    bool slash = false;
    *trailing = false;
    if (!w.empty() && w[0] == "/") return err_line("Invalid use of /", 198);
    while (i < w.size()) {
        if (w[i] == "/") {
            if (i + 1 == w.size()) *trailing = true;
            slash = true;
            ++i;
            continue;
        }
        Written t;
        bool full = false;
        for (;;) {
            if (i >= w.size() || w[i] == "/" || w[i] == "#" || w[i] == "*" || w[i] == "|" || w[i] == "##")
                return error(198);
            if (t.vars.size() == ANOVA_TERM_VARS_MAX) return error(145);
            std::string nm = w[i];
            uint8_t kind = anova_name_kind(&nm, !old);
            const int v = var_lookup(nm.c_str(), VL_EXISTING, 0);
            if (v < 0) return -v;
            t.vars.push_back(v);
            t.kinds.push_back(kind);
            ++i;
            const std::string op = i < w.size() ? w[i] : "";
            if (op == "|" || op == (old ? "*" : "#") || (!old && op == "##")) {
                full = full || op == "##";
                t.ops.push_back(op == "|" ? ANOVA_OP_NEST : ANOVA_OP_CROSS);
                ++i;
                continue;
            }
            t.ops.push_back(ANOVA_OP_END);
            break;
        }
        if (full) {
            const size_t n = t.vars.size();
            std::vector<unsigned> masks;
            for (unsigned m = 1; m < (1u << n); ++m) masks.push_back(m);
            std::stable_sort(masks.begin(), masks.end(),
                             [](unsigned a, unsigned b) { return __builtin_popcount(a) < __builtin_popcount(b); });
            for (unsigned m : masks) {
                Written u;
                for (size_t j = 0; j < n; ++j)
                    if ((m >> j) & 1) {
                        u.vars.push_back(t.vars[j]);
                        u.kinds.push_back(t.kinds[j]);
                        u.ops.push_back(ANOVA_OP_CROSS);
                    }
                u.ops.back() = ANOVA_OP_END;
                u.after_slash = slash && m == masks.front();
                out->push_back(std::move(u));
            }
        } else {
            t.after_slash = slash;
            out->push_back(std::move(t));
        }
        slash = false;
    }
    return 0;
}

// ---- multivariate statistics ----

// Cholesky factor C of the d x d matrix a (lower triangle), in place.
int cholesky(std::vector<double> *a, int d) {
    std::vector<double> &W = *a;
    for (int i = 0; i < d; ++i) {
        const double diag0 = W[ix(i, i, d)];
        if (diag0 == 0) continue;
        for (int j = i; j < d; ++j) {
            if (W[ix(j, i, d)] == 0 && j != i) continue;
            CompSum s;
            for (int l = 0; l < i; ++l) s.add(W[ix(i, l, d)] * W[ix(j, l, d)]);
            const double r = W[ix(j, i, d)] - s.value();
            if (j == i) {
                if (!(r > CHOLESKY_EPS * (i + 1) * diag0)) return error(506);
                W[ix(i, i, d)] = std::sqrt(r);
            } else {
                W[ix(j, i, d)] = r / W[ix(i, i, d)];
            }
        }
        for (int l = i + 1; l < d; ++l) W[ix(i, l, d)] = 0;
    }
    return 0;
}

int tri_inverse(std::vector<double> *a, int d) {
    std::vector<double> &W = *a;
    for (int i = 0; i < d; ++i) {
        if (W[ix(i, i, d)] == 0) return error(506);
        W[ix(i, i, d)] = 1 / W[ix(i, i, d)];
        for (int j = i + 1; j < d; ++j) {
            double s = W[ix(j, i, d)] * W[ix(i, i, d)];
            for (int l = i + 1; l < j; ++l) s += W[ix(j, l, d)] * W[ix(l, i, d)];
            W[ix(j, i, d)] = -s / W[ix(j, j, d)];
        }
    }
    return 0;
}

struct Eig {
    std::vector<double> v;   // eigenvalues of E^-1 H, largest first
    int s = 0, rk = 0;
};

int eigen_test(const std::vector<double> &H, const std::vector<double> &E, int d, int hdf, Eig *out) {
    std::vector<double> W(static_cast<size_t>(d) * static_cast<size_t>(d));
    for (size_t i = 0; i < W.size(); ++i) W[i] = E[i] + H[i];
    std::vector<double> v(static_cast<size_t>(d));
    if (sym_eigen(d, W.data(), d, v.data()) != 0) return 9329;
    out->rk = 0;
    while (out->rk < d && v[static_cast<size_t>(out->rk)] > EIGEN_ZERO) ++out->rk;
    std::vector<double> F = E;
    if (int rc = cholesky(&F, d)) return rc;
    if (int rc = tri_inverse(&F, d)) return rc;
    // T = F H F' has the eigenvalues of E^-1 H.
    std::vector<double> FH(static_cast<size_t>(d) * static_cast<size_t>(d), 0.0), T(FH.size(), 0.0);
    for (int i = 0; i < d; ++i)
        for (int j = 0; j < d; ++j) {
            double s = 0;
            for (int l = 0; l <= i; ++l) s += F[ix(i, l, d)] * H[ix(l, j, d)];
            FH[ix(i, j, d)] = s;
        }
    for (int i = 0; i < d; ++i)
        for (int j = 0; j <= i; ++j) {
            double s = 0;
            for (int l = 0; l <= j; ++l) s += FH[ix(i, l, d)] * F[ix(j, l, d)];
            T[ix(i, j, d)] = T[ix(j, i, d)] = s;
        }
    if (sym_eigen(d, T.data(), d, v.data()) != 0) return 9323;
    if (v[0] > EIGEN_HUGE) return error(506);
    out->v = v;
    out->s = 0;
    while (out->s < d && out->s < hdf && v[static_cast<size_t>(out->s)] > EIGEN_ZERO) ++out->s;
    return 0;
}

struct Stats {
    double row[4][6];
    double aux[3];
};

int mv_stats(const Eig &e, double q, double p, double nu, Stats *st) {
    if (e.v.empty() || !(e.v[0] > 0 || std::isnan(e.v[0]))) return 9327;
    for (auto &r : st->row) {
        r[0] = r[1] = r[4] = r[5] = system_missing;
        r[2] = r[3] = 0;
    }
    double wilks = 1, pillai = 0, lawley = 0;
    for (int i = 0; i < e.s; ++i) {
        const double l = e.v[static_cast<size_t>(i)];
        wilks *= 1 / (1 + l);
        pillai += l / (1 + l);
        lawley += l;
    }
    const double roy = e.v[0];
    double s0, m;
    if (p < q) {
        s0 = p;
        m = (q - p - 1) / 2;
    } else {
        s0 = q;
        m = (p - q - 1) / 2;
    }
    const double n = (nu - p - 1) / 2;
    const double r = nu - (p - q + 1) / 2;
    const double u = (p * q - 2) / 4;
    const double den = p * p + q * q - 5;
    const double t = den > 0 && p * p * q * q - 4 != 0 ? std::sqrt((p * p * q * q - 4) / den) : 1;
    st->aux[0] = s0;
    st->aux[1] = m;
    st->aux[2] = n;
    double df[4][2] = {{p * q, r * t - 2 * u},
                       {s0 * (2 * m + s0 + 1), s0 * (2 * n + s0 + 1)},
                       {s0 * (2 * m + s0 + 1), 2 * (s0 * n + 1)},
                       {q == 1 ? p : std::max(p, q), q == 1 ? nu - p + 1 : nu - std::max(p, q) + q}};
    double exact[4];
    exact[0] = p <= 2 || q <= 2 ? 1 : 0;
    exact[1] = exact[0] != 0 && df[1][0] == df[0][0] && df[1][1] == df[0][1] ? 1 : 0;
    exact[2] = exact[0] != 0 && df[2][0] == df[0][0] && df[2][1] == df[0][1] ? 1 : 0;
    exact[3] = q == 1 || p == 1 ? 1 : 0;
    const double w = std::pow(wilks, 1 / t);
    const double F[4] = {df[0][1] * (1 - w) / (w * df[0][0]),
                         pillai * (2 * n + s0 + 1) / ((s0 - pillai) * (2 * m + s0 + 1)),
                         df[2][1] * lawley / (df[2][0] * s0), df[3][1] * roy / df[3][0]};
    const double stat[4] = {wilks, pillai, lawley, roy};
    for (int i = 0; i < 4; ++i) {
        st->row[i][0] = stat[i];
        st->row[i][1] = F[i];
        st->row[i][2] = df[i][0];
        st->row[i][3] = df[i][1];
        st->row[i][4] = std::isfinite(F[i]) ? f_tail(F[i], df[i][0], df[i][1]) : system_missing;
        st->row[i][5] = exact[i];
    }
    return 0;
}

Stripe named(const std::vector<std::string> &names) {
    Stripe s;
    for (const std::string &n : names) s.push_back(StripeElem{"", n, ""});
    return s;
}

// A matrix with its row and column names in the namespace ns.
int put_matrix(int ns, const char *name, const double *data, int rows, int cols, const std::vector<std::string> &rn,
               const std::vector<std::string> &cn) {
    const int saved = matrix_namespace;
    matrix_namespace = ns;
    bool ok = matrix_put_dense(name, data, rows, cols) != nullptr;
    if (ok && (rn.empty() || cn.empty())) ok = matrix_default_stripes(name, ns) == 0;
    if (ok && !rn.empty()) ok = stripe_put(name, matrix_rowstripe_type(ns), named(rn)) == 0;
    if (ok && !cn.empty()) ok = stripe_put(name, matrix_colstripe_type(ns), named(cn)) == 0;
    matrix_namespace = saved;
    return ok ? 0 : error(950);
}

int post_stats(int ns, const std::string &suffix, const Stats &st, const Eig &e) {
    double rows[24];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 6; ++j) rows[i * 6 + j] = st.row[i][j];
    if (int rc = put_matrix(ns, ("stat" + suffix).c_str(), rows, 4, 6, {"Wilks", "Pillai", "Lawley", "Roy"},
                            {"statistic", "F", "df1", "df2", "pvalue", "exact"}))
        return rc;
    if (int rc = put_matrix(ns, ("aux" + suffix).c_str(), st.aux, 3, 1, {"s", "m", "n"}, {"value"})) return rc;
    if (e.s > 0)
        if (int rc = put_matrix(ns, ("eigvals" + suffix).c_str(), e.v.data(), 1, e.s, {}, {})) return rc;
    return 0;
}

// H = (LB)' (L G L')^- (LB) for the rows L; hdf its rank.
int hyp_sscp(const Manova &m, const AnovaHypothesis &L, std::vector<double> *H, int *hdf) {
    const int K = m.d.k, p = m.p, h = L.h;
    H->assign(static_cast<size_t>(p) * static_cast<size_t>(p), 0.0);
    *hdf = 0;
    if (h == 0) return 0;
    std::vector<double> Z(static_cast<size_t>(h) * static_cast<size_t>(h)), LG(static_cast<size_t>(h) * K, 0.0),
        RB(static_cast<size_t>(h) * p, 0.0);
    for (int i = 0; i < h; ++i)
        for (int c = 0; c < K; ++c) {
            double s = 0;
            for (int a = 0; a < K; ++a) s += L.rows[ix(i, a, K)] * m.d.G[ix(a, c, K)];
            LG[ix(i, c, K)] = s;
        }
    for (int i = 0; i < h; ++i) {
        for (int j = 0; j <= i; ++j) {
            double s = 0;
            for (int c = 0; c < K; ++c) s += LG[ix(i, c, K)] * L.rows[ix(j, c, K)];
            Z[ix(i, j, h)] = Z[ix(j, i, h)] = s;
        }
        for (int j = 0; j < p; ++j) {
            double s = 0;
            for (int c = 0; c < K; ++c) s += L.rows[ix(i, c, K)] * m.B[ix(c, j, p)];
            RB[ix(i, j, p)] = s;
        }
    }
    if (int rc = sweep_invert_ld(Z.data(), h, 0, h - 1, nullptr, -1)) return rc;
    for (int i = 0; i < h; ++i) *hdf += Z[ix(i, i, h)] != 0.0;
    for (int a = 0; a < p; ++a)
        for (int b = 0; b < p; ++b) {
            double s = 0;
            for (int i = 0; i < h; ++i)
                for (int j = 0; j < h; ++j) s += RB[ix(i, a, p)] * Z[ix(i, j, h)] * RB[ix(j, b, p)];
            (*H)[ix(a, b, p)] = s;
        }
    return 0;
}

int term_sscp(const Manova &m, const TermSelection &sel, std::vector<double> *H, int *hdf) {
    AnovaHypothesis L;
    if (int rc = anova_partial_hypothesis(m.d, sel, &L)) return rc;
    return hyp_sscp(m, L, H, hdf);
}

std::string term_name(const YanovaDesign &d, const AnovaTerm &t) { return anova_term_name(d, t); }

// ---- tables ----

using Label = std::vector<std::string>;

Label label_lines(const YanovaDesign &d, const std::vector<const AnovaTerm *> &terms) {
    const size_t limit = d.old ? LABEL_COLS : 20;
    Label lines(1);
    for (size_t ti = 0; ti < terms.size(); ++ti) {
        const AnovaTerm &t = *terms[ti];
        for (size_t i = 0; i < t.slots.size(); ++i) {
            const std::string nm = abbrev_varname(d.names[static_cast<size_t>(t.slots[i])].c_str(), NAME_ABBREV);
            const bool last = i + 1 == t.slots.size();
            if (lines.back().size() + (last ? 0 : 1) + nm.size() >= limit && !lines.back().empty() &&
                lines.size() < LABEL_LINE_MAX)
                lines.emplace_back();
            lines.back() += nm;
            if (!last) lines.back() += t.ops[i] == ANOVA_OP_NEST ? "|" : d.old ? "*" : "#";
            else if (ti + 1 < terms.size()) lines.back() += " ";
        }
    }
    return lines;
}

int label_width(const std::vector<Label> &labels) {
    size_t w = 10;
    for (const Label &l : labels)
        for (const std::string &s : l) w = std::max(w, s.size());
    return static_cast<int>(w) + 1;
}

void text(const char *t) {
    out_class = OUT_TEXT;
    out_text(t);
}

void label_line(const std::string &s) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "%24s {c |} ", s.c_str());
    out_class = OUT_TEXT;
    out_apply_class();
    out_tagl(buf);
}

void stat_header(int w) {
    out_newline();
    out_class = OUT_TEXT;
    out_spaces(27);
    text("W = Wilks' lambda      L = Lawley-Hotelling trace");
    out_newline();
    out_spaces(27);
    text("P = Pillai's trace     R = Roy's largest root");
    out_newline();
    out_newline();
    out_spaces(18);
    text("Source ");
    out_vbar();
    text("  Statistic     df   F(df1,    df2) =   F   Prob>F");
    out_newline();
    out_apply_class();
    out_spaces(25 - w);
    char buf[64];
    std::snprintf(buf, sizeof buf, "{hline %d}{c +}{hline 50}\n", w);
    out_tagl(buf);
}

void stat_rows(const Label &l, double df, const Stats *st) {
    if (st) {
        for (int i = 0; i < 4; ++i) {
            if (i) out_newline();
            label_line(i < static_cast<int>(l.size()) ? l[static_cast<size_t>(i)] : "");
            const char letter = st->row[i][5] == 1 ? 'e' : i < 3 ? 'a' : 'u';
            char buf[32];
            std::snprintf(buf, sizeof buf, "%c ", "WPLR"[i]);
            text(buf);
            out_result_number("%8.4f", st->row[i][0]);
            if (i == 0) {
                std::snprintf(buf, sizeof buf, " %6d ", static_cast<int>(df));
                out_text(buf);
            } else {
                out_spaces(8);
            }
            out_result_number("%7.1f", st->row[i][2]);
            out_space();
            out_result_number("%7.1f", st->row[i][3]);
            out_space();
            out_result_number("%8.2f", st->row[i][1]);
            out_result_number("%7.4f", st->row[i][4]);
            std::snprintf(buf, sizeof buf, " %c", letter);
            out_text(buf);
        }
    } else {
        bool first = true;
        for (const std::string &s : l) {
            if (s.empty()) break;
            if (!first) out_newline();
            label_line(s);
            out_spaces(10);
            if (first) {
                char buf[32];
                std::snprintf(buf, sizeof buf, " %6d", static_cast<int>(df));
                out_class = OUT_RESULT;
                out_text(buf);
            }
            first = false;
        }
    }
    out_newline();
}

void tee_rule() {
    out_class = OUT_TEXT;
    out_apply_class();
    out_spaces(25);
    out_tagl("{c LT}{hline 50}\n");
}

void block_rule(int w, const char *cross) {
    out_class = OUT_TEXT;
    out_apply_class();
    out_spaces(25 - w);
    char buf[64];
    std::snprintf(buf, sizeof buf, "{hline %d}{c %s}{hline 50}\n", w, cross);
    out_tagl(buf);
}

void legend() {
    out_class = OUT_TEXT;
    out_spaces(27);
    text("e = exact, a = approximate, u = upper bound on F");
    out_newline();
}

bool read_stats(const std::string &name, Stats *st) {
    const int saved = matrix_namespace;
    matrix_namespace = MATNS_E;
    MatrixView v;
    const bool ok = matrix_find(name.c_str(), &v) && v.rows == 4 && v.cols == 6;
    if (ok)
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 6; ++j) st->row[i][j] = matrix_elem(&v, i, j);
    matrix_namespace = saved;
    return ok;
}

double e_num(const char *name) { return eresult_find(name) == RESULT_SCALAR ? result_last_value() : system_missing; }

int manova_table(const Manova &m) {
    const YanovaDesign &d = m.d;
    std::vector<Label> labels;
    for (const AnovaTerm &t : d.terms) labels.push_back(label_lines(d, {&t}));
    const int w = label_width(labels);
    out_newline();
    out_class = OUT_TEXT;
    out_spaces(27);
    text("Number of obs =");
    char buf[32];
    std::snprintf(buf, sizeof buf, "%8d", static_cast<int>(m.N));
    out_class = OUT_RESULT;
    out_text(buf);
    out_newline();
    stat_header(w);
    if (out_break) return 1;
    Stats st;
    const bool several = d.terms.size() > 1;
    if (several) {
        if (read_stats("stat_m", &st)) stat_rows({"Model"}, m.df_m, &st);
        else stat_rows({"Model"}, m.df_m, nullptr);
        tee_rule();
        stat_rows({"Residual"}, m.df_r, nullptr);
        block_rule(w, "+");
    }
    bool flag = false;
    for (size_t i = 0; i < d.terms.size(); ++i) {
        const AnovaTerm &t = d.terms[i];
        const double df = e_num(("df_" + std::to_string(i + 1)).c_str());
        const bool have = read_stats("stat_" + std::to_string(i + 1), &st);
        if (t.error == ANOVA_ERR_ONLY || flag) {
            stat_rows(labels[i], df, nullptr);
            block_rule(w, "+");
        }
        if (t.error != ANOVA_ERR_ONLY) {
            stat_rows(labels[i], df, have ? &st : nullptr);
            if (several || t.error >= 0) tee_rule();
        }
        flag = t.error >= 0 && static_cast<size_t>(t.error) == i + 1;
    }
    if (!several && d.terms.size() == 1 && d.terms[0].error == ANOVA_ERR_RESIDUAL) {
        // the single term's rows were followed by no rule yet
        tee_rule();
    }
    stat_rows({"Residual"}, m.df_r, nullptr);
    block_rule(w, "+");
    stat_rows({"Total"}, m.df_r + m.df_m, nullptr);
    block_rule(w, "BT");
    legend();
    return out_break;
}

// ---- the fit ----

int fail_term(const std::string &name) {
    return err_line(("failure for model term " + name).c_str(), 506);
}

int post_tests(Manova *m) {
    const YanovaDesign &d = m->d;
    const int p = m->p;
    const double resid_df = m->N - m->rank;
    if (d.old ? resid_df <= p : resid_df < p) {
        error(506);
        return err_line("insufficient residual degrees of freedom for this multivariate model", 506);
    }
    // The overall model: the fitted SSCP about the means.
    std::vector<double> Hm(m->T.size());
    for (size_t i = 0; i < Hm.size(); ++i) Hm[i] = m->T[i] - m->E[i];
    const int hdf_m = static_cast<int>(m->df_m);
    if (hdf_m <= 0) return err_line("failure for overall model", 506);
    Eig e;
    if (int rc = eigen_test(Hm, m->E, p, hdf_m, &e)) return rc == 506 ? err_line("failure for overall model", 506) : rc;
    if (e.rk < p) {
        error(506);
        return err_line("dependent variables are collinear", 506);
    }
    if (int rc = put_matrix(MATNS_E, "H_m", Hm.data(), p, p, m->depnames, m->depnames)) return rc;
    Stats st;
    if (int rc = mv_stats(e, hdf_m, e.rk, resid_df, &st)) return rc;
    if (int rc = post_stats(MATNS_E, "_m", st, e)) return rc;
    for (size_t i = 0; i < d.terms.size(); ++i) {
        if (out_break) return 1;
        const AnovaTerm &t = d.terms[i];
        const std::string num = std::to_string(i + 1);
        const std::string name = term_name(d, t);
        if (eresult_set_macro(("term_" + num).c_str(), name.c_str(), 0)) return error(950);
        TermSelection sel;
        sel.terms.push_back(t);
        std::vector<double> H;
        int hdf = 0;
        if (int rc = term_sscp(*m, sel, &H, &hdf)) return rc;
        if (int rc = put_matrix(MATNS_E, ("H_" + num).c_str(), H.data(), p, p, m->depnames, m->depnames)) return rc;
        if (t.error == ANOVA_ERR_ONLY) {
            if (eresult_set_scalar(("df_" + num).c_str(), hdf, 0)) return error(950);
            continue;
        }
        std::vector<double> E = m->E;
        double nu = resid_df;
        if (t.error >= 0) {
            const AnovaTerm &et = d.terms[static_cast<size_t>(t.error)];
            if (eresult_set_macro(("errorterm_" + num).c_str(), term_name(d, et).c_str(), 0)) return error(950);
            TermSelection es;
            es.terms.push_back(et);
            int edf = 0;
            if (int rc = term_sscp(*m, es, &E, &edf)) return rc;
            nu = edf;
            if (edf <= p) {
                error(506);
                fail_term(name);
                return err_line("insufficient denominator degrees of freedom", 506);
            }
        }
        if (hdf <= 0) return fail_term(name);
        Eig te;
        if (int rc = eigen_test(H, E, p, hdf, &te)) return rc == 506 ? fail_term(name) : rc;
        if (te.s <= 0 || te.rk <= 0) return fail_term(name);
        if (int rc = mv_stats(te, hdf, te.rk, nu, &st)) return rc;
        if (int rc = post_stats(MATNS_E, "_" + num, st, te)) return rc;
        if (eresult_set_scalar(("df_" + num).c_str(), hdf, 0)) return error(950);
    }
    return out_break;
}

int sample(ParseRecord *rec, const Manova &m, std::vector<int> *obs, std::vector<double> *w, double *N) {
    int counter = 0;
    double wsum = 0;
    const int last = rec->in_last < cur_N ? rec->in_last : cur_N;
    for (int i = rec->in_first; i <= last; ++i) {
        if (break_poll(&counter) && out_break) return out_break;
        if (rec->has_if && !ifpgm_true(rec, i)) continue;
        bool skip = false;
        for (int32_t v : m.deps) skip = skip || num_is_missing_or_nan(dsa_get_num(dsa_current, v, i));
        for (int32_t v : m.d.vars) skip = skip || num_is_missing_or_nan(dsa_get_num(dsa_current, v, i));
        if (skip) continue;
        double wi = 1;
        if (rec->has_weight) {
            const int rc = weight_value_check(rec, &wi, i);
            if (rc > 0) return rc;
            if (rc < 0) continue;
        }
        obs->push_back(i);
        w->push_back(wi);
        wsum += wi;
    }
    if (int rc = cond_eval_take()) return error(rc);
    if (obs->empty()) {
        error(2000);
        return 2000;
    }
    if (rec->has_weight && rec->weight_kind == WEIGHT_AW)
        for (double &x : *w) x *= static_cast<double>(obs->size()) / wsum;
    *N = rec->has_weight && rec->weight_kind == WEIGHT_FW ? wsum : static_cast<double>(obs->size());
    return 0;
}

int fit(Manova *m, ParseRecord *rec, std::vector<int> *obs_out) {
    std::vector<int> &obs = *obs_out;
    std::vector<double> w;
    if (int rc = sample(rec, *m, &obs, &w, &m->N)) return rc;
    YanovaDesign &d = m->d;
    AnovaCoding c;
    if (int rc = anova_code_design(&d, obs, !d.old, d.old, &c)) return rc;
    m->coefnames = c.names;
    std::vector<double> xtx;
    if (int rc = anova_inverse_basis(&d, c, w, d.old ? FIT_TOLERANCE_OLD : sweep_tolerance, &xtx)) return rc;
    const int K = d.k, p = m->p;
    const size_t n = obs.size();
    std::vector<double> Y(n * static_cast<size_t>(p));
    for (size_t r = 0; r < n; ++r)
        for (int j = 0; j < p; ++j) Y[r * p + j] = dsa_get_num(dsa_current, m->deps[static_cast<size_t>(j)], obs[r]);
    std::vector<double> XtY(static_cast<size_t>(K) * p, 0.0);
    for (size_t r = 0; r < n; ++r)
        for (int a = 0; a < K; ++a) {
            const double x = w[r] * c.X[r * K + a];
            if (x == 0) continue;
            for (int j = 0; j < p; ++j) XtY[ix(a, j, p)] += x * Y[r * p + j];
        }
    m->B.assign(static_cast<size_t>(K) * p, 0.0);
    for (int a = 0; a < K; ++a)
        for (int j = 0; j < p; ++j) {
            CompSum s;
            for (int b = 0; b < K; ++b) s.add(d.G[ix(a, b, K)] * XtY[ix(b, j, p)]);
            m->B[ix(a, j, p)] = s.value();
        }
    std::vector<double> mean(static_cast<size_t>(p), 0.0);
    double sw = 0;
    for (size_t r = 0; r < n; ++r) {
        sw += w[r];
        for (int j = 0; j < p; ++j) mean[static_cast<size_t>(j)] += w[r] * Y[r * p + j];
    }
    for (double &x : mean) x = d.constant ? x / sw : 0;
    m->E.assign(static_cast<size_t>(p) * p, 0.0);
    m->T.assign(static_cast<size_t>(p) * p, 0.0);
    std::vector<double> e(static_cast<size_t>(p));
    for (size_t r = 0; r < n; ++r) {
        for (int j = 0; j < p; ++j) {
            double xb = 0;
            for (int a = 0; a < K; ++a) xb += c.X[r * K + a] * m->B[ix(a, j, p)];
            e[static_cast<size_t>(j)] = Y[r * p + j] - xb;
        }
        for (int i = 0; i < p; ++i)
            for (int j = 0; j < p; ++j) {
                m->E[ix(i, j, p)] += w[r] * e[static_cast<size_t>(i)] * e[static_cast<size_t>(j)];
                m->T[ix(i, j, p)] += w[r] * (Y[r * p + i] - mean[static_cast<size_t>(i)]) * (Y[r * p + j] - mean[static_cast<size_t>(j)]);
            }
    }
    m->rank = 0;
    for (int a = 0; a < K; ++a) m->rank += d.G[ix(a, a, K)] != 0.0;
    m->df_r = std::trunc(m->N) - m->rank;
    m->df_m = m->rank - (d.constant ? 1 : 0);
    // Dropped columns are marked omitted in the names.
    for (int a = 0; a < K; ++a)
        if (d.G[ix(a, a, K)] == 0.0 && a != c.cons_col) {
            std::string &nm = m->coefnames[static_cast<size_t>(a)];
            const size_t dot = nm.find('.');
            nm = nm.substr(0, dot) + "o" + nm.substr(dot);
        }
    return 0;
}

int post(Manova *m, ParseRecord *rec, const std::vector<int> &obs) {
    const int K = m->d.k, p = m->p;
    EstSample es;
    es.obs = obs;
    es.k = K * p;
    es.n_eff = m->N;
    es.depvar = m->depnames[0];
    std::vector<double> b(static_cast<size_t>(K) * p), V(static_cast<size_t>(K) * p * K * p, 0.0);
    Stripe cols;
    const double s2 = m->df_r > 0 ? 1 / m->df_r : 0;
    for (int j = 0; j < p; ++j)
        for (int a = 0; a < K; ++a) {
            es.names.push_back(m->coefnames[static_cast<size_t>(a)]);
            cols.push_back(StripeElem{m->depnames[static_cast<size_t>(j)], m->coefnames[static_cast<size_t>(a)], ""});
            b[static_cast<size_t>(j * K + a)] = m->B[ix(a, j, p)];
            for (int i = 0; i < p; ++i)
                for (int c = 0; c < K; ++c)
                    V[ix(j * K + a, i * K + c, K * p)] = m->E[ix(j, i, p)] * s2 * m->d.G[ix(a, c, K)];
        }
    const int kind = m->d.old ? EST_KIND_MANOVA10 : EST_KIND_MANOVA;
    if (int rc = est_post(es, b, V, "manova", kind, rec)) return rc;
    {
        const int saved = matrix_namespace;
        matrix_namespace = MATNS_ESTIMATION;
        const int rc = stripe_put("colnames", STRIPE_COEF_KIND, cols);
        matrix_namespace = saved;
        if (rc) return error(950);
    }
    const struct {
        const char *name;
        double v;
    } scalars[] = {{"k", static_cast<double>(m->rank)}, {"rank", static_cast<double>(m->rank) * p},
                   {"df_m", m->df_m},                     {"df_r", m->df_r},
                   {"k_eq", static_cast<double>(p)}};
    for (const auto &x : scalars) {
        if (m->d.old && (std::strcmp(x.name, "k") == 0 || std::strcmp(x.name, "rank") == 0)) continue;
        if (int rc = est_put_scalar(x.name, x.v)) return rc;
    }
    if (int rc = put_matrix(MATNS_E, "B", m->B.data(), K, p, m->coefnames, m->depnames)) return rc;
    if (int rc = put_matrix(MATNS_E, "E", m->E.data(), p, p, m->depnames, m->depnames)) return rc;
    if (int rc = put_matrix(MATNS_E, "xpxinv", m->d.G.data(), K, K, m->coefnames, m->coefnames)) return rc;
    if (int rc = post_tests(m)) return rc;
    std::string deps, indeps;
    for (const std::string &s : m->depnames) deps += (deps.empty() ? "" : " ") + s;
    for (const std::string &s : m->d.names) indeps += (indeps.empty() ? "" : " ") + s;
    const char *macros[][2] = {{"indepvars", indeps.c_str()}, {"depvar", deps.c_str()},
                               {"properties", "b V"},         {"estat_cmd", "manova_estat"},
                               {"predict", "manova_p"},       {"cmd", "manova"}};
    for (const auto &x : macros) {
        eresult_drop(x[0]);
        if (int rc = est_put_macro(x[0], x[1])) return rc;
    }
    return 0;
}

}  // namespace

const YanovaDesign *manova_current_design(int *ndeps) {
    Manova *m = current(false);
    if (!m) m = current(true);
    if (!m) return nullptr;
    *ndeps = m->p;
    return &m->d;
}

int manova_cmd(int old) {
    rresult_reset();
    ParseRecord *rec = &cmd_parse;
    parse_record_reset_specs(rec);
    anova_clause_specs(rec);
    rec->by_spec = CLAUSE_NOT_ALLOWED;
    char *start = cmd_tok.c_ptr ? cmd_tok.c_ptr : const_cast<char *>("");
    const char *end1 = fv_varlist_end(start);
    const std::string lhs(static_cast<const char *>(start), end1);
    const bool has_eq = *skip_blanks(end1) == '=';
    if (!has_eq && lhs.find_first_not_of(" \t") == std::string::npos) {
        // A replay: one set of results, so no by prefix.
        if (by_state != 0) return error(190);
        Manova *m = current(old != 0);
        if (!m) return error(301);
        if (int rc = parse_std_syntax(&cmd_tok, rec)) return rc;
        if (int rc = opt_check_leftover(&cmd_tok, rec)) return rc;
        return manova_table(*m);
    }
    if (!has_eq) {
        if (lhs.find_first_not_of(" \t") == std::string::npos)
            return err_line("at least one dependent variable required", 198);
        return err_line("= required", 198);
    }
    auto m = std::make_unique<Manova>();
    m->d.old = old != 0;
    for (const std::string &nm : anova_term_words(lhs, "#*|/", true)) {
        const int v = var_lookup(nm.c_str(), VL_EXISTING, 0);
        if (v < 0) return -v;
        if (static_cast<int>(m->deps.size()) >= matsize) return error(146);
        m->deps.push_back(v);
        m->depnames.emplace_back(dsa_var_name(dsa_current, v));
    }
    if (m->deps.empty()) return err_line("at least one dependent variable required", 198);
    m->p = static_cast<int>(m->deps.size());
    char *rhs_start = const_cast<char *>(skip_blanks(end1)) + 1;
    const char *end2 = fv_varlist_end(rhs_start);
    const std::string rhs(static_cast<const char *>(rhs_start), end2);
    cmd_tok.c_ptr = const_cast<char *>(end2);
    // Only the older generation fits per by group; a replay stays refused.
    if (old) rec->by_spec = CLAUSE_OPTIONAL;
    if (int rc = parse_std_syntax(&cmd_tok, rec)) return rc;
    // Each by group reads the same options afresh.
    opt_clear_marks(rec);
    std::vector<Written> written;
    bool trailing = false;
    if (int rc = parse_rhs(anova_term_words(rhs, "#*|/", true), m->d.old, &written, &trailing)) return rc;
    YanovaDesign &d = m->d;
    std::map<int32_t, uint8_t> kind;
    if (d.old) {
        std::vector<int32_t> model_vars;
        for (const Written &t : written)
            for (int32_t v : t.vars)
                if (std::find(model_vars.begin(), model_vars.end(), v) == model_vars.end()) model_vars.push_back(v);
        if (int rc = anova10_classify(rec, model_vars, &kind)) return rc;
    }
    for (Written &t : written) {
        AnovaTerm term;
        for (size_t i = 0; i < t.vars.size(); ++i) {
            const uint8_t kd = d.old ? (kind[t.vars[i]] ? ANOVA_KIND_CONT : ANOVA_KIND_FACTOR) : t.kinds[i];
            if (kd == ANOVA_KIND_FACTOR) {
                for (size_t j = 0; j < i; ++j)
                    if (t.vars[j] == t.vars[i] && term.kinds[j] == ANOVA_KIND_FACTOR) return error(140);
            }
            term.slots.push_back(yanova_slot(&d, t.vars[i], kd));
            term.kinds.push_back(kd);
            term.ops.push_back(t.ops[i]);
        }
        if (int rc = yanova_add_term(&d, std::move(term), t.after_slash)) return rc;
    }
    if (trailing && !d.terms.empty()) d.terms.back().error = ANOVA_ERR_RESIDUAL;
    for (size_t s = 0; s < d.vars.size(); ++s) d.names[s] = dsa_var_name(dsa_current, d.vars[s]);
    d.constant = opt_switch(&cmd_tok, rec, "constant", 4, 1) == 1;
    if (int rc = opt_check_leftover(&cmd_tok, rec)) return rc;
    std::vector<int> obs;
    if (int rc = fit(m.get(), rec, &obs)) return by_ignore_noobs_rc(rc);
    if (int rc = post(m.get(), rec, obs)) {
        est_clear_all();
        return rc;
    }
    stored = std::move(m);
    return manova_table(*stored);
}

namespace {

// A matrix of the user's, checked for missing values.
int user_matrix(const char *name, std::vector<double> *out, int *rows, int *cols) {
    DenseMatrix m;
    if (int rc = matop_read(name, &m)) return rc;
    *rows = m.rows;
    *cols = m.cols;
    *out = std::move(m.d);
    for (double x : *out)
        if (num_is_missing_or_nan(x)) return error(504);
    return 0;
}

void transform(const std::vector<double> &A, int a, int p, std::vector<double> *M) {
    std::vector<double> out(static_cast<size_t>(a) * a, 0.0);
    for (int i = 0; i < a; ++i)
        for (int j = 0; j < a; ++j) {
            double s = 0;
            for (int k = 0; k < p; ++k)
                for (int l = 0; l < p; ++l) s += A[ix(i, k, p)] * (*M)[ix(k, l, p)] * A[ix(j, l, p)];
            out[ix(i, j, a)] = s;
        }
    *M = std::move(out);
}

void single_rows(const Label &l, double df, const Stats &st, double dfr, const Label &den, int w) {
    stat_header(w);
    stat_rows(l, df, &st);
    tee_rule();
    stat_rows(den, dfr, nullptr);
    block_rule(w, "BT");
    legend();
}

}  // namespace

int manovatest_cmd(int old) {
    rresult_reset();
    Manova *m = current(old != 0);
    if (!m) return error(301);
    const YanovaDesign &d = m->d;
    std::string spec = cmd_tok.c_ptr ? cmd_tok.c_ptr : "";
    std::string opts;
    const size_t comma = spec.find(',');
    if (comma != std::string::npos) {
        opts = spec.substr(comma);
        spec.resize(comma);
    }
    std::vector<char> optbuf(opts.begin(), opts.end());
    optbuf.push_back('\0');
    tok_init(&cmd_tok, optbuf.data());
    ParseRecord *rec = &cmd_parse;
    parse_record_reset_specs(rec);
    rec->varlist_spec = CLAUSE_NOT_ALLOWED;
    rec->options_spec = CLAUSE_OPTIONAL;
    if (int rc = parse_std_syntax(&cmd_tok, rec)) return rc;
    char ytn[NAME_TEXT_SIZE] = {}, testn[NAME_TEXT_SIZE] = {};
    opt_words(&cmd_tok, rec, "ytransform", 1, ytn, sizeof ytn, 1);
    opt_words(&cmd_tok, rec, "test", 4, testn, sizeof testn, 1);
    if (!ytn[0] && !testn[0] && opt_switch(&cmd_tok, rec, "showorder", 5, 0) == 1) {
        if (int rc = opt_check_leftover(&cmd_tok, rec)) return rc;
        return anova_order_show(d, m->p);
    }
    if (int rc = opt_check_leftover(&cmd_tok, rec)) return rc;
    const int p = m->p, K = d.k;
    std::vector<double> A;
    int a = p;
    std::vector<std::string> dimnames = m->depnames;
    if (ytn[0]) {
        int r = 0, c = 0;
        if (int rc = user_matrix(ytn, &A, &r, &c)) return rc;
        if (c != p || r > p) return error(503);
        a = r;
        dimnames.clear();
        for (int i = 0; i < a; ++i) dimnames.push_back("r" + std::to_string(i + 1));
    }
    const std::vector<std::string> words = anova_term_words(spec, "#*|/", true);
    AnovaHypothesis L;
    TermSelection tested, err;
    if (testn[0]) {
        if (!words.empty()) return error(198);
        std::vector<double> R;
        int r = 0, c = 0;
        if (int rc = user_matrix(testn, &R, &r, &c)) return rc;
        if (c != K || r > K) return error(503);
        L.rows = R;
        L.h = r;
    } else {
        if (words.empty() || words[0] == "/") return error(198);
        size_t i = 0;
        if (int rc = yanova_parse_term_words(d, words, &i, "manova", false, &tested)) return rc;
        if (int rc = termsel_match_design(d, &tested)) return rc;
        if (i < words.size()) {
            ++i;
            if (int rc = yanova_parse_term_words(d, words, &i, "manova", false, &err)) return rc;
            if (int rc = termsel_match_design(d, &err)) return rc;
        }
        if (int rc = anova_partial_hypothesis(d, tested, &L)) return rc;
    }
    std::vector<double> H;
    int hdf = 0;
    if (int rc = hyp_sscp(*m, L, &H, &hdf)) return rc;
    std::vector<double> E = m->E;
    double nu = m->df_r;
    if (!err.terms.empty()) {
        int edf = 0;
        if (int rc = term_sscp(*m, err, &E, &edf)) return rc;
        nu = edf;
        if (a >= edf) {
            err_line("insufficient denominator degrees of freedom");
            return error(506);
        }
    }
    if (!A.empty()) {
        transform(A, a, p, &H);
        transform(A, a, p, &E);
    }
    Eig e;
    if (hdf < 1) return error(506);
    if (int rc = eigen_test(H, E, a, hdf, &e)) return rc;
    if (e.s < 1 || e.rk < 1) return error(506);
    Stats st;
    if (int rc = mv_stats(e, hdf, e.rk, nu, &st)) return rc;
    if (int rc = put_matrix(MATNS_R, "H", H.data(), a, a, dimnames, dimnames)) return rc;
    if (int rc = put_matrix(MATNS_R, "E", E.data(), a, a, dimnames, dimnames)) return rc;
    if (int rc = post_stats(MATNS_R, "", st, e)) return rc;
    if (!A.empty()) {
        out_class = OUT_TEXT;
        out_newline();
        text(a > 1 ? " Transformations of the dependent variables" : " Transformation of the dependent variables");
        out_newline();
    }
    if (testn[0]) {
        single_rows({"manovatest"}, hdf, st, nu, {"Residual"}, 11);
    } else {
        std::vector<const AnovaTerm *> tp, ep;
        for (const AnovaTerm &t : tested.terms) tp.push_back(&t);
        for (const AnovaTerm &t : err.terms) ep.push_back(&t);
        const Label tl = label_lines(d, tp);
        const Label el = err.terms.empty() ? Label{"Residual"} : label_lines(d, ep);
        single_rows(tl, hdf, st, nu, el, label_width({tl, el}));
    }
    if (rresult_set_scalar("df", hdf, 0) || rresult_set_scalar("df_r", nu, 0)) return error(950);
    return out_break;
}
