// Factor analysis: command, data preparation and principal-factor
// extraction (see the header).
#include "engine/stats/factor_analysis.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/data/dsa_cells.h"
#include "engine/data/dsa_store.h"
#include "engine/data/pool.h"
#include "engine/data/storage_type.h"
#include "engine/expr/math_kernels.h"
#include "engine/interp/break_poll.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/options.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/scope_guard.h"
#include "engine/interp/tokenizer.h"
#include "engine/interp/var_lookup.h"
#include "engine/matrix/accumulation.h"
#include "engine/matrix/inversion.h"
#include "engine/matrix/matrix_store.h"
#include "engine/matrix/stored_results.h"
#include "engine/matrix/sym_eigen.h"
#include "engine/output/int_text.h"
#include "engine/stats/est_sample.h"
#include "engine/stats/factor_ml.h"
#include "engine/stats/factor_tables.h"
#include "engine/stats/ml_options.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/numeric_limits.h"

namespace {

constexpr char RECORD_NAME[] = "factor";
constexpr char NAMES_NAME[] = "Nam";
constexpr int16_t RECORD_TAG = 8;
constexpr int16_t NAMES_TAG = 9;
constexpr int16_t TAG_NONE = -1;

constexpr double MINEIGEN_FLOOR = 5e-6;
constexpr double MINEIGEN_PCF = 1.0;
constexpr double IPF_CONVERGED = 1e-8;
// Iterated principal factors can cycle on a Heywood case; a pass count
// this high is never reached by a converging fit.
constexpr int IPF_MAX_PASSES = 10000;
constexpr double COLLINEAR_RIDGE = 1e-5;
constexpr double COLLINEAR_INVERSE_MAX = 100;
constexpr int FACTORS_ABSENT = -2147483647 - 1;
constexpr int LEGACY_N = 1, LEGACY_K = 2;

using Mat = std::vector<double>;

// Scoped switch of the matrix namespace to the estimation objects.
struct EstimationNamespace {
    int saved = matrix_namespace;
    EstimationNamespace() { matrix_namespace = MATNS_ESTIMATION; }
    ~EstimationNamespace() { matrix_namespace = saved; }
};

void text(int cls, const char *t) {
    out_class = cls;
    out_text(t);
}

struct Work {
    int p = 0;
    std::vector<int> vars;            // analysed variables (dataset indices)
    std::vector<std::string> names;
    Mat co;                           // p x p correlation (or covariance)
    Mat mean, sd, psi;
};

// Correlations (or covariances, or uncentred moments) of the parsed
// variables; drops zero-variance variables. 0, 2000, 908 or the Break code.
int factor_prepare(ParseRecord *rec, FactorRecord *fr, Work *w) {
    const int k = rec->nvars;
    const int ld = k + 1;
    Mat m(static_cast<size_t>(ld) * ld, 0.0);
    AccumOpts o;
    accum_opts_init(&o);
    o.show_obs = 1;
    o.use_formats = fr->format;
    o.means_table = fr->means;
    o.deviations = fr->constant;
    const int rc = accum_crossprod(rec, &o, m.data(), ld);
    est_clear_all();
    if (rc && rc != 2000) return rc;
    auto M = [&](int i, int j) -> double & { return m[static_cast<size_t>(i) * ld + j]; };
    fr->N = M(0, 0);
    if (rc) return rc;
    const double N = M(0, 0);
    const double div = fr->constant ? N - 1 : N;
    w->vars.clear();
    w->names.clear();
    for (int i = 1; i <= k; ++i) {
        const int v = rec->vl_vr[i - 1];
        const char *name = dsa_var_name(dsa_current, v);
        if (M(i, i) == 0) {
            char buf[NAME_SIZE + 64];
            std::snprintf(buf, sizeof buf, "note:  %s dropped because of zero variance\n", name);
            text(OUT_TEXT, buf);
            continue;
        }
        w->vars.push_back(i);
        w->names.push_back(name);
    }
    const int p = static_cast<int>(w->vars.size());
    w->p = p;
    w->co.assign(static_cast<size_t>(p) * p, 0.0);
    w->mean.assign(static_cast<size_t>(p), 0.0);
    w->sd.assign(static_cast<size_t>(p), 0.0);
    for (int a = 0; a < p; ++a) {
        const int i = w->vars[static_cast<size_t>(a)];
        w->mean[static_cast<size_t>(a)] = M(i, 0) / N;
        w->sd[static_cast<size_t>(a)] = std::sqrt(M(i, i) / div);
    }
    for (int a = 0; a < p; ++a)
        for (int b = 0; b < p; ++b) {
            const int i = w->vars[static_cast<size_t>(a)], j = w->vars[static_cast<size_t>(b)];
            double x = M(i, j) / div;
            if (!fr->covariance) x = a == b ? 1.0 : x / (w->sd[static_cast<size_t>(a)] * w->sd[static_cast<size_t>(b)]);
            w->co[static_cast<size_t>(a) * p + b] = x;
        }
    // The dataset indices of the kept variables, for marking the sample.
    for (int a = 0; a < p; ++a) w->vars[static_cast<size_t>(a)] = rec->vl_vr[w->vars[static_cast<size_t>(a)] - 1];
    return 0;
}

// ψ from the inverse's diagonal (squared multiple correlations as the
// starting communalities). 0, 459 for collinear variables under ml, or a
// sweep failure.
int starting_psi(const FactorRecord &fr, Work *w) {
    const int p = w->p;
    Mat inv = w->co;
    if (int rc = sweep_invert_ld(inv.data(), p, 0, p - 1, nullptr, -1)) return rc;
    w->psi.assign(static_cast<size_t>(p), 0.0);
    bool collinear = false;
    for (int i = 0; i < p; ++i) {
        const double d = inv[static_cast<size_t>(i) * p + i];
        if (d != 0) w->psi[static_cast<size_t>(i)] = 1 / d;
        else collinear = true;
    }
    if (!collinear) return 0;
    if (fr.method == FACTOR_ML) return err_line("collinear variables specified", 459);
    text(OUT_TEXT, "(collinear variables specified)\n");
    inv = w->co;
    for (int i = 0; i < p; ++i)
        if (w->psi[static_cast<size_t>(i)] == 0) inv[static_cast<size_t>(i) * p + i] += COLLINEAR_RIDGE;
    if (int rc = sweep_invert_ld(inv.data(), p, 0, p - 1, nullptr, -1)) return rc;
    for (int i = 0; i < p; ++i) {
        const double d = inv[static_cast<size_t>(i) * p + i];
        w->psi[static_cast<size_t>(i)] = d > COLLINEAR_INVERSE_MAX || d == 0 ? 0.0 : 1 / d;
    }
    return 0;
}

int store_names(const std::vector<std::string> &names) {
    std::vector<char> buf(names.size() * FACTOR_NAME_BYTES, '\0');
    for (size_t i = 0; i < names.size(); ++i)
        std::snprintf(&buf[i * FACTOR_NAME_BYTES], FACTOR_NAME_BYTES, "%s", names[i].c_str());
    const int32_t len = static_cast<int32_t>(buf.size());
    void *obj = pool_replace(NAMES_NAME, MATNS_ESTIMATION, static_cast<int32_t>(names.size()), NAMES_TAG, TAG_NONE,
                             len > 0 ? len : 1);
    if (obj == nullptr) return 950;
    if (len > 0) std::memcpy(obj, buf.data(), buf.size());
    return 0;
}

// Principal components, principal-component factors, principal and
// iterated principal factors: eigen decompositions of the (reduced)
// correlation matrix. ld_out p x k, ev_out the p eigenvalues.
int principal_fit(FactorRecord *fr, Work *w, Mat *ld_out, Mat *ev_out) {
    const int p = w->p;
    if (fr->method == FACTOR_PF || fr->method == FACTOR_IPF)
        for (int i = 0; i < p; ++i) w->co[static_cast<size_t>(i) * p + i] = 1 - w->psi[static_cast<size_t>(i)];
    if (fr->method == FACTOR_PCF) w->psi.assign(static_cast<size_t>(p), 0.0);
    Mat a, lambda(static_cast<size_t>(p));
    int g = 0;
    for (int t = 0;; ++t) {
        int poll = 0;
        break_poll_pump(&poll);
        if (out_break) return out_break;
        a = w->co;
        if (int rc = sym_eigen(p, a.data(), p, lambda.data(), EigenSign::SumNonNegative)) return rc;
        int above = 0;
        for (int j = 0; j < p; ++j)
            if (lambda[static_cast<size_t>(j)] > fr->mineigen) ++above;
        g = fr->k < above ? fr->k : above;
        if (fr->method == FACTOR_PC) break;
        for (int j = 0; j < g; ++j) {
            const double r = safe_sqrt(lambda[static_cast<size_t>(j)]);
            for (int i = 0; i < p; ++i) a[static_cast<size_t>(i) * p + j] *= r;
        }
        double delta = 0;
        for (int i = 0; i < p; ++i) {
            double h = 0;
            for (int j = 0; j < g && lambda[static_cast<size_t>(j)] >= 0; ++j) {
                const double l = a[static_cast<size_t>(i) * p + j];
                h += l * l;
            }
            const double old = 1 - w->psi[static_cast<size_t>(i)];
            if (fr->method != FACTOR_PCF) delta += (old - h) * (old - h);
            w->psi[static_cast<size_t>(i)] = 1 - h;
        }
        if (fr->method != FACTOR_IPF) break;
        if (fr->citerate == -1 ? delta < IPF_CONVERGED : t >= fr->citerate) break;
        if (t + 1 >= IPF_MAX_PASSES) {
            err_line("convergence not achieved", 0);
            break;
        }
        for (int i = 0; i < p; ++i) {
            double &s = w->psi[static_cast<size_t>(i)];
            if (s < 0) s = 0;
            w->co[static_cast<size_t>(i) * p + i] = 1 - s;
        }
    }
    fr->k = fr->k_rotated = g;
    ld_out->assign(static_cast<size_t>(p) * g, 0.0);
    for (int i = 0; i < p; ++i)
        for (int j = 0; j < g; ++j) (*ld_out)[static_cast<size_t>(i) * g + j] = a[static_cast<size_t>(i) * p + j];
    *ev_out = lambda;
    return 0;
}

// The sample of the fit becomes e(sample).
int mark_sample(ParseRecord *rec) {
    int marker = 0;
    if (int rc = est_marker_add(&marker)) return rc;
    for (int i = 1; i <= cur_N; ++i) {
        const int in = i >= rec->in_first && i <= rec->in_last ? accum_row_in_sample(rec, i) : 0;
        if (in < 0) return -in;
        dsa_set_num(dsa_current, marker, i, in ? 1.0 : 0.0);
    }
    return 0;
}

int factor_fit(ParseRecord *rec, FactorRecord *fr, MaximizeOpts *mo, bool notable) {
    Work w;
    if (int rc = factor_prepare(rec, fr, &w)) return rc;
    const int p = w.p;
    fr->p = p;
    if (p == 0) return err_line("all variables dropped because of zero variance", 498);
    if (fr->k > p) fr->k = p;
    {
        const EstimationNamespace ns;
        if (store_names(w.names) || factor_matrix_put("Mean", w.mean, 1, p)) {
            est_clear_all();
            return 950;
        }
        if (!fr->covariance && factor_matrix_put("SD", w.sd, 1, p)) {
            est_clear_all();
            return 950;
        }
        if (factor_matrix_put("Co", w.co, p, p)) {
            est_clear_all();
            return 950;
        }
    }
    if (fr->method == FACTOR_PC) {
        factor_matrix_put("Psi", w.psi, 0, 0);
        factor_matrix_put("Psibest", w.psi, 0, 0);
    } else if (fr->method != FACTOR_PCF) {
        if (int rc = starting_psi(*fr, &w)) return rc;
        if (factor_matrix_put("Psi", w.psi, 1, p) || factor_matrix_put("Psibest", w.psi, 1, p)) {
            est_clear_all();
            return 950;
        }
    }
    Mat ld, ev;
    int differing = 0;
    if (fr->method == FACTOR_ML) {
        const int f_obs = rec->in_last - rec->in_first;
        if (int rc = factor_ml_fit(fr, mo, w.co, f_obs < p ? f_obs : p, &w.psi, &ld, &ev, &differing)) return rc;
    } else {
        if (int rc = principal_fit(fr, &w, &ld, &ev)) return rc;
    }
    const int k = fr->k;
    if (factor_matrix_put("Ld", ld, p, k) || factor_matrix_put("Ev", ev, 1, p) ||
        (fr->method != FACTOR_PC && factor_matrix_put("Psi", w.psi, 1, p))) {
        est_clear_all();
        return 950;
    }
    if (!notable)
        if (int rc = factor_eigen_table(*fr)) return rc;
    if (fr->method == FACTOR_ML)
        if (int rc = factor_ml_report(fr, *mo, w.co, notable, differing)) return rc;
    if (!notable)
        if (int rc = factor_show_loadings(*fr, FACTOR_SHOW_LOADINGS)) return rc;
    if (factor_record_store(*fr)) {
        est_clear_all();
        return 950;
    }
    if (int rc = mark_sample(rec)) return rc;
    est_kind = EST_KIND_FACTOR;
    est_names_have_ops = 0;
    int poll = 0;
    break_poll_pump(&poll);
    return out_break;
}

int factor_replay(ParseRecord *rec) {
    if (int rc = opt_check_leftover(&cmd_tok, rec)) return rc;
    const FactorRecord *saved = est_kind == EST_KIND_FACTOR ? factor_record_fetch() : nullptr;
    if (saved == nullptr) return error(301);
    const FactorRecord fr = *saved;
    char buf[64];
    char num[INT_TEXT_DIGITS_MAX + 1];
    std::snprintf(buf, sizeof buf, "(obs=%s)\n", int_text_commas(num, 0, static_cast<int>(fr.N)));
    text(OUT_TEXT, buf);
    if (int rc = factor_eigen_table(fr)) return rc;
    if (fr.method == FACTOR_ML)
        if (int rc = factor_ml_replay_tests(fr)) return rc;
    return factor_show_loadings(fr, FACTOR_SHOW_LOADINGS);
}

int factor_run(ParseRecord *rec) {
    if (rec->nvars == 0) return factor_replay(rec);
    if (rec->nvars < 2) return error(102);
    FactorRecord fr;
    const int p = rec->nvars;
    if (opt_switch(&cmd_tok, rec, "pf", 2, 0)) fr.method = FACTOR_PF;
    else if (opt_switch(&cmd_tok, rec, "ml", 2, 0)) fr.method = FACTOR_ML;
    else if (opt_switch(&cmd_tok, rec, "ipf", 2, 0)) fr.method = FACTOR_IPF;
    else if (opt_switch(&cmd_tok, rec, "pc", 2, 0)) fr.method = FACTOR_PC;
    else if (opt_switch(&cmd_tok, rec, "pcf", 3, 0)) fr.method = FACTOR_PCF;
    const int k = opt_int(&cmd_tok, rec, "factors", 2, FACTORS_ABSENT);
    if (k == FACTORS_ABSENT) {
        fr.k = p;
        fr.factors_defaulted = 1;
    } else {
        if (int rc = check_range_int("factors", k, 1, p)) return rc;
        fr.k = k;
    }
    fr.format = opt_switch(&cmd_tok, rec, "format", 1, 1) != 0;
    fr.means = opt_switch(&cmd_tok, rec, "means", 2, 0) != 0;
    fr.mineigen = fr.method == FACTOR_PCF ? MINEIGEN_PCF : MINEIGEN_FLOOR;
    double me = 0;
    if (opt_numbers(&cmd_tok, rec, "mineigen", 4, &me, 1, true) == 1 && me >= MINEIGEN_FLOOR) fr.mineigen = me;
    if (fr.method == FACTOR_IPF) {
        fr.citerate = opt_int(&cmd_tok, rec, "citerate", 3, -1);
        if (fr.citerate < -1) return err_line("ipfiterate() must be nonnegative", 198);
    }
    if (fr.method == FACTOR_PC) {
        fr.constant = opt_switch(&cmd_tok, rec, "constant", 3, 1) != 0;
        fr.covariance = opt_switch(&cmd_tok, rec, "covariance", 3, 0) != 0;
    }
    MaximizeOpts mo;
    if (fr.method == FACTOR_ML) {
        fr.protect = opt_int(&cmd_tok, rec, "protect", 2, 0);
        if (opt_switch(&cmd_tok, rec, "random", 1, 0)) fr.protect = -1;
        mo.log = true;
        if (int rc = maximize_opts_parse(&cmd_tok, rec, &mo, 0)) return rc;
    }
    const bool notable = opt_switch(&cmd_tok, rec, "notableout", 10, 0) != 0;
    fr.aweights = rec->has_weight && rec->weight_kind == WEIGHT_AW;
    if (fr.method == FACTOR_ML && p < 3) return error(102);
    if (int rc = opt_check_leftover(&cmd_tok, rec)) return rc;
    const int rc = factor_fit(rec, &fr, &mo, notable);
    rresult_set_scalar("N", fr.N, STAMP_VISIBLE);
    rresult_set_scalar("k_f", fr.k, STAMP_VISIBLE);
    legacy_result_slots[LEGACY_N] = fr.N;
    legacy_result_slots[LEGACY_K] = fr.k;
    return by_ignore_noobs_rc(rc);
}

}  // namespace

const FactorRecord *factor_record_fetch() {
    int32_t user = 0;
    void *obj = pool_lookup(RECORD_NAME, MATNS_ESTIMATION, &user);
    if (obj == nullptr || pool_entry(obj)->used < static_cast<int32_t>(sizeof(FactorRecord))) return nullptr;
    return static_cast<const FactorRecord *>(obj);
}

int factor_record_store(const FactorRecord &rec) {
    void *obj = pool_replace(RECORD_NAME, MATNS_ESTIMATION, rec.p, RECORD_TAG, TAG_NONE,
                             static_cast<int32_t>(sizeof(FactorRecord)));
    if (obj == nullptr) return 950;
    std::memcpy(obj, &rec, sizeof rec);
    return 0;
}

std::vector<std::string> factor_names_fetch() {
    std::vector<std::string> out;
    int32_t p = 0;
    const char *obj = static_cast<const char *>(pool_lookup(NAMES_NAME, MATNS_ESTIMATION, &p));
    if (obj == nullptr || p <= 0 || pool_entry(obj)->used < p * FACTOR_NAME_BYTES) return out;
    for (int i = 0; i < p; ++i) {
        const char *nm = obj + static_cast<size_t>(i) * FACTOR_NAME_BYTES;
        out.emplace_back(nm, strnlen(nm, FACTOR_NAME_BYTES));
    }
    return out;
}

bool factor_matrix_fetch(const char *name, std::vector<double> *out, int *rows, int *cols) {
    const EstimationNamespace ns;
    MatrixView v;
    if (matrix_find(name, &v) == nullptr) return false;
    *rows = v.rows;
    *cols = v.cols;
    out->assign(static_cast<size_t>(v.rows) * v.cols, 0.0);
    if (!out->empty()) matrix_view_to_dense(&v, out->data());
    return true;
}

int factor_matrix_put(const char *name, const std::vector<double> &a, int rows, int cols) {
    const EstimationNamespace ns;
    if (rows <= 0 || cols <= 0) {
        matrix_drop_name(name);
        return 0;
    }
    return matrix_put_dense(name, a.data(), rows, cols) == nullptr ? 950 : 0;
}

int factor_cmd(int) {
    ParseRecord *rec = &cmd_parse;
    rresult_reset();
    parse_record_reset_specs(rec);
    rec->varlist_spec = CLAUSE_OPTIONAL;
    rec->if_spec = CLAUSE_OPTIONAL;
    rec->in_spec = CLAUSE_OPTIONAL;
    rec->by_spec = CLAUSE_OPTIONAL;
    rec->weight_spec = CLAUSE_OPTIONAL;
    rec->weight_mask = WEIGHT_AW | WEIGHT_FW;
    rec->options_spec = CLAUSE_OPTIONAL;
    rec->using_spec = CLAUSE_NOT_ALLOWED;
    rec->exp_spec = CLAUSE_NOT_ALLOWED;
    if (int rc = parse_std_syntax(&cmd_tok, rec)) return rc;
    // An empty list means replay, not every variable.
    if (!rec->has_varlist) rec->nvars = 0;
    if (by_state != 0) {
        if (rec->nvars == 0) return error(190);
        opt_clear_marks(rec);
    }
    opt_scale(&cmd_tok, rec, WEIGHT_AW, 1);
    const OutputStateGuard saved;
    return factor_run(rec);
}
