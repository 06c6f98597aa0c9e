#include "engine/stats/ivregress.h"

#include <cmath>
#include <cstring>

#include "engine/interp/errors.h"
#include "engine/interp/tokenizer.h"
#include "engine/matrix/inversion.h"
#include "engine/stats/weighted_sums.h"
#include "engine/syntax/varlist.h"
#include "engine/system/numeric_limits.h"
#include "engine/system/settings.h"

namespace {

bool word_at(const char *p, const char *start, const char *w) {
    const size_t n = std::strlen(w);
    return (p == start || p[-1] == ' ') && std::strncmp(p, w, n) == 0 && (p[n] == ' ' || p[n] == '\0');
}

// Sweep in column order; columns with a zero diagonal afterwards are
// dropped.
int sweep_in_order(std::vector<double> *a, int n) {
    if (n <= 0) return 0;
    const int saved = sweep_order_mode;
    sweep_order_mode = 0;
    const int rc = sweep_invert_ld(a->data(), n, 0, n - 1, nullptr, -1);
    sweep_order_mode = saved;
    return rc;
}

}  // namespace

int ivregress_split(const char *text, std::string *rewritten, IvGroup *g) {
    const char *p = text;
    const char *open = nullptr;
    for (; *p && *p != ','; ++p) {
        if (*p == '[' || *p == '"' || word_at(p, text, "if") || word_at(p, text, "in")) break;
        if (*p == '(') {
            open = p;
            break;
        }
    }
    if (open == nullptr) {
        *rewritten = text;
        return 0;
    }
    const char *close = std::strchr(open, ')');
    if (close == nullptr) return error(198);
    // y must be followed by at least one regressor before the group.
    int words = 0;
    for (const char *q = text; q < open; ++q)
        if (*q != ' ' && (q == text || q[-1] == ' ')) ++words;
    if (words < 2) return error(198);
    const char *after = close + 1;
    g->present = true;
    g->inner.assign(open + 1, static_cast<size_t>(close - open - 1));
    *rewritten = std::string(text, static_cast<size_t>(open - text)) + " " + g->inner + " " + after;
    return 0;
}

int ivregress_group_count(const IvGroup &g, int *count) {
    std::string buf = g.inner + ")";
    std::vector<char> text(buf.begin(), buf.end());
    text.push_back('\0');
    Tokenizer t{};
    tok_init(&t, text.data());
    std::vector<int32_t> vars(static_cast<size_t>(maxvar) + 1);
    int32_t n = 0;
    if (int rc = varlist_parse_array(&t, vars.data(), &n, maxvar, ')')) return rc;
    if (n == 0) return error(198);
    *count = n;
    return 0;
}

int ivregress_fit(EstSample *s, int n_group, IvFit *f) {
    const int cons = s->has_cons ? 1 : 0;
    const int K = s->k;                 // columns as built
    const int p = K - n_group - cons;
    std::vector<int> endog, exog, excluded;
    for (int j = 0; j < p; ++j) {
        bool in_group = false;
        for (int m = 0; m < n_group; ++m) in_group = in_group || s->names[static_cast<size_t>(p + m)] == s->names[static_cast<size_t>(j)];
        (in_group ? exog : endog).push_back(j);
    }
    for (int m = 0; m < n_group; ++m) {
        const std::string &nm = s->names[static_cast<size_t>(p + m)];
        bool seen = false;
        for (int j = 0; j < p; ++j) seen = seen || s->names[static_cast<size_t>(j)] == nm;
        for (int e : excluded) seen = seen || s->names[static_cast<size_t>(e)] == nm;
        if (!seen) excluded.push_back(p + m);
    }
    if (exog.size() + excluded.size() < static_cast<size_t>(p)) return err_line("equation/system not identified", 481);
    std::vector<int> xc(endog);
    xc.insert(xc.end(), exog.begin(), exog.end());
    std::vector<int> zc(exog);
    zc.insert(zc.end(), excluded.begin(), excluded.end());
    const size_t P = static_cast<size_t>(p), Q = zc.size(), n = s->obs.size(), KK = static_cast<size_t>(K);

    std::vector<CompSum> mc(KK);
    CompSum my, sw;
    for (size_t i = 0; i < n; ++i) {
        const double w = s->w.empty() ? 1.0 : s->w[i];
        sw.add(w);
        my.add(w * s->y[i]);
        for (size_t j = 0; j < KK; ++j) mc[j].add(w * s->x[i * KK + j]);
    }
    const double W = sw.value();
    std::vector<double> m(KK, 0.0);
    double ybar = 0;
    if (cons) {
        ybar = my.value() / W;
        for (size_t j = 0; j < KK; ++j) m[j] = mc[j].value() / W;
    }
    std::vector<double> XZ(P * Q, 0.0), ZZ(Q * Q, 0.0), Zy(Q, 0.0);
    std::vector<double> xi(P), zi(Q);
    for (size_t i = 0; i < n; ++i) {
        const double w = s->w.empty() ? 1.0 : s->w[i];
        const double *r = &s->x[i * KK];
        for (size_t a = 0; a < P; ++a) xi[a] = r[xc[a]] - m[static_cast<size_t>(xc[a])];
        for (size_t a = 0; a < Q; ++a) zi[a] = r[zc[a]] - m[static_cast<size_t>(zc[a])];
        const double yc = s->y[i] - ybar;
        for (size_t a = 0; a < Q; ++a) {
            const double wz = w * zi[a];
            Zy[a] += wz * yc;
            for (size_t c = a; c < Q; ++c) ZZ[a * Q + c] += wz * zi[c];
            for (size_t c = 0; c < P; ++c) XZ[c * Q + a] += wz * xi[c];
        }
    }
    for (size_t a = 0; a < Q; ++a)
        for (size_t c = 0; c < a; ++c) ZZ[a * Q + c] = ZZ[c * Q + a];
    if (int rc = sweep_in_order(&ZZ, static_cast<int>(Q))) return rc;
    // A = (Z'Z)^- Z'X, instruments by regressors.
    std::vector<double> A(Q * P, 0.0), Pm(P * P, 0.0), py(P, 0.0), za(Q, 0.0);
    for (size_t a = 0; a < Q; ++a) {
        for (size_t j = 0; j < P; ++j) {
            double t = 0;
            for (size_t c = 0; c < Q; ++c) t += ZZ[a * Q + c] * XZ[j * Q + c];
            A[a * P + j] = t;
        }
        double t = 0;
        for (size_t c = 0; c < Q; ++c) t += ZZ[a * Q + c] * Zy[c];
        za[a] = t;
    }
    for (size_t i = 0; i < P; ++i) {
        for (size_t j = 0; j < P; ++j) {
            double t = 0;
            for (size_t a = 0; a < Q; ++a) t += XZ[i * Q + a] * A[a * P + j];
            Pm[i * P + j] = t;
        }
        double t = 0;
        for (size_t a = 0; a < Q; ++a) t += XZ[i * Q + a] * za[a];
        py[i] = t;
    }
    std::vector<double> Pkeep = Pm;
    if (int rc = sweep_in_order(&Pm, static_cast<int>(P))) return rc;

    // The reordered sample: y, the regressors (instrumented first), the
    // constant; and the projected design beside it.
    const size_t k = P + static_cast<size_t>(cons);
    EstSample &pr = f->projected;
    pr.obs = s->obs;
    pr.w = s->w;
    pr.group = s->group;
    pr.n_groups = s->n_groups;
    pr.weight_kind = s->weight_kind;
    pr.n_eff = s->n_eff;
    pr.has_cons = s->has_cons;
    pr.k = static_cast<int>(k);
    pr.x.assign(n * k, 1.0);
    std::vector<double> nx(n * k, 1.0);
    for (size_t i = 0; i < n; ++i) {
        const double *r = &s->x[i * KK];
        for (size_t j = 0; j < P; ++j) {
            nx[i * k + j] = r[xc[j]];
            double t = m[static_cast<size_t>(xc[j])];
            for (size_t a = 0; a < Q; ++a) t += (r[zc[a]] - m[static_cast<size_t>(zc[a])]) * A[a * P + j];
            pr.x[i * k + j] = t;
        }
    }
    std::vector<std::string> names;
    for (int j : xc) names.push_back(s->names[static_cast<size_t>(j)]);
    if (cons) names.emplace_back("_cons");
    std::vector<double> mx(P);
    for (size_t j = 0; j < P; ++j) mx[j] = m[static_cast<size_t>(xc[j])];
    s->x.swap(nx);
    s->names = names;
    pr.names = names;
    s->k = static_cast<int>(k);
    s->omitted.assign(k, 0);

    f->G.assign(k * k, 0.0);
    f->b.assign(k, 0.0);
    f->rank = 0;
    for (size_t a = 0; a < P; ++a) {
        for (size_t c = 0; c < P; ++c) f->G[a * k + c] = Pm[a * P + c];
        double t = 0;
        for (size_t c = 0; c < P; ++c) t += Pm[a * P + c] * py[c];
        f->b[a] = t;
        if (Pm[a * P + a] != 0.0) ++f->rank;
        else {
            s->omitted[a] = 1;
            est_note_collinear(names[a].c_str());
        }
    }
    if (cons) {
        double bc = ybar, gcc = 1 / W;
        for (size_t a = 0; a < P; ++a) {
            double c = 0;
            for (size_t j = 0; j < P; ++j) c -= Pm[a * P + j] * mx[j];
            f->G[a * k + P] = f->G[P * k + a] = c;
            gcc -= mx[a] * c;
            bc -= f->b[a] * mx[a];
        }
        f->G[P * k + P] = gcc;
        f->b[P] = bc;
        ++f->rank;
    }
    CompSum rss, tss;
    for (size_t i = 0; i < n; ++i) {
        const double w = s->w.empty() ? 1.0 : s->w[i];
        double xb = 0;
        for (size_t j = 0; j < k; ++j) xb += s->x[i * k + j] * f->b[j];
        const double e = s->y[i] - xb;
        rss.add(w * e * e);
        const double yc = s->y[i] - ybar;
        tss.add(w * yc * yc);
    }
    f->rss = rss.value();
    f->tss = tss.value();
    const double N = s->n_eff;
    f->df_r = N - f->rank;
    f->df_m = f->rank - cons;
    f->mss = f->tss - f->rss;
    f->mse = f->df_r >= 1 ? f->rss / f->df_r : system_missing;
    f->r2 = f->tss > 0 ? 1 - f->rss / f->tss : system_missing;
    if (f->r2 < 0) f->r2 = system_missing;
    f->F = system_missing;
    if (cons && f->tss > 0 && f->df_m >= 1 && f->mse > 0 && f->mse < system_missing) {
        double q = 0;
        for (size_t a = 0; a < P; ++a)
            for (size_t c = 0; c < P; ++c) q += f->b[a] * Pkeep[a * P + c] * f->b[c];
        f->F = q / (f->df_m * f->mse);
    }
    if (!cons) f->r2 = system_missing;
    f->r2_a = f->r2 < system_missing && f->df_r > 0 ? 1 - (1 - f->r2) * (N - cons) / f->df_r : system_missing;
    f->V.resize(k * k);
    for (size_t i = 0; i < k * k; ++i) f->V[i] = f->mse < system_missing ? f->mse * f->G[i] : system_missing;
    return 0;
}
