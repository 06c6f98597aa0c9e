#include "engine/stats/gee_iterate.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "engine/data/dsa_cells.h"
#include "engine/data/dsa_store.h"
#include "engine/expr/math_kernels.h"
#include "engine/expr/num_normal.h"
#include "engine/interp/break_poll.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/macro_store.h"
#include "engine/interp/options.h"
#include "engine/interp/output_prims.h"
#include "engine/matrix/inversion.h"
#include "engine/matrix/matrix_store.h"
#include "engine/matrix/scalars.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/numeric_limits.h"
#include "engine/system/settings.h"

namespace {

constexpr int GEE_NAME_SIZE = 129;
constexpr int GEE_MACRO_SIZE = 129;
constexpr double POWER_ZERO = 1e-15;
constexpr double BINOM_VAR_FLOOR = 1e-24;
constexpr double INV_SQRT_2PI = 0.3989422804014327;
constexpr int RC_DIVERGING = 430;

enum GeeLink { L_LOG = 1, L_LOGIT, L_RECIP, L_PROBIT, L_IDENTITY, L_CLOGLOG, L_NBINOM, L_POWER, L_OPOWER };
enum GeeFamily { F_POISS = 1, F_BINOM, F_GAMMA, F_GAUSS, F_NBINOM, F_IGAUSS };

struct Word {
    const char *word;
    int code;
};
constexpr Word kLinks[] = {{"log", L_LOG},         {"logit", L_LOGIT},   {"recip", L_RECIP},
                           {"probit", L_PROBIT},   {"cloglog", L_CLOGLOG}, {"nbinom", L_NBINOM},
                           {"power", L_POWER},     {"opower", L_OPOWER}};
constexpr Word kFamilies[] = {{"poiss", F_POISS}, {"binom", F_BINOM},   {"gamma", F_GAMMA},
                              {"gauss", F_GAUSS}, {"nbinom", F_NBINOM}, {"igauss", F_IGAUSS}};

int lookup(const Word *table, size_t n, const char *w, int dflt) {
    for (size_t i = 0; i < n; ++i)
        if (std::strcmp(table[i].word, w) == 0) return table[i].code;
    return dflt;
}

double macro_number(const char *key) {
    char buf[GEE_MACRO_SIZE];
    macro_get_n(key, buf, sizeof buf);
    char *end = nullptr;
    const double x = std::strtod(buf, &end);
    return end == buf ? 0 : x;
}

bool bad(double x) { return !(x < system_missing) || std::isnan(x) || std::isinf(x) || x <= -system_missing; }

struct Fit {
    int mu_var = 0, n_var = 0, w_var = 0, y_var = 0, score_var = 0, by_var = 0, t_var = 0;
    std::vector<int> xvars;
    int k = 0, p = 0, n = 0;
    bool cons = true, robust = false, fwt = false, has_phi = false, indep = false;
    double phi = 0, knb = 0, power = 0;
    int link = L_IDENTITY, family = F_GAUSS;
    std::vector<double> b1, R;     // 1 x p, n x n
    std::vector<double> rinv;      // n x n, for the current pattern
    std::vector<unsigned char> pattern;
    std::vector<double> xx, xy;    // p x p (upper triangle used), xy p x 1 or p x p
    int poll = 0;
};

struct RowLink {
    double mu, d, sfac;
    bool diverged;
};

// mu, the row factor d and (with score) the score factor of one row.
RowLink row_link(const Fit &f, double eta, double N, bool want_score, bool *cons_phi, double *phi_value) {
    RowLink r{eta, 1, 1, false};
    auto fail = [&](double x) {
        if (bad(x)) r.diverged = true;
    };
    const double p = f.power, k = f.knb;
    *cons_phi = false;
    const bool pzero = std::fabs(p) <= POWER_ZERO;
    int link = f.link;
    if (link == L_OPOWER && pzero) link = L_LOGIT;
    switch (link) {
    case L_LOG: {
        const double e = safe_exp(eta);
        fail(e);
        r.mu = e;
        r.d = r.mu;
        break;
    }
    case L_LOGIT: {
        const double e = safe_exp(eta);
        r.mu = N * e / (1 + e);
        r.d = r.mu * (1 - r.mu / N);
        fail(r.mu);
        fail(r.d);
        break;
    }
    case L_RECIP:
        r.mu = 1 / eta;
        r.d = -r.mu * r.mu;
        fail(r.mu);
        fail(r.d);
        fail(1 / r.mu);
        break;
    case L_PROBIT: {
        const double Phi = normal_cdf(eta);
        const double phi = safe_exp(-0.5 * eta * eta) * INV_SQRT_2PI;
        fail(Phi);
        fail(phi);
        r.mu = N * Phi;
        r.d = N * phi;
        fail(r.mu);
        fail(r.d);
        *cons_phi = true;
        *phi_value = phi;
        break;
    }
    case L_CLOGLOG: {
        const double e = safe_exp(eta);
        fail(e);
        r.mu = N * (1 - std::exp(-e));
        r.d = safe_exp(eta - e);
        fail(r.mu);
        fail(r.d);
        break;
    }
    case L_NBINOM: {
        const double e = safe_exp(eta);
        fail(e);
        r.mu = k * e / (1 - e);
        r.d = r.mu / (1 - e);
        fail(r.mu);
        break;
    }
    case L_POWER:
        if (!pzero) {
            fail(eta);
            r.mu = safe_pow(eta, 1 / p);
            fail(r.mu);
            r.d = r.mu / (p * eta);
            fail(r.d);
        } else {
            const double e = safe_exp(eta);
            fail(e);
            r.mu = e;
            r.d = e;
            fail(r.mu / N);
        }
        break;
    case L_OPOWER: {
        const double o = safe_pow(1 + p * eta, 1 / p);
        fail(o);
        r.mu = N * o / (1 + o);
        r.d = N * (o / (1 + p * eta)) / ((1 + o) * (1 + o));
        fail(r.d / N);
        break;
    }
    default:
        break;
    }
    if (!want_score || r.diverged) return r;
    const double mu = r.mu;
    const int fam = f.family;
    double s = 1;
    bool test = true;
    switch (link) {
    case L_LOG:
        switch (fam) {
        case F_BINOM: s = eta == 1 ? 1 : 1 / (N * (1 - mu)); break;
        case F_GAMMA: s = 1 / mu; break;
        case F_GAUSS: s = mu; test = false; break;
        case F_NBINOM: s = 1 / (1 + k * mu); break;
        case F_IGAUSS: s = 1 / (mu * mu); break;
        default: s = 1; test = false;
        }
        break;
    case L_RECIP:
        switch (fam) {
        case F_POISS: s = -mu; test = false; break;
        case F_BINOM: s = -N / (N / mu - 1); break;
        case F_GAMMA: s = -1; test = false; break;
        case F_GAUSS: s = -mu * mu; test = false; break;
        case F_NBINOM: s = -1 / (k + 1 / mu); break;
        default: s = -1 / mu; test = false;
        }
        break;
    case L_PROBIT: {
        const double Phi = normal_cdf(eta);
        s = *phi_value / (Phi * (1 - Phi));
        break;
    }
    case L_IDENTITY:
        if (fam == F_BINOM) s = N == 1 ? 1 : 1 / (N - 1);
        else test = false;
        break;
    case L_CLOGLOG: s = N * safe_exp(eta) / mu; break;
    case L_POWER:
        if (!pzero) {
            const double pe = p * eta;
            switch (fam) {
            case F_POISS: s = 1 / pe; break;
            case F_BINOM: s = 1 / (pe * (1 - mu / N)); break;
            case F_GAMMA: s = 1 / (pe * mu); break;
            case F_GAUSS: s = mu / pe; test = false; break;
            case F_NBINOM: s = 1 / (pe * (1 + k * eta * eta)); break;
            default: s = 1 / (pe * mu * mu);
            }
        } else {
            switch (fam) {
            case F_BINOM: s = 1 / (1 - mu / N); test = false; break;
            case F_GAMMA: s = 1 / mu; break;
            case F_GAUSS: s = mu; test = false; break;
            case F_NBINOM: s = 1 / (1 + k * mu); break;
            case F_IGAUSS: s = 1 / (mu * mu); break;
            default: s = 1; test = false;
            }
        }
        break;
    case L_OPOWER:
        if (f.link == L_OPOWER && !pzero) {
            const double o = safe_pow(1 + p * eta, 1 / p);
            s = (N / (1 + p * eta)) / ((1 + o) * N - o);
        } else {
            s = 1;
            test = false;
        }
        break;
    default:
        s = 1;
        test = false;
    }
    r.sfac = s;
    if (test) fail(s);
    return r;
}

int diverging() {
    out_class = OUT_ERROR;
    out_text("estimates diverging");
    out_newline();
    return RC_DIVERGING;
}

int poll(Fit &f) {
    if (break_poll(&f.poll) && out_break) return out_break;
    return 0;
}

// The inverse of R at the time positions present in the panel; unchanged
// when the positions are those of the previous panel.
int panel_rinv(Fit &f, const std::vector<int> &pos) {
    std::vector<unsigned char> marks(static_cast<size_t>(f.n), 0);
    for (int q : pos) marks[static_cast<size_t>(q)] = 1;
    if (marks == f.pattern) return 0;
    f.pattern = marks;
    std::vector<int> present;
    for (int i = 0; i < f.n; ++i)
        if (marks[static_cast<size_t>(i)]) present.push_back(i);
    const int c = static_cast<int>(present.size());
    std::vector<double> block(static_cast<size_t>(c) * c);
    for (int a = 0; a < c; ++a)
        for (int b = 0; b < c; ++b)
            block[static_cast<size_t>(a) * c + b] = f.R[static_cast<size_t>(present[a]) * f.n + present[b]];
    if (c > 0)
        if (int rc = sweep_invert_ld(block.data(), c, 0, c - 1, nullptr, -1)) return rc;
    std::fill(f.rinv.begin(), f.rinv.end(), 0.0);
    for (int a = 0; a < c; ++a)
        for (int b = 0; b < c; ++b)
            f.rinv[static_cast<size_t>(present[a]) * f.n + present[b]] = block[static_cast<size_t>(a) * c + b];
    return 0;
}

int fit_panel(Fit &f, int first, int last) {
    if (int rc = poll(f)) return rc;
    const int m = last - first + 1;
    if (m > f.n) return error(134);
    const int p = f.p, k = f.k;
    // Time positions; a time outside 1..n, or one taken twice, cannot be
    // matched with R.
    std::vector<int> pos(static_cast<size_t>(m));
    std::vector<unsigned char> taken(static_cast<size_t>(f.n), 0);
    for (int r = 0; r < m; ++r) {
        int q = r;
        if (f.t_var) {
            const double tv = dsa_get_num(dsa_current, f.t_var, first + r);
            if (!(tv >= 1 && tv < f.n + 1)) return 9651;
            q = static_cast<int>(std::floor(tv)) - 1;
        }
        if (taken[static_cast<size_t>(q)]) return 9651;
        taken[static_cast<size_t>(q)] = 1;
        pos[static_cast<size_t>(r)] = q;
    }
    if (int rc = panel_rinv(f, pos)) return rc;
    auto Ri = [&](int a, int b) { return f.rinv[static_cast<size_t>(pos[a]) * f.n + pos[b]]; };

    std::vector<double> X(static_cast<size_t>(m) * p), resid(static_cast<size_t>(m)), var(static_cast<size_t>(m), 1),
        scale(static_cast<size_t>(m), 1), sfac(static_cast<size_t>(m), 1);
    auto x = [&](int r, int j) -> double & { return X[static_cast<size_t>(r) * p + j]; };
    for (int r = 0; r < m; ++r) {
        const int o = first + r;
        for (int j = 0; j < k; ++j) x(r, j) = dsa_get_num(dsa_current, f.xvars[static_cast<size_t>(j)], o);
        if (f.cons) x(r, k) = 1;
        const double eta = dsa_get_num(dsa_current, f.mu_var, o);
        const double N = dsa_get_num(dsa_current, f.n_var, o);
        bool cons_phi = false;
        double phi_value = 0;
        const RowLink l = row_link(f, eta, N, f.score_var != 0, &cons_phi, &phi_value);
        if (l.diverged) return diverging();
        sfac[static_cast<size_t>(r)] = l.sfac;
        if (f.link != L_IDENTITY) dsa_set_num(dsa_current, f.mu_var, o, l.mu);
        for (int j = 0; j < k; ++j) x(r, j) *= l.d;
        if (f.cons) x(r, k) = cons_phi ? phi_value : l.d;
        const double y = dsa_get_num(dsa_current, f.y_var, o);
        double z = y - l.mu;
        if (!f.has_phi)
            for (int j = 0; j < p; ++j) z += x(r, j) * f.b1[static_cast<size_t>(j)];
        resid[static_cast<size_t>(r)] = z;
        double v = 1;
        switch (f.family) {
        case F_POISS: v = l.mu; break;
        case F_BINOM: {
            const double pr = l.mu / N;
            v = N * std::fmax(pr * (1 - pr), BINOM_VAR_FLOOR);
            break;
        }
        case F_GAMMA: v = l.mu * l.mu; break;
        case F_NBINOM: v = l.mu * (1 + l.mu / f.knb); break;
        case F_IGAUSS: v = l.mu * l.mu * l.mu; break;
        default: break;
        }
        var[static_cast<size_t>(r)] = v;
        if (f.family != F_GAUSS) {
            const double s = 1 / safe_sqrt(v);
            scale[static_cast<size_t>(r)] = s;
            for (int j = 0; j < p; ++j) x(r, j) *= s;
            resid[static_cast<size_t>(r)] *= s;
        }
    }
    if (int rc = poll(f)) return rc;
    const double w0 = dsa_get_num(dsa_current, f.w_var, first);
    if (f.has_phi && w0 != 0) {
        double ss = 0;
        for (double e : resid) ss += e * e;
        f.phi += w0 * w0 * ss / (m * w0);
    }
    // O = X' R^-1 (p x m), scaled by w when the robust middle sum asks.
    std::vector<double> O(static_cast<size_t>(p) * m);
    auto make_o = [&](double factor, bool identity) {
        for (int j = 0; j < p; ++j)
            for (int r = 0; r < m; ++r) {
                double s = 0;
                if (identity) s = x(r, j);
                else
                    for (int q = 0; q < m; ++q) s += x(q, j) * Ri(q, r);
                O[static_cast<size_t>(j) * m + r] = factor * s;
            }
    };
    make_o(1, f.indep);
    if (int rc = poll(f)) return rc;
    auto XX = [&](int a, int b) -> double & { return f.xx[static_cast<size_t>(a) * p + b]; };
    auto XY = [&](int a, int b) -> double & { return f.xy[static_cast<size_t>(a) * (f.has_phi ? p : 1) + b]; };
    if (!f.has_phi) {
        for (int a = 0; a < p; ++a) {
            double s = 0;
            for (int r = 0; r < m; ++r)
                s += resid[static_cast<size_t>(r)] * dsa_get_num(dsa_current, f.w_var, first + r) * O[static_cast<size_t>(a) * m + r];
            XY(a, 0) += s;
            for (int b = a; b < p; ++b) {
                double t = 0;
                for (int r = 0; r < m; ++r)
                    t += x(r, a) * dsa_get_num(dsa_current, f.w_var, first + r) * O[static_cast<size_t>(b) * m + r];
                XX(a, b) += t;
            }
        }
        return out_break;
    }
    std::vector<double> u(static_cast<size_t>(p));
    auto scores = [&]() {
        for (int a = 0; a < p; ++a) {
            double s = 0;
            for (int r = 0; r < m; ++r) s += O[static_cast<size_t>(a) * m + r] * resid[static_cast<size_t>(r)];
            u[static_cast<size_t>(a)] = s;
        }
    };
    double mult = w0;
    if (f.robust) {
        make_o(f.fwt ? 1 : w0, false);
        if (!f.fwt) mult = 1;
    }
    scores();
    for (int a = 0; a < p; ++a)
        for (int b = a; b < p; ++b) {
            XY(a, b) += mult * u[static_cast<size_t>(a)] * u[static_cast<size_t>(b)];
            double t = 0;
            for (int r = 0; r < m; ++r) t += x(r, a) * O[static_cast<size_t>(b) * m + r];
            XX(a, b) += (f.robust && !f.fwt ? 1 : w0) * t;
        }
    if (f.score_var) {
        for (int r = 0; r < m; ++r) {
            double s = 0;
            const double factor = f.link == L_IDENTITY ? scale[static_cast<size_t>(r)]
                                                       : scale[static_cast<size_t>(r)] * var[static_cast<size_t>(r)] * sfac[static_cast<size_t>(r)];
            for (int q = 0; q < m; ++q) s += resid[static_cast<size_t>(q)] * factor * Ri(r, q);
            dsa_set_num(dsa_current, f.score_var, first + r, s);
        }
    }
    return out_break;
}

int one_var(ParseRecord *rec, const char *name, int minabbrev, int *var) {
    int32_t v[2] = {0, 0};
    *var = opt_varlist(&cmd_tok, rec, name, minabbrev, v, 1) == 1 ? v[0] : 0;
    return *var;
}

int read_matrix(const char *name, int rows, int cols, std::vector<double> *out) {
    MatrixView v;
    if (!matrix_find(name, &v)) return err_matrix_not_found(name);
    if (v.rows != rows || v.cols != cols) return error(503);
    out->assign(static_cast<size_t>(rows) * cols, 0.0);
    matrix_view_to_dense(&v, out->data());
    return 0;
}

}  // namespace

int gee_bt_cmd(int) {
    ParseRecord *rec = &cmd_parse;
    parse_record_reset_specs(rec);
    rec->varlist_spec = CLAUSE_OPTIONAL;
    rec->if_spec = CLAUSE_NOT_ALLOWED;
    rec->in_spec = CLAUSE_NOT_ALLOWED;
    rec->weight_spec = CLAUSE_NOT_ALLOWED;
    rec->by_spec = CLAUSE_NOT_ALLOWED;
    rec->options_spec = CLAUSE_OPTIONAL;
    if (int rc = parse_std_syntax(&cmd_tok, rec)) return rc;
    opt_clear_marks(rec);
    Fit f;
    // No varlist means no regressors, not every variable.
    if (rec->has_varlist)
        for (int i = 0; i < rec->nvars; ++i) f.xvars.push_back(rec->vl_vr[i]);
    f.k = static_cast<int>(f.xvars.size());
    const bool need[] = {one_var(rec, "mui", 3, &f.mu_var) != 0, one_var(rec, "N", 1, &f.n_var) != 0,
                         one_var(rec, "by", 2, &f.by_var) != 0, one_var(rec, "wvar", 4, &f.w_var) != 0,
                         one_var(rec, "depv", 4, &f.y_var) != 0};
    one_var(rec, "score", 5, &f.score_var);
    one_var(rec, "t", 1, &f.t_var);
    f.robust = opt_switch(&cmd_tok, rec, "robust", 6, 0) != 0;
    f.fwt = opt_switch(&cmd_tok, rec, "fwt", 3, 0) != 0;
    char phi_name[GEE_NAME_SIZE], xx_name[GEE_NAME_SIZE], xy_name[GEE_NAME_SIZE], b1_name[GEE_NAME_SIZE],
        r_name[GEE_NAME_SIZE];
    opt_words(&cmd_tok, rec, "phi", 3, phi_name, GEE_NAME_SIZE, 1);
    opt_words(&cmd_tok, rec, "xx", 2, xx_name, GEE_NAME_SIZE, 1);
    opt_words(&cmd_tok, rec, "xy", 2, xy_name, GEE_NAME_SIZE, 1);
    opt_words(&cmd_tok, rec, "b1", 2, b1_name, GEE_NAME_SIZE, 1);
    opt_words(&cmd_tok, rec, "R", 1, r_name, GEE_NAME_SIZE, 1);
    f.n = opt_int(&cmd_tok, rec, "n", 1, -1);
    if (int rc = opt_check_leftover(&cmd_tok, rec)) return rc;
    for (bool ok : need)
        if (!ok) return error(198);
    if (!xx_name[0] || !xy_name[0] || !b1_name[0] || !r_name[0]) return error(198);
    if (int rc = check_range_int("n", f.n, 1, matsize)) return rc;
    f.has_phi = phi_name[0] != '\0';

    char word[GEE_MACRO_SIZE];
    f.link = lookup(kLinks, sizeof kLinks / sizeof kLinks[0], macro_get_n("S_X_link", word, sizeof word), L_IDENTITY);
    f.family = lookup(kFamilies, sizeof kFamilies / sizeof kFamilies[0], macro_get_n("S_X_mvar", word, sizeof word), 0);
    if (f.family == 0) return error(198);
    f.indep = std::strcmp(macro_get_n("S_X_corr", word, sizeof word), "indep") == 0;
    f.knb = macro_number("S_X_nba");
    f.power = macro_number("S_X_pow");
    f.cons = std::strcmp(macro_get_n("S_X_con", word, sizeof word), "0") != 0;
    f.p = f.k + (f.cons ? 1 : 0);
    if (f.p < 1) return error(198);

    matrix_namespace = MATNS_PLAIN;
    if (int rc = read_matrix(b1_name, 1, f.p, &f.b1)) return rc;
    if (int rc = read_matrix(r_name, f.n, f.n, &f.R)) return rc;
    if (f.has_phi)
        if (int rc = scalar_get(phi_name, &f.phi, true)) return rc;
    try {
        f.xx.assign(static_cast<size_t>(f.p) * f.p, 0.0);
        f.xy.assign(static_cast<size_t>(f.p) * (f.has_phi ? f.p : 1), 0.0);
        f.rinv.assign(static_cast<size_t>(f.n) * f.n, 0.0);
        f.pattern.assign(static_cast<size_t>(f.n), 0);
    } catch (const std::bad_alloc &) {
        return error(909);
    }
    int rc = 0;
    for (int first = 1; first <= cur_N && rc == 0;) {
        const double g = dsa_get_num(dsa_current, f.by_var, first);
        int last = first;
        while (last < cur_N && dsa_get_num(dsa_current, f.by_var, last + 1) == g) ++last;
        rc = fit_panel(f, first, last);
        first = last + 1;
    }
    // The sums reached so far are stored also after a failure.
    const int p = f.p;
    auto sym = [&](std::vector<double> &a) {
        for (int i = 0; i < p; ++i)
            for (int j = 0; j < i; ++j) a[static_cast<size_t>(i) * p + j] = a[static_cast<size_t>(j) * p + i];
    };
    sym(f.xx);
    MatrixView v;
    if (int src = matrix_create(&v, xx_name, MAT_SYMMETRIC, p, p)) return src;
    if (matrix_store(xx_name, MAT_SYMMETRIC, f.xx.data(), p, 0, p - 1, 0, p - 1) == nullptr) return 950;
    if (f.has_phi) {
        sym(f.xy);
        if (int src = matrix_create(&v, xy_name, MAT_SYMMETRIC, p, p)) return src;
        if (matrix_store(xy_name, MAT_SYMMETRIC, f.xy.data(), p, 0, p - 1, 0, p - 1) == nullptr) return 950;
        if (int src = scalar_set(phi_name, f.phi)) return src;
    } else {
        if (int src = matrix_create(&v, xy_name, MAT_DENSE, p, 1)) return src;
        if (matrix_store(xy_name, MAT_DENSE, f.xy.data(), 1, 0, p - 1, 0, 0) == nullptr) return 950;
    }
    return rc;
}
