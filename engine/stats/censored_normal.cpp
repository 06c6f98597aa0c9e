#include "engine/stats/censored_normal.h"

#include <algorithm>
#include <cstdlib>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/data/dsa_cells.h"
#include "engine/data/dsa_store.h"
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
#include "engine/matrix/inversion.h"
#include "engine/matrix/matrix_store.h"
#include "engine/matrix/matrix_stripes.h"
#include "engine/matrix/stored_results.h"
#include "engine/output/number_format.h"
#include "engine/stats/est_sample.h"
#include "engine/stats/ml_maximize.h"
#include "engine/stats/ml_post.h"
#include "engine/syntax/parse_record.h"
#include "engine/syntax/tsop.h"
#include "engine/system/numeric_limits.h"
#include "engine/system/settings.h"

namespace {

// Beyond these many standard deviations on the uncensored side a censored
// row adds nothing; beyond the tail bound the Mills-ratio series replaces
// ln Phi, which would underflow.
constexpr double SKIP_Z = 6;
constexpr double TAIL_Z = 10;
constexpr double LN_2PI = 1.8378770664093454836;
constexpr int NAME_TEXT_SIZE = 130;
constexpr int SUMMARY_NAME_WIDTH = 8;
constexpr int MAX_SEARCH_STEPS = 60;

enum Cens { LEFT = -1, EXACT = 0, RIGHT = 1 };

struct Censored {
    const EstSample *s = nullptr;
    std::vector<int8_t> cens;
    std::vector<double> point;     // the censoring point (or y) of each row
    bool aweights = false;
    int m = 0;                     // coefficients in use (columns of x from the first)
    bool cons_only = false;        // only the constant column, the last of x
};

int cn_eval(MaximizeOpts *o, const double *th, double *f, double *g, double *H, int mode) {
    const Censored &c = *static_cast<Censored *>(o->model);
    const EstSample &s = *c.s;
    const size_t K = static_cast<size_t>(o->k), m = K - 1, kx = static_cast<size_t>(s.k);
    if (mode) {
        std::fill(g, g + K, 0.0);
        std::fill(H, H + K * K, 0.0);
    }
    const double sigma = th[m];
    if (!(sigma > 0)) {
        *f = system_missing;
        return 0;
    }
    double ll = 0;
    int counter = 0;
    for (size_t i = 0; i < s.obs.size(); ++i) {
        if (break_poll(&counter) && out_break) return out_break;
        const double *xi = s.x.data() + i * kx;
        const double *xs = c.cons_only ? xi + kx - 1 : xi;
        double xb = s.offset.empty() ? 0.0 : s.offset[i];
        for (size_t j = 0; j < m; ++j) xb += xs[j] * th[j];
        const double wv = s.w.empty() ? 1.0 : s.w[i];
        const double si = c.aweights ? 1 / std::sqrt(wv) : 1.0;
        const double w = c.aweights ? 1.0 : wv;
        const double sg = sigma * si;
        const double z = (c.point[i] - xb) / sg;
        const int cs = c.cens[i];
        double l, F, E;
        if (cs == EXACT) {
            l = -0.5 * (z * z + LN_2PI) - std::log(sg);
            F = -z;
            E = -1;
        } else if ((cs == LEFT && z > SKIP_Z) || (cs == RIGHT && z < -SKIP_Z)) {
            continue;
        } else if ((cs == LEFT && z < -TAIL_Z) || (cs == RIGHT && z > TAIL_Z)) {
            const double z2 = z * z;
            const double lambda = std::fabs(z) / (1 - 1 / z2 + 3 / (z2 * z2) - 15 / (z2 * z2 * z2) + 105 / (z2 * z2 * z2 * z2));
            l = -0.5 * (z2 + LN_2PI) - std::log(lambda);
            F = cs == LEFT ? lambda : -lambda;
            E = -F * (z + F);
        } else if (cs == LEFT) {
            const double P = normal_cdf(z);
            l = std::log(P);
            F = normal_density(z) / P;
            E = -F * (z + F);
        } else {
            const double P = normal_cdf(-z);
            l = std::log(P);
            F = -normal_density(z) / P;
            E = -F * (z + F);
        }
        ll += w * l;
        if (!mode) continue;
        for (size_t j = 0; j < m; ++j) {
            g[j] += w * F * xs[j] / sg;
            const double a = xs[j] * (E * w / (sg * sg));
            for (size_t t = j; t < m; ++t) H[j * K + t] -= a * xs[t];
        }
        double q = -F * z / sg;
        if (cs == EXACT) q -= 1 / sg;
        g[m] -= si * (q * w);
        for (size_t j = 0; j < m; ++j) H[j * K + m] -= si * (w * (E * z + F) / (sg * sg)) * xs[j];
        H[m * K + m] -= si * si * (w * (z * (F + E * z) / sg - q) / sg);
    }
    if (mode)
        for (size_t j = 0; j < K; ++j)
            for (size_t t = 0; t < j; ++t) H[j * K + t] = H[t * K + j];
    *f = std::isfinite(ll) ? -ll : system_missing;
    return 0;
}

double objective(MaximizeOpts *o, const std::vector<double> &th) {
    double f = system_missing;
    if (cn_eval(o, th.data(), &f, nullptr, nullptr, 0)) return system_missing;
    return f;
}

// Moves parameter p while the objective improves: additively by doubling
// steps, or multiplicatively for sigma.
int search(MaximizeOpts *o, std::vector<double> *th, size_t p, bool multiplicative) {
    double best = objective(o, *th);
    for (int dir = 0; dir < 2; ++dir) {
        bool moved = false;
        double step = std::fabs((*th)[p]) / 2;
        for (int n = 0; n < MAX_SEARCH_STEPS; ++n) {
            if (out_break) return out_break;
            std::vector<double> t = *th;
            if (multiplicative) t[p] = dir == 0 ? t[p] * 2 : t[p] / 2;
            else t[p] += dir == 0 ? step : -step;
            const double f = objective(o, t);
            if (!(f < best)) break;
            best = f;
            *th = t;
            moved = true;
            step *= 2;
        }
        if (moved) break;
    }
    return 0;
}

// Least squares over all rows, censored ones at their limits, as the
// starting point: from zero slopes Newton steps on (b, sigma) can run to a
// point where the likelihood is not concave and stop there.
int ols_start(const EstSample &s, const Censored &c, std::vector<double> *b) {
    const size_t k = static_cast<size_t>(s.k);
    std::vector<double> xtx;
    est_sample_xtx(s, &xtx);
    std::vector<double> xty(k, 0.0);
    for (size_t i = 0; i < s.obs.size(); ++i) {
        const double w = s.w.empty() ? 1.0 : s.w[i];
        const double y = c.point[i] - (s.offset.empty() ? 0.0 : s.offset[i]);
        for (size_t j = 0; j < k; ++j) xty[j] += w * s.x[i * k + j] * y;
    }
    if (int rc = sweep_invert_ld(xtx.data(), static_cast<int>(k), 0, static_cast<int>(k) - 1, nullptr, -1)) return rc;
    std::vector<double> beta(k, 0.0);
    for (size_t j = 0; j < k; ++j)
        for (size_t t = 0; t < k; ++t) beta[j] += xtx[j * k + t] * xty[t];
    double rss = 0, wsum = 0;
    for (size_t i = 0; i < s.obs.size(); ++i) {
        const double w = s.w.empty() ? 1.0 : s.w[i];
        double e = c.point[i] - (s.offset.empty() ? 0.0 : s.offset[i]);
        for (size_t j = 0; j < k; ++j) e -= s.x[i * k + j] * beta[j];
        rss += w * e * e;
        wsum += w;
    }
    const double sd = std::sqrt(rss / wsum);
    if (!(sd > 0) || !std::isfinite(sd)) return 0;
    for (size_t j = 0; j < k; ++j) (*b)[j] = beta[j];
    (*b)[k] = sd;
    return 0;
}

void summary_line(bool *first, double n, const char *kind, const std::string &tail) {
    if (!(n > 0)) return;
    char buf[64];
    out_class = OUT_TEXT;
    out_text(*first ? "  Obs. summary:  " : "                 ");
    *first = false;
    out_class = OUT_RESULT;
    out_text(format_number_to(buf, "%9.0g", n));
    out_class = OUT_TEXT;
    std::string t = std::string(kind) + "censored observation" + (n == 1 ? " " : "s") + tail;
    out_text(t.c_str());
    out_newline();
}

std::string limit_text(const char *dep, const char *op, double v) {
    char buf[64];
    std::string num = format_number_to(buf, "%9.0g", v);
    num.erase(0, num.find_first_not_of(' '));
    return std::string(" at ") + abbrev_varname(dep, SUMMARY_NAME_WIDTH) + op + num;
}

int display(bool tobit, bool coef, const CoefTableOpts *disp) {
    if (est_kind != (tobit ? EST_KIND_TOBIT : EST_KIND_CNREG)) return error(301);
    if (!coef) return 0;
    char dep[NAME_TEXT_SIZE] = {};
    eresult_get_macro("depvar", dep, sizeof dep);
    esthdr_show_posted(tobit ? "Tobit estimates" : "Censored normal regression");
    if (int rc = coeftab_show(false, true, "Coef.", nullptr, disp)) return rc;
    out_newline();
    bool first = true;
    char llopt[64] = {}, ulopt[64] = {};
    const bool has_ll = tobit && eresult_get_macro("llopt", llopt, sizeof llopt) && llopt[0];
    const bool has_ul = tobit && eresult_get_macro("ulopt", ulopt, sizeof ulopt) && ulopt[0];
    summary_line(&first, eresult_get_scalar("N_lc"), "  left-", has_ll ? limit_text(dep, "<=", std::atof(llopt)) : "");
    summary_line(&first, eresult_get_scalar("N_unc"), "     un", "");
    summary_line(&first, eresult_get_scalar("N_rc"), " right-", has_ul ? limit_text(dep, ">=", std::atof(ulopt)) : "");
    return 0;
}

}  // namespace

int tobit_cmd(int mode) {
    const bool tobit = mode == 1;
    rresult_reset();
    ParseRecord *rec = &cmd_parse;
    if (int rc = est_parse_byable(rec, WEIGHT_FW | WEIGHT_AW | WEIGHT_IW, false)) return rc;
    const bool coef = opt_switch(&cmd_tok, rec, "coef", 3, 1) == 1;
    if (int rc = opt_level(&cmd_tok, rec, 1)) return rc;
    CoefTableOpts disp;
    if (int rc = coeftab_parse_display(rec, &disp)) return rc;
    if (!rec->has_varlist) {
        if (int rc = opt_check_leftover(&cmd_tok, rec)) return rc;
        return display(tobit, coef, &disp);
    }
    const bool cons = opt_switch(&cmd_tok, rec, "constant", 5, 1) == 1;
    if (rec->nvars < 2 && !cons) return error(102);
    MaximizeOpts o;
    if (int rc = maximize_opts_parse(&cmd_tok, rec, &o, 3)) return rc;
    double ll = system_missing, ul = system_missing;
    bool ll_given = false, ul_given = false;
    int32_t cvar = 0;
    if (tobit) {
        double v = system_missing;
        if (opt_numbers(&cmd_tok, rec, "ll", 2, &v, 1, true) == 1) ll_given = true, ll = v;
        else if (opt_switch(&cmd_tok, rec, "ll", 2, 0) == 1) ll_given = true;
        v = system_missing;
        if (opt_numbers(&cmd_tok, rec, "ul", 2, &v, 1, true) == 1) ul_given = true, ul = v;
        else if (opt_switch(&cmd_tok, rec, "ul", 2, 0) == 1) ul_given = true;
    } else {
        opt_varlist(&cmd_tok, rec, "censored", 3, &cvar, 1);
    }
    if (int rc = opt_check_leftover(&cmd_tok, rec)) return rc;
    if (tobit && !ll_given && !ul_given) return err_line("must specify at least one of ll() or ul()", 198);
    if (!tobit && cvar <= 0) return err_line("option censored() required", 198);

    const std::string cname = cvar > 0 ? dsa_var_name(dsa_current, cvar) : "";
    EstSample s;
    if (int rc = est_sample_build(rec, 1, cons, 0, &s, o.offset_var)) return by_ignore_noobs_rc(rc);
    Censored c;
    c.s = &s;
    c.aweights = s.weight_kind == WEIGHT_AW && !s.w.empty();
    if (!tobit) {
        // A row whose censoring indicator is missing leaves the sample.
        EstSample kept = s;
        kept.obs.clear(), kept.y.clear(), kept.x.clear(), kept.w.clear(), kept.offset.clear();
        const size_t kx = static_cast<size_t>(s.k);
        for (size_t i = 0; i < s.obs.size(); ++i) {
            const double cv = dsa_get_num(dsa_current, cvar, s.obs[i]);
            if (num_is_missing_or_nan(cv)) continue;
            kept.obs.push_back(s.obs[i]);
            kept.y.push_back(s.y[i]);
            kept.x.insert(kept.x.end(), s.x.begin() + static_cast<long>(i * kx), s.x.begin() + static_cast<long>((i + 1) * kx));
            if (!s.w.empty()) kept.w.push_back(s.w[i]);
            if (!s.offset.empty()) kept.offset.push_back(s.offset[i]);
            c.cens.push_back(static_cast<int8_t>(cv < 0 ? LEFT : cv > 0 ? RIGHT : EXACT));
        }
        if (kept.obs.empty()) return by_ignore_noobs_rc(error(2000));
        kept.n_eff = s.weight_kind == WEIGHT_FW && !s.w.empty() ? 0 : static_cast<double>(kept.obs.size());
        if (kept.n_eff == 0)
            for (double w : kept.w) kept.n_eff += w;
        s = std::move(kept);
    }
    if (tobit) {
        const auto [mn, mx] = std::minmax_element(s.y.begin(), s.y.end());
        if (ll_given && ll >= system_missing) ll = *mn;
        if (ul_given && ul >= system_missing) ul = *mx;
        for (double y : s.y)
            c.cens.push_back(static_cast<int8_t>(ll_given && y <= ll ? LEFT : ul_given && y >= ul ? RIGHT : EXACT));
    }
    for (size_t i = 0; i < s.y.size(); ++i)
        c.point.push_back(!tobit || c.cens[i] == EXACT ? s.y[i] : c.cens[i] == LEFT ? ll : ul);
    double n_lc = 0, n_unc = 0, n_rc = 0, S1 = 0, S2 = 0, U = 0;
    for (size_t i = 0; i < s.y.size(); ++i) {
        const double w = s.w.empty() ? 1.0 : s.w[i];
        const double cnt = c.aweights ? 1.0 : w;
        (c.cens[i] == LEFT ? n_lc : c.cens[i] == RIGHT ? n_rc : n_unc) += cnt;
        // The constant-only start is taken net of the offset.
        const double y = s.y[i] - (s.offset.empty() ? 0.0 : s.offset[i]);
        if (c.cens[i] == EXACT) S1 += w * y, S2 += w * y * y, U += w;
    }
    if (n_unc == 0) {
        out_class = OUT_TEXT;
        out_text("no uncensored observations");
        out_newline();
        return 2000;
    }
    est_sample_collinear(&s, true);
    if (o.log) out_newline();
    const int p = s.k - (cons ? 1 : 0);
    const int K = s.k + 1;
    if (!(s.n_eff > K)) return error(2001);
    o.model = &c;
    std::vector<double> b(static_cast<size_t>(K), 0.0);
    double ll_0 = system_missing;
    if (cons) {
        const double b0 = S1 / U;
        double s0 = std::sqrt(S2 / U - b0 * b0);
        if (!(s0 > 0) || !std::isfinite(s0)) s0 = 1;
        std::vector<double> th = {b0, s0};
        MaximizeOpts o0 = o;
        o0.k = 2;
        c.cons_only = true;
        if (int rc = search(&o0, &th, 0, false)) return rc;
        if (int rc = search(&o0, &th, 1, true)) return rc;
        o0.log = false;
        std::vector<double> g0(2), H0(4);
        const int rc0 = maximize_loglik(&o0, cn_eval, th.data(), g0.data(), H0.data());
        c.cons_only = false;
        if (rc0 == out_break && rc0) return rc0;
        if (rc0 || o0.state == ML_STATE_LIMIT || o0.state == ML_STATE_NOT_CONCAVE) {
            est_clear_all();
            return err_line("starting values not feasible", 1400);
        }
        ll_0 = o0.maximum;
        b[static_cast<size_t>(p)] = th[0];
        b[static_cast<size_t>(K - 1)] = th[1];
    } else {
        b[static_cast<size_t>(K - 1)] = std::sqrt(S2 / U);
    }
    if (p > 0)
        if (int rc = ols_start(s, c, &b)) return rc;
    o.k = K;
    std::vector<double> g(static_cast<size_t>(K)), H(static_cast<size_t>(K) * static_cast<size_t>(K));
    if (int rc = maximize_loglik(&o, cn_eval, b.data(), g.data(), H.data())) {
        est_clear_all();
        return rc == 430 ? error(430) : rc;
    }
    if (o.state == ML_STATE_NOT_CONCAVE)
        for (int j = 0; j < K; ++j) H[static_cast<size_t>(j) * static_cast<size_t>(K) + static_cast<size_t>(j)] = 0;

    EstSample post = s;
    post.k = K;
    post.names.push_back("_se");
    if (int rc = est_post(post, b, H, tobit ? "tobit" : "cnreg", tobit ? EST_KIND_TOBIT : EST_KIND_CNREG, rec))
        return rc;
    const double df_m = K - 2 + (cons ? 0 : 1);
    const double chi2 = ll_0 < system_missing && o.maximum < system_missing ? 2 * (o.maximum - ll_0) : system_missing;
    struct {
        const char *name;
        double v;
        bool keep;
    } const scalars[] = {{"ll", o.maximum, true},
                         {"ll_0", ll_0, cons},
                         {"df_m", df_m, true},
                         {"df_r", s.n_eff - df_m, true},
                         {"chi2", chi2, cons},
                         {"r2_p", cons && ll_0 != 0 ? 1 - o.maximum / ll_0 : system_missing, cons},
                         {"N_lc", n_lc, true},
                         {"N_unc", n_unc, true},
                         {"N_rc", n_rc, true}};
    for (const auto &t : scalars)
        if (t.keep)
            if (int rc = est_put_scalar(t.name, t.v)) return rc;
    if (int rc = ml_post_fit(o, static_cast<double>(K))) return rc;
    char num[64];
    if (tobit && ll_given) {
        std::snprintf(num, sizeof num, "%.17g", ll);
        if (int rc = est_put_macro("llopt", num)) return rc;
    }
    if (tobit && ul_given) {
        std::snprintf(num, sizeof num, "%.17g", ul);
        if (int rc = est_put_macro("ulopt", num)) return rc;
    }
    if (!tobit)
        if (int rc = est_put_macro("censored", cname.c_str())) return rc;
    if (o.offset_var > 0)
        if (int rc = est_put_macro("offset", tsop_var_name(nullptr, o.offset_var))) return rc;
    const char *macros[][2] = {{"chi2type", "LR"},
                               {"crittype", o.criterion},
                               {"title", tobit ? "Tobit regression" : "Censored-normal regression"},
                               {"predict", "tobit_p"},
                               {"properties", "b V"}};
    for (const auto &mc : macros)
        if (int rc = est_put_macro(mc[0], mc[1])) return rc;
    if (int rc = display(tobit, coef, &disp)) return rc;
    return ml_fit_rc(o);
}
