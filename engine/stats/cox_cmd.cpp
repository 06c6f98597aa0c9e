#include "engine/stats/cox_cmd.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <map>
#include <numeric>
#include <tuple>
#include <string>
#include <vector>

#include "engine/data/dsa_cells.h"
#include "engine/data/ds_changes.h"
#include "engine/data/dsa_store.h"
#include "engine/data/vars_brought_in.h"
#include "engine/data/storage_type.h"
#include "engine/expr/expr_compile.h"
#include "engine/expr/expr_eval.h"
#include "engine/expr/expr_program.h"
#include "engine/expr/math_kernels.h"
#include "engine/expr/num_normal.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/macro_store.h"
#include "engine/interp/names.h"
#include "engine/interp/options.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/scope_guard.h"
#include "engine/interp/tokenizer.h"
#include "engine/interp/var_lookup.h"
#include "engine/matrix/estimation_header.h"
#include "engine/matrix/inversion.h"
#include "engine/matrix/matrix_store.h"
#include "engine/matrix/matrix_stripes.h"
#include "engine/matrix/scalars.h"
#include "engine/matrix/stored_results.h"
#include "engine/output/number_format.h"
#include "engine/stats/cox_state.h"
#include "engine/stats/weighted_sums.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/condition_tests.h"
#include "engine/system/numeric_limits.h"
#include "engine/system/settings.h"

namespace {

constexpr int STRATA_MAX = 5;
constexpr int EST_KIND_COX = 5;
constexpr int NAME_TEXT = 4000;
constexpr int ITERATE_DEFAULT = 300;
constexpr int ITERATE_MAX = 16000;
constexpr double TOLERANCE_MAX = 0.1;
constexpr double TOL_COEF = 1e-6;
constexpr double TOL_LL = 1e-7;
constexpr double TOL_NR = 1e-5;
// The refinement runs Newton steps until the scaled gradient is at the
// level of rounding, so that reported estimates do not carry the main
// iteration's tolerance.
constexpr double TOL_NR_REFINE = 1e-20;
constexpr int REFINE_STEPS_MAX = 10;
constexpr double TOL_COEF_REFINE = 1e-14;
constexpr int BACKUP_MAX = 30;
constexpr int LABEL_WIDTH = 12;
constexpr int CRITTYPE_MAX = 98;
constexpr int TVC_MAX = 100;
constexpr int TEXP_MAX = 999;
constexpr int EST_KIND_COX_TVC = 24;
constexpr int TVC_EQ_NAMES_VERSION = 1100;
// basehazard() is kept as another name of basehc() for older do-files.
constexpr int BASEHAZARD_VERSION_BEFORE = 700;
constexpr int TABLE_WIDTH = 78;
constexpr char SAMPLE_VAR[] = "__cox_sample";
constexpr char B_NAME[] = "__cox_b";
constexpr char V_NAME[] = "__cox_V";

bool is_string_var(int v) {
    const int t = cur_tables.typ[v - 1];
    return t <= ST_STR_MAX || t == ST_STRL;
}

int err_msg(const char *text, int rc) {
    const OutputState saved = out_state_save();
    out_class = OUT_ERROR;
    out_text(text);
    out_state_restore(saved);
    return rc;
}

void text_line(const char *text) {
    out_class = OUT_TEXT;
    out_text(text);
}

// A term of the covariate list written with factor-variable notation
// ("i.", "c.", "#", level prefixes).
bool is_fv_term(const std::string &w) {
    if (w.find('#') != std::string::npos) return true;
    const size_t dot = w.find('.');
    if (dot == std::string::npos) return false;
    const std::string pre = w.substr(0, dot);
    if (pre.empty()) return false;
    const char c = static_cast<char>(pre[0] | 0x20);
    if (c == 'i' || c == 'c' || c == 'b' || c == 'o') return true;
    return pre[0] >= '0' && pre[0] <= '9';
}

// A coefficient name "eq:name" (or "name") as a stripe element.
StripeElem coef_elem(const std::string &full) {
    StripeElem e;
    const size_t colon = full.find(':');
    if (colon == std::string::npos) {
        e.name = full;
    } else {
        e.eq = full.substr(0, colon);
        e.name = full.substr(colon + 1);
    }
    return e;
}

bool is_cox_kind(int kind) { return kind == EST_KIND_COX || kind == EST_KIND_COX_TVC; }

struct NewVars {
    std::vector<std::string> names;
};

// The names of a residual option: "stub*" or exactly k new names.
int residual_names(const char *text, int k, const char *opt, NewVars *out) {
    std::vector<std::string> words;
    Tokenizer t;
    tok_init(&t, text);
    for (std::string w = tok_get(&t, " "); !w.empty(); w = tok_get(&t, " ")) words.push_back(w);
    out->names.clear();
    if (words.size() == 1 && words[0].size() > 1 && words[0].back() == '*') {
        const std::string stub = words[0].substr(0, words[0].size() - 1);
        for (int i = 1; i <= k; ++i) out->names.push_back(stub + std::to_string(i));
    } else if (static_cast<int>(words.size()) == k) {
        out->names = words;
    } else {
        char buf[80];
        std::snprintf(buf, sizeof buf, "%s() incorrectly specified\n", opt);
        return err_msg(buf, 198);
    }
    for (const std::string &n : out->names) {
        if (int rc = name_check(n.c_str(), true)) return rc;
        if (var_find(n.c_str())) return err_msg(("variable " + n + " already defined\n").c_str(), 110);
    }
    return 0;
}

// Creates a double variable filled with missing; its number, or -rc.
int make_var(const std::string &name) {
    if (int rc = var_add(name.c_str(), ST_DOUBLE)) return -rc;
    const int v = cur_K;
    for (int i = 1; i <= cur_N; ++i) dsa_set_num(dsa_current, v, i, system_missing);
    return v;
}

const char *criterion_name = "log likelihood";

// Convergence criteria of the main maximisation (tolerance(), ltolerance(),
// nrtolerance(), nonrtolerance).
struct Tolerances {
    double coef = TOL_COEF, ll = TOL_LL, nr = TOL_NR;
    bool use_nr = true;
};

void iteration_line(int it, double ll) {
    char buf[FMT_RESULT_MAX + 1];
    std::string v = format_number_to(buf, "%10.0g", ll);
    v.erase(0, v.find_first_not_of(' '));
    char line[120];
    std::snprintf(line, sizeof line, "Iteration %d:   %s = %s\n", it, criterion_name, v.c_str());
    text_line(line);
}

// Newton-Raphson on the information matrix; V receives its generalized
// inverse at the estimates. 0, 430 (no convergence), the Break code.
int maximize(CoxState *cs, std::vector<double> &b, std::vector<double> &V, double *ll_out, double *ll0,
             int *iters, bool log, int iterate, bool *converged, const Tolerances &tol, bool refine = false) {
    const int p = cs->p;
    std::vector<double> g(static_cast<size_t>(p)), info(static_cast<size_t>(p) * p), bn(static_cast<size_t>(p));
    double ll = 0;
    if (int rc = cox_loglik(cs, b.data(), &ll, g.data(), info.data())) return rc;
    *ll0 = ll;
    if (log) iteration_line(0, ll);
    *converged = p == 0;
    int it = 0;
    while (!*converged && it < iterate) {
        V = info;
        if (int rc = sweep_invert_ld(V.data(), p, 0, p - 1, nullptr, -1)) return rc;
        double nr = 0;
        for (int i = 0; i < p; ++i) {
            double step = 0;
            for (int j = 0; j < p; ++j) step += V[static_cast<size_t>(i) * p + j] * g[j];
            bn[i] = b[i] + step;
            nr += g[i] * step;
        }
        double lln = 0;
        if (int rc = cox_loglik(cs, bn.data(), &lln, nullptr, nullptr)) return rc;
        int backups = 0;
        auto worse = [&] { return !(lln < system_missing) || lln < ll - 1e-12 * std::fabs(ll); };
        while (worse() && backups < BACKUP_MAX) {
            for (int i = 0; i < p; ++i) bn[i] = (b[i] + bn[i]) / 2;
            if (int rc = cox_loglik(cs, bn.data(), &lln, nullptr, nullptr)) return rc;
            ++backups;
        }
        if (worse()) break;  // no step improves: leave it to the convergence status
        double dmax = 0;
        for (int i = 0; i < p; ++i) dmax = std::fmax(dmax, std::fabs(bn[i] - b[i]) / (std::fabs(b[i]) + 1));
        const double dll = std::fabs(lln - ll) / (std::fabs(ll) + 1);
        b = bn;
        ++it;
        if (int rc = cox_loglik(cs, b.data(), &ll, g.data(), info.data())) return rc;
        if (log) iteration_line(it, ll);
        if (refine ? nr < TOL_NR_REFINE || dmax < TOL_COEF_REFINE
                   : (dmax < tol.coef || dll < tol.ll) && (!tol.use_nr || nr < tol.nr))
            *converged = true;
    }
    V = info;
    if (p > 0)
        if (int rc = sweep_invert_ld(V.data(), p, 0, p - 1, nullptr, -1)) return rc;
    *ll_out = ll;
    *iters = it;
    return 0;
}

// The coefficient table of the current cox results.
void show_table(bool hr, const char *vcetype) {
    matrix_namespace = MATNS_ESTIMATION;
    MatrixView bv, vv;
    if (!matrix_find("_b", &bv) || !matrix_find("VCE", &vv)) return;
    Stripe names;
    stripe_get("colnames", STRIPE_COEF_KIND, &names);
    const double z = inv_normal_cdf((100 + level_in_force) / 200);
    char buf[200], num[FMT_RESULT_MAX + 1];
    out_class = OUT_TEXT;
    out_tagl("{hline 13}{c TT}{hline 64}");
    out_newline();
    if (vcetype[0]) {
        out_spaces(13);
        out_tagl("{c |}");
        std::snprintf(buf, sizeof buf, "%*s", 15 + static_cast<int>(std::strlen(vcetype)) / 2 + 3, vcetype);
        out_text(buf);
        out_newline();
    }
    std::snprintf(buf, sizeof buf, "%12s ", abbrev_varname(eresult_get_macro("depvar", num, sizeof num), LABEL_WIDTH));
    out_text(buf);
    out_tagl("{c |}");
    char lev[32];
    std::snprintf(lev, sizeof lev, "[%g%% Conf. Interval]", level_in_force);
    std::snprintf(buf, sizeof buf, " %10s   Std. Err.      z    P>|z|     %s", hr ? "Haz. Ratio" : "Coef.", lev);
    out_text(buf);
    out_newline();
    out_tagl("{hline 13}{c +}{hline 64}");
    out_newline();
    std::string prev_eq;
    for (int j = 0; j < bv.cols; ++j) {
        const double coef = matrix_elem(&bv, 0, j);
        const double se = safe_sqrt(matrix_elem(&vv, j, j));
        const std::string name = j < static_cast<int>(names.size()) ? names[static_cast<size_t>(j)].name : "";
        const std::string eq = j < static_cast<int>(names.size()) ? names[static_cast<size_t>(j)].eq : "";
        if (!eq.empty() && eq != "_" && eq != prev_eq) {
            out_class = OUT_TEXT;
            if (!prev_eq.empty()) {
                out_tagl("{hline 13}{c +}{hline 64}");
                out_newline();
            }
            out_class = OUT_RESULT;
            const std::string shown = abbrev_varname(eq.c_str(), LABEL_WIDTH);
            out_text(shown.c_str());
            out_class = OUT_TEXT;
            out_spaces(13 - static_cast<int>(shown.size()));
            out_tagl("{c |}");
            out_newline();
            prev_eq = eq;
        }
        out_class = OUT_TEXT;
        std::snprintf(buf, sizeof buf, "%12s ", abbrev_varname(name.compare(0, 2, "o.") == 0 ? name.c_str() + 2 : name.c_str(), LABEL_WIDTH));
        out_text(buf);
        out_tagl("{c |}");
        out_class = OUT_RESULT;
        auto cell = [&](const char *fmt, double x, int pad) {
            out_spaces(pad);
            out_text(format_number_to(num, fmt, x));
        };
        if (name.compare(0, 2, "o.") == 0) {
            cell("%9.0g", hr ? 1.0 : 0.0, 2);
            out_class = OUT_TEXT;
            out_text("  (omitted)");
            out_newline();
            continue;
        }
        const double zst = se > 0 ? coef / se : system_missing;
        const double pv = se > 0 ? 2 * normal_cdf(-std::fabs(zst)) : system_missing;
        const double lo = coef - z * se, hi = coef + z * se;
        cell("%9.0g", hr ? std::exp(coef) : coef, 2);
        cell("%9.0g", hr ? std::exp(coef) * se : se, 2);
        cell("%7.2f", zst, 1);
        cell("%5.3f", pv, 3);
        cell("%9.0g", hr ? std::exp(lo) : lo, 4);
        cell("%9.0g", hr ? std::exp(hi) : hi, 3);
        out_newline();
    }
    out_class = OUT_TEXT;
    out_tagl("{hline 13}{c BT}{hline 64}");
    out_newline();
}

int display(bool coef, bool hr, bool header) {
    if (!is_cox_kind(est_kind)) return error(301);
    if (out_quiet_level >= QUIET_QUIETLY || !coef) return 0;
    const OutputState saved = out_state_save();
    char strata[700], t0[200], ties[40];
    eresult_get_macro("strata", strata, sizeof strata);
    eresult_get_macro("t0", t0, sizeof t0);
    eresult_get_macro("ties", ties, sizeof ties);
    if (header) {
        std::string title = strata[0] ? "Stratified Cox regr." : "Cox regression";
        const std::string t = ties;
        title += t == "none"       ? " -- no ties"
                 : t == "breslow"  ? " -- Breslow method for ties"
                 : t == "efron"    ? " -- Efron method for ties"
                 : t == "partial"  ? " -- exact partial likelihood"
                 : t == "marginal" ? " -- exact marginal likelihood"
                                   : "";
        out_newline();
        text_line(title.c_str());
        EstHeaderState st{};
        st.log_likelihood = eresult_get_scalar("ll");
        st.nobs = static_cast<int32_t>(eresult_get_scalar("N"));
        st.status = eresult_get_scalar("converged") == 1 ? EST_STATUS_CONVERGED_LL : EST_STATUS_ITER_LIMIT;
        st.iterations = static_cast<int32_t>(eresult_get_scalar("ic"));
        char crit[100];
        eresult_get_macro("crittype", crit, sizeof crit);
        st.criterion = crit[0] ? crit : "log likelihood";
        char tvid[200];
        eresult_get_macro("tvid", tvid, sizeof tvid);
        const std::string left = tvid[0] && !t0[0] ? std::string("tvid(") + tvid + ")" : std::string("Entry time ") + (t0[0] ? t0 : "0");
        esthdr_nobs_line(st, left.c_str());
        esthdr_model_test(st);
    }
    char vcetype[40], clustvar[200];
    eresult_get_macro("vcetype", vcetype, sizeof vcetype);
    eresult_get_macro("clustvar", clustvar, sizeof clustvar);
    if (clustvar[0]) {
        char note[300];
        std::snprintf(note, sizeof note, "(Std. Err. adjusted for %.0f clusters in %s)", eresult_get_scalar("N_clust"), clustvar);
        out_class = OUT_TEXT;
        const int pad = TABLE_WIDTH - static_cast<int>(std::strlen(note));
        if (pad > 0) out_spaces(pad);
        out_text(note);
        out_newline();
    }
    show_table(hr, vcetype);
    if (strata[0]) {
        const int pad = 64 - static_cast<int>(std::strlen(strata));
        out_class = OUT_TEXT;
        if (pad > 0) out_spaces(pad);
        out_text("Stratified by ");
        out_text(strata);
        out_newline();
    }
    if (est_kind == EST_KIND_COX_TVC) {
        char texp[TEXP_MAX + 1];
        eresult_get_macro("texp", texp, sizeof texp);
        char head[40];
        std::snprintf(head, sizeof head, "{p 0 6 0 %d}\n", std::min(linesize, TABLE_WIDTH));
        out_class = OUT_TEXT;
        out_newline();
        out_tagl(head);
        out_tagl("Note: second equation contains variables that continuously vary with ");
        out_tagl("respect to time; variables are interacted with current values of ");
        out_text(texp);
        out_tagl(".{p_end}\n");
    }
    out_state_restore(saved);
    return out_break;
}

struct CoxOptions {
    std::string dead, t0;
    std::vector<int> strata;
    std::string mgale, basesurv, basehc, basechazard;
    std::string esr_text, sch_text, scaled_text;
    bool log = true;
    int iterate = ITERATE_DEFAULT;
    bool testb = false;
    bool refine = true;
    bool robust = false;
    bool adjust = true;
    int cluster = 0;
    int offset = 0, id = 0, gampen = 0;
    double theta = 0;
    std::vector<int> tvc;
    std::string texp;
    std::string id_name, crittype, matfrom, lnf, gradient, hessian;
    Tolerances tol;
    bool debug_only() const { return !lnf.empty() || !gradient.empty() || !hessian.empty(); }
};

// Stores a per-record result into a new variable; others stay missing.
void put_var(int v, const CoxState &cs, const std::vector<double> &vals, int stride, int col) {
    for (int r = 0; r < cs.n; ++r) dsa_set_num(dsa_current, v, cs.obs[r], vals[static_cast<size_t>(r) * stride + col]);
}

int post_results(const CoxState &cs, const std::vector<std::string> &names, const std::vector<double> &b,
                 const std::vector<double> &V, double N, double ll, double ll0, int iters, bool converged,
                 const CoxOptions &o, const ParseRecord *rec, const char *timename) {
    const int p = cs.p;
    // Names for the posting hand-over that no variable or matrix of the
    // user's holds.
    matrix_namespace = MATNS_PLAIN;
    std::string sample_name = SAMPLE_VAR, b_name = B_NAME, v_name = V_NAME;
    for (int k = 1; var_find(sample_name.c_str()); ++k) sample_name = SAMPLE_VAR + std::to_string(k);
    MatrixView probe;
    for (int k = 1; matrix_find(b_name.c_str(), &probe) || matrix_find(v_name.c_str(), &probe); ++k) {
        b_name = B_NAME + std::to_string(k);
        v_name = V_NAME + std::to_string(k);
    }
    if (int rc = var_add(sample_name.c_str(), ST_BYTE)) return rc;
    const int sv = cur_K;
    for (int i = 1; i <= cur_N; ++i) dsa_set_num(dsa_current, sv, i, 0);
    for (int r = 0; r < cs.n; ++r) dsa_set_num(dsa_current, sv, cs.obs[r], 1);
    matrix_namespace = MATNS_PLAIN;
    std::string cmd = "ereturn post";
    if (p > 0) {
        Stripe s(static_cast<size_t>(p));
        for (int i = 0; i < p; ++i) s[static_cast<size_t>(i)] = coef_elem(names[static_cast<size_t>(i)]);
        if (!matrix_put_dense(b_name.c_str(), b.data(), 1, p) || !matrix_put_dense(v_name.c_str(), V.data(), p, p)) return 950;
        if (stripe_put(b_name.c_str(), 10, stripe_default("y", 1)) || stripe_put(b_name.c_str(), 11, s) || stripe_put(v_name.c_str(), 10, s) ||
            stripe_put(v_name.c_str(), 11, s))
            return 950;
        cmd += " " + b_name + " " + v_name;
    }
    char buf[200];
    std::snprintf(buf, sizeof buf, ", esample(%s) obs(%.0f) properties(b V)", sample_name.c_str(), N);
    cmd += buf;
    {
        // Posting is part of this command, not a command of its own under
        // the by prefix; the nested command reuses the line buffer, which
        // the by prefix reads again for the next group. The hand-over is
        // today's syntax whatever version the caller runs under.
        const int by_saved = by_state;
        const int16_t version_saved = version_in_force;
        std::vector<char> line(line_buf, line_buf + line_buf_size);
        auto restore = on_scope_exit([&] {
            by_state = by_saved;
            version_in_force = version_saved;
            std::copy(line.begin(), line.end(), line_buf);
        });
        by_state = 0;
        version_in_force = KELVO_VERSION;
        if (int rc = exec_command_text(cmd.c_str())) {
            // Nothing of the hand-over is left behind.
            matrix_namespace = MATNS_PLAIN;
            matrix_drop_name(b_name.c_str());
            matrix_drop_name(v_name.c_str());
            if (var_find(sample_name.c_str())) exec_command_text(("drop " + sample_name).c_str());
            return rc;
        }
    }
    eresult_put_scalar("N", N, STAMP_VISIBLE);
    eresult_put_scalar("ll", ll, STAMP_VISIBLE);
    eresult_put_scalar("ll_0", ll0, STAMP_VISIBLE);
    int df = 0;
    for (const std::string &n : names) df += coef_elem(n).name.compare(0, 2, "o.") != 0;
    eresult_put_scalar("df_m", df, STAMP_VISIBLE);
    eresult_put_scalar("chi2", 2 * (ll - ll0), STAMP_VISIBLE);
    eresult_put_scalar("converged", converged ? 1 : 0, STAMP_VISIBLE);
    eresult_put_scalar("ic", iters, STAMP_VISIBLE);
    eresult_put_macro("chi2type", "LR", STAMP_VISIBLE);
    eresult_put_macro("crittype", o.crittype.empty() ? "log likelihood" : o.crittype.c_str(), STAMP_VISIBLE);
    const char *method = cs.ties == COX_EFRON ? "efron" : cs.ties == COX_EXACTP ? "partial" : cs.ties == COX_EXACTM ? "marginal" : "breslow";
    eresult_put_macro("method", method, STAMP_VISIBLE);
    eresult_put_macro("ties", cs.has_ties ? method : "none", STAMP_VISIBLE);
    if (o.id) {
        eresult_put_macro("tvid", o.id_name.c_str(), STAMP_VISIBLE);
        macro_put("S_E_tvid", o.id_name.c_str());
    } else if (!o.t0.empty()) {
        eresult_put_macro("t0", o.t0.c_str(), STAMP_VISIBLE);
        macro_put("S_E_t0", o.t0.c_str());
    }
    if (o.offset) eresult_put_macro("offset", dsa_var_name(dsa_current, o.offset), STAMP_VISIBLE);
    if (!o.strata.empty()) {
        std::string s;
        for (int v : o.strata) s += (s.empty() ? "" : " ") + std::string(dsa_var_name(dsa_current, v));
        eresult_put_macro("strata", s.c_str(), STAMP_VISIBLE);
    }
    if (rec->has_weight) {
        const char *wt = rec->weight_kind == WEIGHT_FW ? "fweight" : rec->weight_kind == WEIGHT_IW ? "iweight" : rec->weight_kind == WEIGHT_PW ? "pweight" : "aweight";
        eresult_put_macro("wtype", wt, STAMP_VISIBLE);
    }
    eresult_put_macro("predict", "cox_p", STAMP_VISIBLE);
    eresult_put_macro("depvar", timename, STAMP_VISIBLE);
    eresult_put_macro("cmd", "cox", STAMP_VISIBLE);
    if (!o.tvc.empty()) eresult_put_macro("texp", o.texp.empty() ? timename : o.texp.c_str(), STAMP_VISIBLE);
    est_kind = o.tvc.empty() ? EST_KIND_COX : EST_KIND_COX_TVC;
    return 0;
}

// Appends the frailty group indicators to the covariate rows: group values
// must be integers from 1, the largest giving the number of groups.
int add_frailty_groups(CoxState *cs, const std::vector<double> &groups, double theta) {
    double top = 0;
    for (double g : groups) {
        if (!(g >= 1 && g < system_missing && g == std::floor(g)))
            return err_msg("gampen() variable not positive integers\n", 459);
        top = std::max(top, g);
    }
    if (cs->p + top > matsize) return error(908);
    const int ng = static_cast<int>(top), p0 = cs->p, p = p0 + ng;
    std::vector<double> x(static_cast<size_t>(cs->n) * p, 0.0);
    cs->group_d.assign(static_cast<size_t>(ng), 0.0);
    for (int r = 0; r < cs->n; ++r) {
        std::copy(cs->row(r), cs->row(r) + p0, x.begin() + static_cast<ptrdiff_t>(r) * p);
        const int g = static_cast<int>(groups[static_cast<size_t>(r)]) - 1;
        x[static_cast<size_t>(r) * p + p0 + g] = 1;
        if (cs->fail[r]) cs->group_d[static_cast<size_t>(g)] += cs->w[r];
    }
    cs->x.swap(x);
    cs->p = p;
    cs->n_groups = ng;
    cs->theta = theta;
    return 0;
}

// The texp() multiplier of every failing record.
int eval_texp(CoxState *cs, const std::string &text, ParseRecord *rec) {
    std::string copy = text;
    Tokenizer t;
    tok_init(&t, copy.data());
    ExprProgram prog;
    expr_prog_clear(&prog);
    if (int rc = expr_compile(&t, &prog, EXPR_NUMERIC, false, false, nullptr, 0))
        return err_msg("texp() contains invalid expression\n", rc);
    auto release = on_scope_exit([&] { expr_prog_destroy(&prog); });
    cs->texp.assign(static_cast<size_t>(cs->n), system_missing);
    for (int r = 0; r < cs->n; ++r) {
        if (!cs->fail[r]) continue;
        const double v = expr_eval_double(rec, &prog, cs->obs[r]);
        if (!(v < system_missing))
            return err_msg("texp() evaluates to missing at one or more failure times\n", 459);
        cs->texp[r] = v;
    }
    return 0;
}

// Each record of a subject (same stratum and id) enters when the subject's
// previous record ended, its first record at time 0.
int implied_entry_times(CoxState *cs, const std::vector<std::string> &id_keys, const char *timename) {
    std::vector<int> ord(static_cast<size_t>(cs->n));
    std::iota(ord.begin(), ord.end(), 0);
    auto same_subject = [&](int a, int b) { return cs->stratum[a] == cs->stratum[b] && id_keys[a] == id_keys[b]; };
    std::sort(ord.begin(), ord.end(), [&](int a, int b) {
        if (cs->stratum[a] != cs->stratum[b]) return cs->stratum[a] < cs->stratum[b];
        if (id_keys[a] != id_keys[b]) return id_keys[a] < id_keys[b];
        if (cs->time[a] != cs->time[b]) return cs->time[a] < cs->time[b];
        return a < b;
    });
    for (size_t k = 0; k < ord.size(); ++k) {
        const int r = ord[k];
        const double t0 = k > 0 && same_subject(ord[k - 1], r) ? cs->time[ord[k - 1]] : 0.0;
        if (!(t0 < cs->time[r])) return err_msg((std::string("implied t0() >= ") + timename + "\n").c_str(), 498);
        cs->t0[r] = t0;
    }
    return 0;
}

// Covariates that are constant or linear combinations of earlier ones in
// the sample are omitted with a note: their values are set to zero, so
// their coefficients stay 0 and carry no variance.
// A time-varying column is never a combination of fixed ones (its values
// change with time), so the two kinds are checked apart.
// Frailty group indicators are identified by their penalty and are not
// checked.
int drop_collinear(CoxState *cs, const std::vector<int> &cov_vars, std::vector<bool> *omitted) {
    const int stride = cs->p, p = stride - cs->n_groups, pf = p - cs->n_tvc;
    omitted->assign(static_cast<size_t>(stride), false);
    if (p == 0) return 0;
    std::vector<double> mean(static_cast<size_t>(p), 0.0), xx(static_cast<size_t>(p) * p, 0.0);
    double sw = 0;
    for (int r = 0; r < cs->n; ++r) {
        sw += cs->w[r];
        for (int i = 0; i < p; ++i) mean[i] += cs->w[r] * cs->row(r)[i];
    }
    for (double &m : mean) m /= sw;
    for (int r = 0; r < cs->n; ++r) {
        const double *z = cs->row(r);
        for (int i = 0; i < p; ++i)
            for (int j = 0; j <= i; ++j)
                if ((i < pf) == (j < pf)) xx[static_cast<size_t>(i) * p + j] += cs->w[r] * (z[i] - mean[i]) * (z[j] - mean[j]);
    }
    for (int i = 0; i < p; ++i)
        for (int j = 0; j < i; ++j) xx[static_cast<size_t>(j) * p + i] = xx[static_cast<size_t>(i) * p + j];
    std::vector<double> diag(static_cast<size_t>(p));
    for (int i = 0; i < p; ++i) diag[i] = xx[static_cast<size_t>(i) * p + i];
    {
        // Sweeping in list order keeps the earlier of collinear covariates.
        const int order_saved = sweep_order_mode;
        auto restore = on_scope_exit([&] { sweep_order_mode = order_saved; });
        sweep_order_mode = 0;
        if (int rc = sweep_invert_ld(xx.data(), p, 0, p - 1, nullptr, -1)) return rc;
    }
    for (int i = 0; i < p; ++i) {
        if (diag[i] > 0 && xx[static_cast<size_t>(i) * p + i] != 0) continue;
        (*omitted)[static_cast<size_t>(i)] = true;
        for (int r = 0; r < cs->n; ++r) {
            cs->x[static_cast<size_t>(r) * stride + i] = 0;
            if (i >= pf) cs->tvc_raw[static_cast<size_t>(r) * cs->n_tvc + (i - pf)] = 0;
        }
        std::string note = std::string("note: ") + dsa_var_name(dsa_current, cov_vars[static_cast<size_t>(i)]) + " omitted because of collinearity\n";
        text_line(note.c_str());
    }
    return 0;
}

// The sandwich V M V with M the outer products of the score residuals
// (summed within clusters), times n/(n-1) over records or clusters unless
// noadjust. fweighted records stand for w identical records each.
int robust_variance(const CoxState &cs, const std::vector<double> &scores, const std::vector<int> &cluster_of,
                    int n_clusters, const CoxOptions &o, const ParseRecord *rec, std::vector<double> &V, int *n_clust) {
    const int p = cs.p;
    const bool fw = rec->has_weight && rec->weight_kind == WEIGHT_FW;
    std::vector<double> M(static_cast<size_t>(p) * p, 0.0);
    double units = 0;
    if (o.cluster) {
        std::vector<double> sum(static_cast<size_t>(n_clusters) * p, 0.0);
        for (int r = 0; r < cs.n; ++r)
            for (int j = 0; j < p; ++j) sum[static_cast<size_t>(cluster_of[r]) * p + j] += scores[static_cast<size_t>(r) * p + j];
        for (int c = 0; c < n_clusters; ++c)
            for (int i = 0; i < p; ++i)
                for (int j = 0; j < p; ++j) M[static_cast<size_t>(i) * p + j] += sum[static_cast<size_t>(c) * p + i] * sum[static_cast<size_t>(c) * p + j];
        units = n_clusters;
        *n_clust = n_clusters;
    } else {
        for (int r = 0; r < cs.n; ++r) {
            const double *s = &scores[static_cast<size_t>(r) * p];
            const double div = fw ? cs.w[r] : 1.0;
            for (int i = 0; i < p; ++i)
                for (int j = 0; j < p; ++j) M[static_cast<size_t>(i) * p + j] += s[i] * s[j] / div;
            units += fw ? cs.w[r] : 1.0;
        }
    }
    const double adj = o.adjust && units > 1 ? units / (units - 1) : 1.0;
    std::vector<double> VM(static_cast<size_t>(p) * p, 0.0), R(static_cast<size_t>(p) * p, 0.0);
    for (int i = 0; i < p; ++i)
        for (int k = 0; k < p; ++k)
            for (int j = 0; j < p; ++j) VM[static_cast<size_t>(i) * p + j] += V[static_cast<size_t>(i) * p + k] * M[static_cast<size_t>(k) * p + j];
    for (int i = 0; i < p; ++i)
        for (int k = 0; k < p; ++k)
            for (int j = 0; j < p; ++j) R[static_cast<size_t>(i) * p + j] += VM[static_cast<size_t>(i) * p + k] * V[static_cast<size_t>(k) * p + j];
    for (int i = 0; i < p; ++i)
        for (int j = 0; j < p; ++j) {
            // Symmetric by construction; average away the rounding.
            const double x = (R[static_cast<size_t>(i) * p + j] + R[static_cast<size_t>(j) * p + i]) / 2;
            V[static_cast<size_t>(i) * p + j] = adj * x;
        }
    return out_break;
}

int post_robust(const std::vector<std::string> &names, const std::vector<double> &b, const std::vector<double> &V,
                const std::vector<double> &V_model, const CoxOptions &o, int n_clust) {
    const int p = static_cast<int>(b.size());
    std::vector<double> Vi = V;
    if (int rc = sweep_invert_ld(Vi.data(), p, 0, p - 1, nullptr, -1)) return rc;
    double w = 0;
    int df = 0;
    for (int i = 0; i < p; ++i) {
        if (Vi[static_cast<size_t>(i) * p + i] != 0) ++df;
        for (int j = 0; j < p; ++j) w += b[i] * Vi[static_cast<size_t>(i) * p + j] * b[j];
    }
    eresult_put_scalar("chi2", w, STAMP_VISIBLE);
    eresult_put_scalar("df_m", df, STAMP_VISIBLE);
    eresult_put_macro("chi2type", "Wald", STAMP_VISIBLE);
    eresult_put_macro("crittype", o.crittype.empty() ? "log pseudolikelihood" : o.crittype.c_str(), STAMP_VISIBLE);
    eresult_put_macro("vcetype", "Robust", STAMP_VISIBLE);
    eresult_put_macro("vce", o.cluster ? "cluster" : "robust", STAMP_VISIBLE);
    if (o.cluster) {
        eresult_put_macro("clustvar", dsa_var_name(dsa_current, o.cluster), STAMP_VISIBLE);
        eresult_put_scalar("N_clust", n_clust, STAMP_VISIBLE);
    }
    Stripe s(static_cast<size_t>(p));
    for (int i = 0; i < p; ++i) s[static_cast<size_t>(i)] = coef_elem(names[static_cast<size_t>(i)]);
    matrix_namespace = MATNS_E;
    if (!matrix_put_dense("V_modelbased", V_model.data(), p, p)) return 950;
    if (stripe_put("V_modelbased", matrix_rowstripe_type(MATNS_E), s) ||
        stripe_put("V_modelbased", matrix_colstripe_type(MATNS_E), s))
        return 950;
    return 0;
}

int cox_fit(ParseRecord *rec, bool coef, bool hr, bool header) {
    const bool efron = opt_switch(&cmd_tok, rec, "efron", 3, 0) != 0;
    const bool breslow = opt_switch(&cmd_tok, rec, "breslow", 3, 0) != 0;
    const bool exactp = opt_switch(&cmd_tok, rec, "exactp", 6, 0) != 0;
    const bool exactm = opt_switch(&cmd_tok, rec, "exactm", 6, 0) != 0;
    if (efron + breslow + exactp + exactm > 1)
        return err_msg("must choose only one of: breslow, efron, exactp, exactm\n", 198);
    CoxState cs;
    cs.ties = efron ? COX_EFRON : exactp ? COX_EXACTP : exactm ? COX_EXACTM : COX_BRESLOW;
    CoxOptions o;
    o.iterate = opt_int(&cmd_tok, rec, "iterate", 4, ITERATE_DEFAULT);
    o.log = opt_switch(&cmd_tok, rec, "log", 2, 1) != 0;
    if (o.iterate < 0 || o.iterate > ITERATE_MAX) return err_line("iterate() must be between 0 and 16000", 198);
    double num = 0;
    for (auto [name, min, dst] : {std::tuple{"tolerance", 3, &o.tol.coef}, std::tuple{"ltolerance", 4, &o.tol.ll},
                                  std::tuple{"nrtolerance", 5, &o.tol.nr}}) {
        if (opt_numbers(&cmd_tok, rec, name, min, &num, 1, true) != 1) continue;
        if (!(num >= 0 && num <= TOLERANCE_MAX)) return err_line((std::string(name) + "() must be between 0 and .1").c_str(), 198);
        *dst = num;
    }
    o.tol.use_nr = opt_switch(&cmd_tok, rec, "nonrtolerance", 7, 0) == 0;
    char text[NAME_TEXT];
    opt_text(&cmd_tok, rec, "crittype", 8, text, CRITTYPE_MAX + 1);
    o.crittype = text;
    opt_words(&cmd_tok, rec, "offset", 3, text, sizeof text, 1);
    if (text[0]) {
        o.offset = var_index(text, true);
        if (o.offset <= 0) return o.offset < 0 ? -o.offset : 111;
    }
    int32_t vars[STRATA_MAX + 1];
    o.robust = opt_switch(&cmd_tok, rec, "robust", 1, 0) != 0;
    opt_words(&cmd_tok, rec, "cluster", 2, text, sizeof text, 1);
    if (text[0]) {
        o.cluster = var_index(text, true);
        if (o.cluster <= 0) return o.cluster < 0 ? -o.cluster : 111;
        o.robust = true;
    }
    opt_words(&cmd_tok, rec, "mgale", 2, text, sizeof text, 1);
    o.mgale = text;
    opt_words(&cmd_tok, rec, "dead", 1, text, sizeof text, 1);
    int dead_var = 0;
    if (text[0]) {
        dead_var = var_index(text, true);
        if (dead_var <= 0) return dead_var < 0 ? -dead_var : 111;
        o.dead = dsa_var_name(dsa_current, dead_var);
    }
    opt_words(&cmd_tok, rec, "t0", 2, text, sizeof text, 1);
    int t0_var = 0;
    if (text[0]) {
        t0_var = var_index(text, true);
        if (t0_var <= 0) return t0_var < 0 ? -t0_var : 111;
        o.t0 = dsa_var_name(dsa_current, t0_var);
    } else {
        // id() is read only without t0(), tvid() only without id().
        opt_words(&cmd_tok, rec, "id", 1, text, sizeof text, 1);
        if (!text[0]) opt_words(&cmd_tok, rec, "tvid", 1, text, sizeof text, 1);
        if (text[0]) {
            o.id = var_index(text, true);
            if (o.id <= 0) return o.id < 0 ? -o.id : 111;
            o.id_name = dsa_var_name(dsa_current, o.id);
        }
    }
    const int ns = opt_varlist(&cmd_tok, rec, "strata", 2, vars, STRATA_MAX + 1);
    if (ns > STRATA_MAX) return err_msg("too many variables in strata()\n", 103);
    o.strata.assign(vars, vars + ns);
    {
        std::vector<int32_t> tv(TVC_MAX + 1);
        const int nt = opt_varlist(&cmd_tok, rec, "tvc", 3, tv.data(), TVC_MAX + 1);
        if (nt > TVC_MAX) return err_msg("too many variables in tvc()\n", 103);
        o.tvc.assign(tv.begin(), tv.begin() + nt);
    }
    opt_text(&cmd_tok, rec, "texp", 4, text, sizeof text);
    if (text[0] && o.tvc.empty()) {
        const OutputState saved = out_state_save();
        out_class = OUT_ERROR;
        out_tagl("may not specify option {bf:texp()} without option {bf:tvc()}\n");
        out_state_restore(saved);
        return 198;
    }
    if (std::strlen(text) > TEXP_MAX) return err_invalid("texp()");
    o.texp = text;
    if (opt_numbers(&cmd_tok, rec, "theta", 5, &num, 1, true) == 1) {
        if (!(num > 0 && num < system_missing)) return err_msg("theta must be strictly positive and nonmissing\n", 198);
        o.theta = num;
        int32_t gv[2];
        if (opt_varlist(&cmd_tok, rec, "gampen", 6, gv, 2) != 1) return err_invalid("gampen()");
        o.gampen = gv[0];
    }
    opt_words(&cmd_tok, rec, "basesurv", 5, text, sizeof text, 1);
    o.basesurv = text;
    opt_words(&cmd_tok, rec, "basehc", 6, text, sizeof text, 1);
    o.basehc = text;
    if (o.basehc.empty() && version_in_force < BASEHAZARD_VERSION_BEFORE) {
        opt_words(&cmd_tok, rec, "basehazard", 5, text, sizeof text, 1);
        o.basehc = text;
    }
    opt_words(&cmd_tok, rec, "basechazard", 5, text, sizeof text, 1);
    o.basechazard = text;
    opt_words(&cmd_tok, rec, "matfrom", 7, text, sizeof text, 1);
    if (text[0]) {
        matrix_namespace = MATNS_PLAIN;
        MatrixView mv;
        if (int rc = matrix_find_checked(text, &mv)) return rc;
        o.matfrom = text;
    }
    for (auto [name, min, dst] : {std::tuple{"lnf", 3, &o.lnf}, std::tuple{"gradient", 8, &o.gradient},
                                  std::tuple{"hessian", 7, &o.hessian}}) {
        opt_words(&cmd_tok, rec, name, min, text, sizeof text, 1);
        if (!text[0]) continue;
        if (int rc = name_check(text, true)) return rc;
        *dst = text;
    }
    if (!o.lnf.empty())
        if (int rc = scalar_set(o.lnf.c_str(), system_missing)) return rc;
    const int pv = rec->nvars - 1;
    // The covariate columns and time-varying terms; frailty group
    // coefficients join once the sample is known.
    const int kp = pv + static_cast<int>(o.tvc.size());
    int p = kp;
    if (pv > 0) {
        opt_words(&cmd_tok, rec, "esr", 3, text, sizeof text, p);
        o.esr_text = text;
        opt_words(&cmd_tok, rec, "schoenfeld", 3, text, sizeof text, p);
        o.sch_text = text;
        opt_words(&cmd_tok, rec, "scaledsch", 3, text, sizeof text, p);
        o.scaled_text = text;
    }
    o.refine = opt_switch(&cmd_tok, rec, "refine", 3, 1) != 0;
    o.adjust = opt_switch(&cmd_tok, rec, "adjust", 3, 1) != 0;
    o.testb = opt_switch_nocase(&cmd_tok, "TESTB", 5, 0) != 0;
    if (int rc = opt_check_leftover(&cmd_tok, rec)) return rc;
    weight_assume_note(rec, WEIGHT_FW);
    if (rec->has_weight && (exactp || efron))
        return err_msg(exactp ? "weights not allowed with exactp option\n" : "weights not allowed with efron option\n", 101);
    if (rec->has_weight && rec->weight_kind == WEIGHT_PW) o.robust = true;
    if (o.gampen && o.robust) return err_msg("theta() not allowed with robust variance\n", 198);
    if ((exactp || exactm) && o.robust) {
        std::string m = std::string("may not specify both exact") + (exactp ? "p" : "m") +
                        (rec->has_weight && rec->weight_kind == WEIGHT_PW ? " option and pweights\n" : " and robust options\n");
        return err_msg(m.c_str(), 101);
    }
    if ((exactp || exactm) && !o.tvc.empty())
        return err_msg((std::string("exact") + (exactp ? "p" : "m") + " option not allowed with time varying covariates\n").c_str(), 101);
    if ((exactp || exactm) && (!o.sch_text.empty() || !o.scaled_text.empty()))
        return err_msg("schoenfeld residuals not available with exact options\n", 101);
    if (o.robust && rec->has_weight && rec->weight_kind == WEIGHT_IW) return error(6106);

    const int tvar = rec->vl_vr[0];
    if (is_string_var(tvar)) return error(109);
    std::vector<int> cov_vars(rec->vl_vr + 1, rec->vl_vr + 1 + pv);
    cov_vars.insert(cov_vars.end(), o.tvc.begin(), o.tvc.end());
    for (int v : cov_vars)
        if (is_string_var(v)) return error(109);
    if (dead_var && is_string_var(dead_var)) return error(109);
    if (o.offset && is_string_var(o.offset)) return error(109);
    if (t0_var && is_string_var(t0_var)) return error(109);

    // New variables are checked before any data are touched.
    NewVars esr, sch, scaled;
    if (!o.esr_text.empty())
        if (int rc = residual_names(o.esr_text.c_str(), p, "esr", &esr)) return rc;
    if (!o.sch_text.empty())
        if (int rc = residual_names(o.sch_text.c_str(), p, "schoenfeld", &sch)) return rc;
    if (!o.scaled_text.empty())
        if (int rc = residual_names(o.scaled_text.c_str(), p, "scaledsch", &scaled)) return rc;
    for (const std::string *n : {&o.mgale, &o.basesurv, &o.basehc, &o.basechazard}) {
        if (n->empty()) continue;
        if (int rc = name_check(n->c_str(), true)) return rc;
        if (var_find(n->c_str())) return err_msg(("variable " + *n + " already defined\n").c_str(), 110);
    }

    // The sample.
    cs.p = p;
    cs.weighted = rec->has_weight;
    std::map<std::string, int32_t> strata_ids;
    std::map<std::string, int> cluster_ids;
    std::vector<int> cluster_of;
    std::vector<std::string> id_keys;
    std::vector<double> groups;
    const int last = rec->in_last < cur_N ? rec->in_last : cur_N;
    char sbuf[2100];
    double sum_w = 0;
    for (int i = rec->in_first; i <= last; ++i) {
        if (rec->has_if && !ifpgm_true(rec, i)) continue;
        const double t = dsa_get_num(dsa_current, tvar, i);
        if (!(t < system_missing)) continue;
        bool ok = true;
        std::vector<double> row(static_cast<size_t>(p));
        for (int j = 0; j < p && ok; ++j) {
            row[j] = dsa_get_num(dsa_current, cov_vars[static_cast<size_t>(j)], i);
            ok = row[j] < system_missing;
        }
        std::string key, cluster_key;
        for (int v : o.strata) {
            if (!ok) break;
            if (is_string_var(v)) {
                dsa_get_str_n(dsa_current, v, i, sbuf, sizeof sbuf);
                ok = sbuf[0] != '\0';
                key += std::string("s") + sbuf + '\x1f';
            } else {
                const double x = dsa_get_num(dsa_current, v, i);
                ok = x < system_missing;
                std::snprintf(sbuf, sizeof sbuf, "n%.17g\x1f", x);
                key += sbuf;
            }
        }
        if (ok && o.cluster) {
            if (is_string_var(o.cluster)) {
                dsa_get_str_n(dsa_current, o.cluster, i, sbuf, sizeof sbuf);
                ok = sbuf[0] != '\0';
                cluster_key = std::string("s") + sbuf;
            } else {
                const double c = dsa_get_num(dsa_current, o.cluster, i);
                ok = c < system_missing;
                std::snprintf(sbuf, sizeof sbuf, "n%.17g", c);
                cluster_key = sbuf;
            }
        }
        double d = 1;
        if (ok && dead_var) {
            d = dsa_get_num(dsa_current, dead_var, i);
            ok = d < system_missing;
        }
        double off = 0;
        if (ok && o.offset) {
            off = dsa_get_num(dsa_current, o.offset, i);
            ok = off < system_missing;
        }
        double group = 0;
        if (ok && o.gampen) group = is_string_var(o.gampen) ? system_missing : dsa_get_num(dsa_current, o.gampen, i);
        std::string id_key;
        if (ok && o.id) {
            if (is_string_var(o.id)) {
                dsa_get_str_n(dsa_current, o.id, i, sbuf, sizeof sbuf);
                ok = sbuf[0] != '\0';
                id_key = std::string("s") + sbuf;
            } else {
                const double v = dsa_get_num(dsa_current, o.id, i);
                ok = v < system_missing;
                std::snprintf(sbuf, sizeof sbuf, "n%.17g", v);
                id_key = sbuf;
            }
        }
        double t0 = 0;
        if (ok && t0_var) {
            t0 = dsa_get_num(dsa_current, t0_var, i);
            ok = t0 < system_missing;
        }
        if (!ok) continue;
        if (t0_var && t0 >= t) {
            std::string m = "t0(" + o.t0 + ") >= " + dsa_var_name(dsa_current, tvar) + " in some obs.\n";
            return err_msg(m.c_str(), 498);
        }
        double w = 1;
        if (rec->has_weight) {
            const int rc = weight_value_check(rec, &w, i);
            if (rc < 0) continue;
            if (rc > 0) return rc;
        }
        auto it = strata_ids.emplace(key, static_cast<int32_t>(strata_ids.size())).first;
        if (o.cluster) cluster_of.push_back(cluster_ids.emplace(cluster_key, static_cast<int>(cluster_ids.size())).first->second);
        cs.obs.push_back(i);
        cs.time.push_back(t);
        cs.t0.push_back(t0);
        cs.fail.push_back(d != 0 ? 1 : 0);
        cs.w.push_back(w);
        cs.stratum.push_back(it->second);
        if (o.offset) cs.offset.push_back(off);
        if (o.id) id_keys.push_back(id_key);
        if (o.gampen) groups.push_back(group);
        cs.x.insert(cs.x.end(), row.begin(), row.end());
        cs.tvc_raw.insert(cs.tvc_raw.end(), row.begin() + pv, row.end());
        sum_w += w;
    }
    if (int rc = cond_eval_take()) return error(rc);
    cs.n = static_cast<int>(cs.obs.size());
    eresult_clear(false);
    est_kind = 0;
    if (cs.n < 2) {
        error(cs.n == 0 ? 2000 : 2001);
        return 2000;
    }
    if (o.id)
        if (int rc = implied_entry_times(&cs, id_keys, dsa_var_name(dsa_current, tvar))) return rc;
    cs.n_tvc = static_cast<int>(o.tvc.size());
    if (o.gampen) {
        if (int rc = add_frailty_groups(&cs, groups, o.theta)) return rc;
        p = cs.p;
    }
    if (!o.texp.empty())
        if (int rc = eval_texp(&cs, o.texp, rec)) return rc;
    if (p > matsize) return error(908);
    std::vector<bool> omitted;
    if (int rc = drop_collinear(&cs, cov_vars, &omitted)) return rc;
    cox_sort_events(&cs);

    std::vector<double> b(static_cast<size_t>(p), 0.0), V(static_cast<size_t>(p) * p, 0.0);
    double ll = 0, ll0 = 0;
    int iters = 0;
    bool converged = false;
    const bool log = o.log && out_quiet_level < QUIET_QUIETLY;
    criterion_name = !o.crittype.empty() ? o.crittype.c_str() : o.robust ? "log pseudolikelihood" : "log likelihood";
    if (!o.matfrom.empty()) {
        // A matrix of another width is not a start for this model.
        matrix_namespace = MATNS_PLAIN;
        MatrixView mv;
        if (matrix_find(o.matfrom.c_str(), &mv) && mv.cols == p)
            for (int j = 0; j < p; ++j) {
                const double x = matrix_elem(&mv, 0, j);
                b[j] = x < system_missing && !omitted[static_cast<size_t>(j)] ? x : 0.0;
            }
    }
    if (o.debug_only()) {
        // The criterion is minus the log likelihood; its gradient and
        // Hessian are those of that criterion.
        std::vector<double> g(static_cast<size_t>(p)), info(static_cast<size_t>(p) * p);
        if (int rc = cox_loglik(&cs, b.data(), &ll, g.data(), info.data())) return rc;
        if (!o.lnf.empty())
            if (int rc = scalar_set(o.lnf.c_str(), -ll)) return rc;
        matrix_namespace = MATNS_PLAIN;
        for (double &x : g) x = -x;
        if (!o.gradient.empty() && p > 0) {
            matrix_drop_name(o.gradient.c_str());
            if (!matrix_put_dense(o.gradient.c_str(), g.data(), 1, p)) return error(909);
        }
        if (!o.hessian.empty() && p > 0) {
            matrix_drop_name(o.hessian.c_str());
            if (!matrix_put_dense(o.hessian.c_str(), info.data(), p, p)) return error(909);
        }
        // The residuals asked for are those at the starting values.
        V = info;
        if (p > 0)
            if (int rc = sweep_invert_ld(V.data(), p, 0, p - 1, nullptr, -1)) return rc;
    } else if (int rc = maximize(&cs, b, V, &ll, &ll0, &iters, log, o.iterate, &converged, o.tol)) {
        return rc;
    }
    if (!o.debug_only() && p > 0 && converged && o.refine) {
        if (log) text_line("Refining estimates:\n");
        double ll_start = 0;
        int refine_iters = 0;
        bool refined = false;
        if (int rc = maximize(&cs, b, V, &ll, &ll_start, &refine_iters, log, REFINE_STEPS_MAX, &refined, o.tol, true)) return rc;
    }

    CoxOutputs out;
    out.want_mgale = !o.mgale.empty();
    out.want_base = !o.basesurv.empty() || !o.basehc.empty() || !o.basechazard.empty();
    out.want_schoenfeld = !sch.names.empty() || !scaled.names.empty();
    out.want_esr = !esr.names.empty() || o.robust;
    out.testb = o.testb;
    if (out.want_mgale || out.want_base || out.want_schoenfeld || out.want_esr)
        if (int rc = cox_residuals(&cs, b.data(), &out)) return rc;
    std::vector<double> V_model;
    int n_clust = 0;
    if (o.robust && p > 0) {
        V_model = V;
        if (int rc = robust_variance(cs, out.esr, cluster_of, static_cast<int>(cluster_ids.size()), o, rec, V, &n_clust))
            return rc;
    }
    // Scaled Schoenfeld residuals: b + d V s for each failure.
    std::vector<double> scaled_vals;
    if (!scaled.names.empty()) {
        double nfail = 0;
        for (int r = 0; r < cs.n; ++r) nfail += cs.fail[r];
        scaled_vals.assign(static_cast<size_t>(cs.n) * p, system_missing);
        for (int r = 0; r < cs.n; ++r) {
            if (!cs.fail[r]) continue;
            for (int j = 0; j < kp; ++j) {
                double s = 0;
                for (int l = 0; l < kp; ++l) s += V[static_cast<size_t>(l) * p + j] * out.schoenfeld[static_cast<size_t>(r) * p + l];
                scaled_vals[static_cast<size_t>(r) * p + j] = b[j] + nfail * s;
            }
        }
    }
    struct Made {
        const std::string *name;
        const std::vector<double> *vals;
    };
    for (Made m : {Made{&o.mgale, &out.mgale}, Made{&o.basesurv, &out.basesurv}, Made{&o.basehc, &out.basehc},
                   Made{&o.basechazard, &out.basechazard}}) {
        if (m.name->empty()) continue;
        const int v = make_var(*m.name);
        if (v < 0) return -v;
        put_var(v, cs, *m.vals, 1, 0);
    }
    if (cs.weighted && !esr.names.empty())
        for (int r = 0; r < cs.n; ++r)
            for (int j = 0; j < p; ++j) out.esr[static_cast<size_t>(r) * p + j] /= cs.w[r];
    for (auto [names, vals] : {std::pair{&esr.names, &out.esr}, std::pair{&sch.names, &out.schoenfeld},
                               std::pair{&scaled.names, &scaled_vals}})
        for (int j = 0; j < static_cast<int>(names->size()); ++j) {
            const int v = make_var((*names)[static_cast<size_t>(j)]);
            if (v < 0) return -v;
            put_var(v, cs, *vals, p, j);
        }

    // The residual and baseline variables are the user's, not scratch.
    ds_vars_brought_in();
    ds_vars_noted(cur_K);
    if (o.debug_only()) {
        eresult_clear(false);
        est_kind = 0;
        return out_break;
    }
    double N = cs.n;
    if (rec->has_weight && (rec->weight_kind == WEIGHT_FW || rec->weight_kind == WEIGHT_IW)) {
        const double r = std::floor(sum_w + 0.5);
        if (r > 0 && r < 2147483647.0) N = r;
    }
    // Equation names of the two kinds of coefficients; older do-files know
    // them by their former names.
    const bool old_eq = version_in_force < TVC_EQ_NAMES_VERSION;
    auto eq_prefix = [&](int j) -> std::string {
        if (o.tvc.empty()) return "";
        return j < pv ? (old_eq ? "rh:" : "main:") : (old_eq ? "t:" : "tvc:");
    };
    std::vector<std::string> names;
    for (int i = 1; i <= p; ++i)
        names.emplace_back(i > kp ? eq_prefix(0) + "__w_" + std::to_string(i - kp)
                                  : eq_prefix(i - 1) + (omitted[static_cast<size_t>(i - 1)] ? "o." : "") +
                                        dsa_var_name(dsa_current, cov_vars[static_cast<size_t>(i - 1)]));
    if (int rc = post_results(cs, names, b, V, N, ll, ll0, iters, converged, o, rec, dsa_var_name(dsa_current, tvar)))
        return rc;
    if (o.robust && p > 0)
        if (int rc = post_robust(names, b, V, V_model, o, n_clust)) return rc;
    return display(coef, hr, header);
}

}  // namespace

int cox_cmd(int) {
    bool replay = false;
    // Factor-variable notation is not available here: say so rather than
    // let a term be read as something else.
    {
        const char *first = tok_peek_nonblank(&cmd_tok);
        replay = *first == '\0' || *first == ',';
        std::string line = first;
        Tokenizer t;
        tok_init(&t, line.data());
        for (std::string w = tok_get(&t, " "); !w.empty(); w = tok_get(&t, " ")) {
            if (w == "," || w[0] == ',' || w == "if" || w == "in" || w[0] == '[') break;
            if (is_fv_term(w)) return err_msg("factor variables not allowed with cox\n", 101);
        }
    }
    ParseRecord *rec = &cmd_parse;
    parse_record_reset_specs(rec);
    rec->varlist_spec = CLAUSE_OPTIONAL;
    rec->vl_existing = 1;
    rec->if_spec = CLAUSE_OPTIONAL;
    rec->in_spec = CLAUSE_OPTIONAL;
    rec->by_spec = CLAUSE_OPTIONAL;
    rec->weight_spec = CLAUSE_OPTIONAL;
    rec->weight_mask = WEIGHT_AW | WEIGHT_FW | WEIGHT_PW | WEIGHT_IW;
    rec->options_spec = CLAUSE_OPTIONAL;
    rec->using_spec = CLAUSE_NOT_ALLOWED;
    rec->exp_spec = CLAUSE_NOT_ALLOWED;
    if (int rc = parse_std_syntax(&cmd_tok, rec)) return rc;
    opt_clear_marks(rec);
    if (replay) rec->nvars = 0;
    if (by_state != 0 && rec->nvars == 0) return error(190);
    const bool hr = opt_switch(&cmd_tok, rec, "hr", 2, 0) != 0;
    const bool coef = opt_switch(&cmd_tok, rec, "coef", 3, 1) != 0;
    const bool header = opt_switch(&cmd_tok, rec, "header", 4, 1) != 0;
    if (int rc = opt_level(&cmd_tok, rec, 1)) return rc;
    if (rec->nvars == 0) {
        if (int rc = opt_check_leftover(&cmd_tok, rec)) return rc;
        return display(coef, hr, header);
    }
    const OutputState saved = out_state_save();
    const int rc = cox_fit(rec, coef, hr, header);
    out_state_restore(saved);
    if (rc) {
        if (!is_cox_kind(est_kind)) eresult_clear(false);
        return by_ignore_noobs_rc(rc);
    }
    return 0;
}
