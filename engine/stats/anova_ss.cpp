#include "engine/stats/anova_ss.h"

#include <algorithm>
#include <cmath>

#include "engine/interp/break_poll.h"
#include "engine/interp/errors.h"
#include "engine/interp/output_prims.h"
#include "engine/matrix/inversion.h"
#include "engine/matrix/stored_results.h"
#include "engine/system/numeric_limits.h"

namespace {

using Index = std::vector<int>;

size_t at(int i, int j, int k) { return static_cast<size_t>(i) * static_cast<size_t>(k) + static_cast<size_t>(j); }

bool row_is_zero(const YanovaDesign &d, int c) {
    for (int j = 0; j < d.k; ++j)
        if (d.basis[at(c, j, d.k)] != 0.0) return false;
    return true;
}

// Generalized inverse of the n x n symmetric a in place; the dropped pivots
// leave zero rows and columns.
int ginv(std::vector<double> *a, int n) {
    if (n == 0) return 0;
    return sweep_invert_ld(a->data(), n, 0, n - 1, nullptr, -1);
}

double dot(const double *x, const double *y, int n) {
    double s = 0;
    for (int i = 0; i < n; ++i) s += x[i] * y[i];
    return s;
}

// Rows of the hypothesis that every estimated coefficient of the terms
// after term t is zero.
int seq_hypothesis(const YanovaDesign &d, int t, AnovaHypothesis *H) {
    const int k = d.k;
    std::vector<bool> aliased(static_cast<size_t>(k), false);
    for (int i = 0; i <= t; ++i)
        for (int c : d.terms[static_cast<size_t>(i)].cols)
            if (d.basis[at(c, c, k)] == 0.0 && c > 0)
                for (int m = 0; m < c; ++m)
                    if (d.basis[at(m, c, k)] != 0.0) aliased[static_cast<size_t>(m)] = true;
    H->rows.clear();
    H->h = 0;
    int counter = 0;
    for (size_t i = static_cast<size_t>(t) + 1; i < d.terms.size(); ++i)
        for (int c : d.terms[i].cols) {
            if (break_poll(&counter) && out_break) return out_break;
            if (d.G[at(c, c, k)] == 0.0 || aliased[static_cast<size_t>(c)]) continue;
            H->rows.resize(H->rows.size() + static_cast<size_t>(k), 0.0);
            H->rows[at(H->h, c, k)] = 1.0;
            ++H->h;
        }
    return 0;
}

double clip(double x) {
    if (std::isnan(x)) return 0;
    if (x < 0) return 0;
    return x;
}

int partial_of_term(const YanovaDesign &d, const AnovaTerm &t, double mse, double *ss, double *F, double *df) {
    TermSelection s;
    s.terms.push_back(t);
    AnovaHypothesis H;
    if (int rc = anova_partial_hypothesis(d, s, &H)) return rc;
    return anova_hypothesis_ss(d, H, mse, ss, F, df);
}

// Model SS and df left once the terms after t are dropped.
int seq_cumulative(const YanovaDesign &d, int t, double mse, double *M, double *D) {
    AnovaHypothesis H;
    if (int rc = seq_hypothesis(d, t, &H)) return rc;
    double sh = 0, dh = 0, f = 0;
    if (H.h > 0) {
        if (int rc = anova_hypothesis_ss(d, H, mse, &sh, &f, &dh)) return rc;
        if (!(sh < system_missing)) sh = 0;
    }
    *M = d.sum.mss - sh;
    *D = d.sum.df_m - dh;
    return 0;
}

}  // namespace

double anova_mse(const YanovaDesign &d) { return d.sum.df_r != 0 ? d.sum.rss / d.sum.df_r : 0; }

int anova_partial_hypothesis(const YanovaDesign &d, const TermSelection &s, AnovaHypothesis *H) {
    const int k = d.k;
    Index tested, contain;
    for (const AnovaTerm &t : d.terms) {
        const int rel = anova_term_relation(d, t, s);
        Index *dst = rel == 1 ? &tested : rel == 2 ? &contain : nullptr;
        if (!dst) continue;
        for (int c : t.cols)
            if (!row_is_zero(d, c)) dst->push_back(c);
    }
    const int nt = static_cast<int>(tested.size()), nb = static_cast<int>(contain.size());
    H->h = nt;
    H->tested = tested;
    H->rows.assign(static_cast<size_t>(nt) * static_cast<size_t>(k), 0.0);
    for (int i = 0; i < nt; ++i)
        std::copy_n(&d.basis[at(tested[static_cast<size_t>(i)], 0, k)], k, &H->rows[at(i, 0, k)]);
    if (nb == 0 || nt == 0) return 0;
    const auto lrow = [&](int c) { return &d.basis[at(c, 0, k)]; };
    std::vector<double> C(static_cast<size_t>(nb) * static_cast<size_t>(nb));
    for (int i = 0; i < nb; ++i)
        for (int j = i; j < nb; ++j)
            C[at(i, j, nb)] = C[at(j, i, nb)] = dot(lrow(contain[static_cast<size_t>(i)]), lrow(contain[static_cast<size_t>(j)]), k);
    if (int rc = ginv(&C, nb)) return rc;
    std::vector<double> Cc(static_cast<size_t>(nb) * static_cast<size_t>(k), 0.0);
    for (int i = 0; i < nb; ++i)
        for (int j = 0; j < nb; ++j) {
            const double c = C[at(i, j, nb)];
            if (c == 0.0) continue;
            const double *r = lrow(contain[static_cast<size_t>(j)]);
            for (int m = 0; m < k; ++m) Cc[at(i, m, k)] += c * r[m];
        }
    int counter = 0;
    for (int i = 0; i < nt; ++i) {
        if (break_poll(&counter) && out_break) return out_break;
        const double *lt = lrow(tested[static_cast<size_t>(i)]);
        for (int j = 0; j < nb; ++j) {
            const double a = dot(lt, lrow(contain[static_cast<size_t>(j)]), k);
            if (a == 0.0) continue;
            for (int m = 0; m < k; ++m) H->rows[at(i, m, k)] -= a * Cc[at(j, m, k)];
        }
    }
    return 0;
}

int anova_hypothesis_ss(const YanovaDesign &d, const AnovaHypothesis &H, double mse, double *ss, double *F,
                        double *df) {
    *ss = system_missing;
    *F = system_missing;
    *df = 0;
    const int k = d.k, h = H.h;
    if (h == 0) return 0;
    std::vector<double> Z(static_cast<size_t>(h) * static_cast<size_t>(h)), v(static_cast<size_t>(k)),
        r(static_cast<size_t>(h));
    int counter = 0;
    for (int i = 0; i < h; ++i) {
        if (break_poll(&counter) && out_break) return out_break;
        const double *hi = &H.rows[at(i, 0, k)];
        for (int j = 0; j < k; ++j) v[static_cast<size_t>(j)] = dot(&d.G[at(j, 0, k)], hi, k);
        for (int j = 0; j <= i; ++j) Z[at(i, j, h)] = Z[at(j, i, h)] = dot(&H.rows[at(j, 0, k)], v.data(), k);
        r[static_cast<size_t>(i)] = dot(hi, d.b.data(), k);
    }
    if (int rc = ginv(&Z, h)) return rc;
    int rank = 0;
    for (int i = 0; i < h; ++i) rank += Z[at(i, i, h)] != 0.0;
    if (rank == 0) return 0;
    double s = 0;
    for (int i = 0; i < h; ++i) {
        const double ri = r[static_cast<size_t>(i)];
        s += Z[at(i, i, h)] * ri * ri;
        for (int j = i + 1; j < h; ++j) s += 2 * Z[at(i, j, h)] * ri * r[static_cast<size_t>(j)];
    }
    *ss = s;
    *df = rank;
    if (mse > 0) *F = s / (mse * rank);
    return 0;
}

int anova_term_stats(const YanovaDesign &d, int sstype, std::vector<AnovaTermStat> *out) {
    const double mse = anova_mse(d);
    const int n = static_cast<int>(d.terms.size());
    out->assign(static_cast<size_t>(n), AnovaTermStat{});
    double P = 0, Q = 0;
    for (int i = 0; i < n; ++i) {
        AnovaTermStat &st = (*out)[static_cast<size_t>(i)];
        const AnovaTerm &t = d.terms[static_cast<size_t>(i)];
        st.F = system_missing;
        double M = 0, D = 0;
        if (sstype == 1) {
            double f = 0;
            if (int rc = partial_of_term(d, t, mse, &st.ss, &f, &st.df)) return rc;
            if (t.error == ANOVA_ERR_RESIDUAL) st.F = f;
        } else {
            if (int rc = seq_cumulative(d, i, mse, &M, &D)) return rc;
            st.ss = M - P;
            st.df = D - Q;
            P = M;
            Q = D;
            if (t.error == ANOVA_ERR_RESIDUAL && st.df > 0 && mse > 0) st.F = st.ss / st.df / mse;
        }
        if (t.error < 0) continue;
        const int e = t.error;
        if (e >= n) continue;
        if (sstype == 1) {
            double f = 0;
            if (int rc = partial_of_term(d, d.terms[static_cast<size_t>(e)], mse, &st.ess, &f, &st.edf)) return rc;
        } else {
            // The error term's own increment in the cumulative walk.
            double pm = M, pd = D;
            for (int j = i + 1; j <= e; ++j) {
                double m2 = 0, d2 = 0;
                if (int rc = seq_cumulative(d, j, mse, &m2, &d2)) return rc;
                st.ess = m2 - pm;
                st.edf = d2 - pd;
                pm = m2;
                pd = d2;
            }
        }
        if (st.df != 0 && st.edf != 0 && st.ess != 0 && st.ss < system_missing && st.ess < system_missing)
            st.F = (st.ss / st.df) / (st.ess / st.edf);
    }
    return 0;
}

int anova_ss_post(const YanovaDesign &d) {
    std::vector<AnovaTermStat> st;
    if (int rc = anova_term_stats(d, d.sstype, &st)) return rc;
    const auto scalar = [](const char *stem, size_t i, double x) {
        const std::string nm = stem + std::to_string(i + 1);
        return eresult_set_scalar(nm.c_str(), x, 0) ? error(950) : 0;
    };
    if (eresult_set_macro("sstype", d.sstype == 1 ? "partial" : "sequential", 0)) return error(950);
    if (!d.old) {
        eresult_drop("rank");
        if (eresult_set_scalar("rank", d.sum.rank, 0)) return error(950);
    }
    for (size_t i = 0; i < d.terms.size(); ++i) {
        const AnovaTerm &t = d.terms[i];
        const std::string tn = "term_" + std::to_string(i + 1);
        if (eresult_set_macro(tn.c_str(), anova_term_name(d, t).c_str(), 0)) return error(950);
        if (t.error >= 0) {
            const std::string en = "errorterm_" + std::to_string(i + 1);
            const std::string ename = anova_term_name(d, d.terms[static_cast<size_t>(t.error)]);
            if (eresult_set_macro(en.c_str(), ename.c_str(), 0)) return error(950);
        }
        const AnovaTermStat &s = st[i];
        const double ss = s.ss < system_missing ? clip(s.ss) : s.ss;
        if (int rc = scalar("ss_", i, ss)) return rc;
        if (int rc = scalar("df_", i, s.df)) return rc;
        if (t.error >= 0) {
            if (int rc = scalar("ssdenom_", i, s.ess < system_missing ? clip(s.ess) : s.ess)) return rc;
            if (int rc = scalar("dfdenom_", i, s.edf)) return rc;
        }
        if (t.error != ANOVA_ERR_ONLY)
            if (int rc = scalar("F_", i, s.F)) return rc;
    }
    return out_break;
}
