#include "engine/matrix/accum_kernels.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/data/dsa_cells.h"
#include "engine/data/dsa_store.h"
#include "engine/data/storage_type.h"
#include "engine/expr/expr_eval.h"
#include "engine/expr/math_kernels.h"
#include "engine/interp/break_poll.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/names.h"
#include "engine/interp/options.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/tokenizer.h"
#include "engine/interp/var_lookup.h"
#include "engine/matrix/matrix_store.h"
#include "engine/matrix/matrix_stripes.h"
#include "engine/matrix/stored_results.h"
#include "engine/stats/weighted_sums.h"
#include "engine/syntax/parse_record.h"
#include "engine/syntax/tsop.h"
#include "engine/system/condition_tests.h"
#include "engine/system/numeric_limits.h"
#include "engine/system/settings.h"

namespace {

// group(), glsmat(), row() and opvar() take one word of at most this many bytes.
constexpr int ACCUM_OPT_WORD_MAX = 128;
// Widest string variable glsmat() may name.
constexpr int GLSMAT_STR_MAX = 128;

struct Target {
    std::string name;
};

// "A =" and the clause settings every kernel shares.
int prologue(Target *t, uint8_t weight_mask) {
    t->name = tok_get(&cmd_tok, tok_delims);
    if (t->name.empty()) return error(198);
    if (int rc = name_check(t->name.c_str(), true)) return rc;
    if (std::strcmp(tok_get(&cmd_tok, tok_delims), "=") != 0) return error(198);
    ParseRecord *rec = &cmd_parse;
    parse_record_reset_specs(rec);
    rec->varlist_spec = CLAUSE_OPTIONAL;
    rec->vl_existing = 1;
    rec->tsop_spec = CLAUSE_OPTIONAL;
    rec->if_spec = CLAUSE_OPTIONAL;
    rec->in_spec = CLAUSE_OPTIONAL;
    rec->weight_spec = weight_mask ? CLAUSE_OPTIONAL : CLAUSE_NOT_ALLOWED;
    rec->weight_mask = weight_mask;
    rec->options_spec = CLAUSE_OPTIONAL;
    if (int rc = parse_std_syntax(&cmd_tok, rec)) return rc;
    if (rec->ntsops)
        if (int rc = parse_tsops_materialize(rec)) return rc;
    return 0;
}

bool is_string_var(int v) {
    const StorageType t = cur_tables.typ[v - 1];
    return vartype_is_str(t) || vartype_is_strl(t);
}

// The sample: in range, if true, the variables and extras present (a string
// extra nonempty), a usable weight. obs and w (1 unweighted) filled; 2000
// with none, 2001 with one, unless any_sum.
int mark_obs(ParseRecord *rec, const std::vector<int> &vars, std::vector<int> *obs,
             std::vector<double> *w, bool any_sum) {
    int poll = 0;
    const int last = rec->in_last < cur_N ? rec->in_last : cur_N;
    for (int i = rec->in_first; i <= last; ++i) {
        if (break_poll(&poll) && out_break) return out_break;
        if (!std_ifpgm_true(i)) continue;
        bool ok = true;
        for (size_t j = 0; j < vars.size() && ok; ++j) {
            const int v = vars[j];
            if (is_string_var(v)) {
                const unsigned char *cell = dsa_cell_ptr(dsa_current, v, i);
                ok = vartype_is_strl(cur_tables.typ[v - 1]) || cell[0] != 0;
            } else {
                ok = !num_is_missing_or_nan(dsa_get_num(dsa_current, v, i));
            }
        }
        if (!ok) continue;
        double wi = 1;
        if (rec->has_weight) {
            const int rc = weight_value_check(rec, &wi, i);
            if (rc < 0) continue;
            if (rc > 0) return rc;
        }
        obs->push_back(i);
        w->push_back(wi);
    }
    if (int rc = cond_eval_take()) return expr_report_failure(rc);
    if (any_sum) return 0;
    if (obs->size() > 1) return 0;
    // error() alone reports these codes without failing.
    const int rc = obs->empty() ? 2000 : 2001;
    error(rc);
    return rc;
}

int group_var_option(ParseRecord *rec, int *var) {
    char word[ACCUM_OPT_WORD_MAX + 1] = "";
    opt_words(&cmd_tok, rec, "group", 2, word, sizeof word, 1);
    if (!word[0]) return err_required("group");
    const int v = var_find(word);
    if (v <= 0) return error(111);
    if (!cur_tables.srt || cur_tables.srt[0] != v) return error(5);
    if (vartype_is_strl(cur_tables.typ[v - 1])) return error(109);
    *var = v;
    return 0;
}

// Group identity of an observation: numbers compared as doubles, strings by
// text.
struct GroupKey {
    int var;
    bool str;
    double num = 0;
    std::string text;
    bool started = false;
    bool opens(int obs) {
        bool differs;
        if (str) {
            char buf[ST_STR_MAX + 1];
            dsa_get_str_n(dsa_current, var, obs, buf, sizeof buf);
            differs = !started || text != buf;
            text = buf;
        } else {
            const double x = dsa_get_num(dsa_current, var, obs);
            differs = !started || x != num;
            num = x;
        }
        started = true;
        return differs;
    }
};

void read_row(const std::vector<int> &vars, int nv, bool constant, int obs, double *x) {
    for (int j = 0; j < nv; ++j) x[j] = dsa_get_num(dsa_current, vars[static_cast<size_t>(j)], obs);
    if (constant) x[nv] = 1.0;
}

// Adds f * (xi xs' + xs xi') (f * xi xi' when same) to the lower triangle.
void add_pair(std::vector<double> *m, int k, const double *xi, const double *xs, double f, bool same) {
    for (int j = 0; j < k; ++j)
        for (int c = 0; c <= j; ++c) {
            const double t = same ? xi[j] * xs[c] : xi[j] * xs[c] + xi[c] * xs[j];
            (*m)[static_cast<size_t>(j) * k + c] += f * t;
        }
}

Stripe column_stripe(const std::vector<int> &vars, int from, bool constant) {
    Stripe s;
    for (size_t j = static_cast<size_t>(from); j < vars.size(); ++j)
        s.push_back({"", dsa_var_name(dsa_current, vars[j]), ""});
    if (constant) s.push_back({"", "_cons", ""});
    return s;
}

// Stores under a work name, names it, then replaces the user's matrix.
int store_result(const std::string &name, int kind, std::vector<double> *m, int rows, int cols,
                 const Stripe &rnames, const Stripe &cnames) {
    constexpr char WORK[] = "<mat1>";
    matrix_namespace = MATNS_PLAIN;
    if (kind == MAT_SYMMETRIC)
        for (int i = 0; i < rows; ++i)
            for (int j = i + 1; j < cols; ++j)
                (*m)[static_cast<size_t>(i) * cols + j] = (*m)[static_cast<size_t>(j) * cols + i];
    matrix_drop_name(WORK);
    if (matrix_store(WORK, kind, m->data(), cols, 0, rows - 1, 0, cols - 1) == nullptr) return 950;
    if (stripe_put(WORK, 10, rnames) || stripe_put(WORK, 11, cnames)) {
        matrix_drop_name(WORK);
        return error(950);
    }
    matrix_drop_name(name.c_str());
    matrix_move(name.c_str(), WORK);
    return 0;
}

int constant_option(ParseRecord *rec) { return opt_switch(&cmd_tok, rec, "constant", 1, 1); }

std::vector<int> list_vars(ParseRecord *rec) {
    return std::vector<int>(rec->vl_vr, rec->vl_vr + (rec->has_varlist ? rec->nvars : 0));
}

}  // namespace

int matrix_opaccum_cmd() {
    Target t;
    ParseRecord *rec = &cmd_parse;
    if (int rc = prologue(&t, 0)) return rc;
    const std::vector<int> vars = list_vars(rec);
    const int nv = static_cast<int>(vars.size());
    if (nv > matsize - 1) return error(908);
    const bool constant = constant_option(rec) != 0;
    int gvar = 0;
    if (int rc = group_var_option(rec, &gvar)) return rc;
    char opname[ACCUM_OPT_WORD_MAX + 1] = "";
    opt_words(&cmd_tok, rec, "opvar", 2, opname, sizeof opname, 1);
    if (!opname[0]) {
        out_class = OUT_ERROR;
        out_text("option opvar() required");
        out_newline();
        return 100;
    }
    const int evar = var_find(opname);
    if (evar <= 0) return error(111);
    if (int rc = opt_check_leftover(&cmd_tok, rec)) return rc;
    const int k = nv + (constant ? 1 : 0);
    if (k == 0) return error(198);

    std::vector<int> sample_vars = vars;
    sample_vars.push_back(evar);
    sample_vars.push_back(gvar);
    std::vector<int> obs;
    std::vector<double> w;
    rresult_clear();
    if (int rc = mark_obs(rec, sample_vars, &obs, &w, false)) return rc;

    std::vector<double> m(static_cast<size_t>(k) * k, 0.0);
    std::vector<double> xi(static_cast<size_t>(k)), xs(static_cast<size_t>(k));
    GroupKey key{gvar, is_string_var(gvar)};
    size_t start = 0;
    int poll = 0;
    for (size_t a = 0; a < obs.size(); ++a) {
        if (break_poll(&poll) && out_break) return out_break;
        if (key.opens(obs[a])) start = a;
        read_row(vars, nv, constant, obs[a], xi.data());
        const double ei = dsa_get_num(dsa_current, evar, obs[a]);
        for (size_t s = start; s <= a; ++s) {
            read_row(vars, nv, constant, obs[s], xs.data());
            add_pair(&m, k, xi.data(), xs.data(), ei * dsa_get_num(dsa_current, evar, obs[s]), s == a);
        }
    }
    const Stripe names = column_stripe(vars, 0, constant);
    if (int rc = store_result(t.name, MAT_SYMMETRIC, &m, k, k, names, names)) return rc;
    rresult_set_scalar("N", static_cast<double>(obs.size()), STAMP_VISIBLE);
    return out_break;
}

int matrix_glsaccum_cmd() {
    Target t;
    ParseRecord *rec = &cmd_parse;
    if (int rc = prologue(&t, WEIGHT_AW | WEIGHT_FW | WEIGHT_PW | WEIGHT_IW)) return rc;
    const std::vector<int> vars = list_vars(rec);
    const int nv = static_cast<int>(vars.size());
    if (nv > matsize - 1) return error(908);
    const bool constant = constant_option(rec) != 0;
    int gvar = 0;
    if (int rc = group_var_option(rec, &gvar)) return rc;
    char wname[ACCUM_OPT_WORD_MAX + 1] = "";
    opt_words(&cmd_tok, rec, "glsmat", 2, wname, sizeof wname, 1);
    if (!wname[0]) return err_required("glsmat");
    rresult_clear();
    int wvar = var_find(wname);
    MatrixView W;
    if (wvar > 0) {
        const StorageType wt = cur_tables.typ[wvar - 1];
        if (!vartype_is_str(wt) || wt > GLSMAT_STR_MAX) return error(198);
    } else {
        wvar = 0;
        matrix_namespace = MATNS_PLAIN;
        if (int rc = matrix_find_checked(wname, &W)) return rc;
        if (!matrix_view_is_symmetric(&W)) return error(505);
    }
    char rname[ACCUM_OPT_WORD_MAX + 1] = "";
    opt_words(&cmd_tok, rec, "row", 1, rname, sizeof rname, 1);
    if (!rname[0]) return err_required("row");
    const int rvar = var_find(rname);
    if (rvar <= 0) return error(111);
    if (int rc = opt_check_leftover(&cmd_tok, rec)) return rc;
    if (rec->has_weight && rec->weight_kind == WEIGHT_GENERIC) weight_assume_note(rec, WEIGHT_AW);
    const int k = nv + (constant ? 1 : 0);
    if (k == 0) return error(198);

    // The row variable joins the sample test: an observation whose row is
    // missing would otherwise stand for row 1 of W.
    std::vector<int> sample_vars = vars;
    sample_vars.push_back(gvar);
    sample_vars.push_back(rvar);
    std::vector<int> obs;
    std::vector<double> w;
    if (int rc = mark_obs(rec, sample_vars, &obs, &w, false)) return rc;

    CompSum wsum;
    for (double wi : w) wsum.add(wi);
    const double sum_w = wsum.value();
    const bool aw = rec->has_weight && rec->weight_kind == WEIGHT_AW;
    const double mean_w = sum_w / static_cast<double>(obs.size());
    std::vector<double> root(w.size(), 1.0);
    if (rec->has_weight)
        for (size_t a = 0; a < w.size(); ++a) root[a] = safe_sqrt(aw ? w[a] / mean_w : w[a]);

    std::vector<double> m(static_cast<size_t>(k) * k, 0.0);
    std::vector<double> xi(static_cast<size_t>(k)), xs(static_cast<size_t>(k));
    GroupKey key{gvar, is_string_var(gvar)};
    size_t start = 0;
    int poll = 0;
    auto row_of = [&](int o, int n) {
        const double r = dsa_get_num(dsa_current, rvar, o);
        int ri = static_cast<int>(std::trunc(r < 1 ? 1 : (r > n ? n : r)));
        return ri - 1;
    };
    for (size_t a = 0; a < obs.size(); ++a) {
        if (break_poll(&poll) && out_break) return out_break;
        if (key.opens(obs[a])) {
            start = a;
            if (wvar) {
                char buf[GLSMAT_STR_MAX + 1];
                dsa_get_str_n(dsa_current, wvar, obs[a], buf, sizeof buf);
                matrix_namespace = MATNS_PLAIN;
                if (!matrix_find(buf, &W)) return err_matrix_not_found(buf);
                if (!matrix_view_is_symmetric(&W)) return error(505);
            }
        }
        read_row(vars, nv, constant, obs[a], xi.data());
        const int ri = row_of(obs[a], W.rows);
        for (size_t s = start; s <= a; ++s) {
            read_row(vars, nv, constant, obs[s], xs.data());
            const double q = matrix_elem(&W, ri, row_of(obs[s], W.cols)) * root[s] * root[a];
            add_pair(&m, k, xi.data(), xs.data(), q, s == a);
        }
    }
    const Stripe names = column_stripe(vars, 0, constant);
    if (int rc = store_result(t.name, MAT_SYMMETRIC, &m, k, k, names, names)) return rc;
    double N = static_cast<double>(obs.size());
    if (rec->has_weight) {
        if (!aw) N = sum_w;
        rresult_set_scalar("sum_w", sum_w, STAMP_VISIBLE);
    }
    rresult_set_scalar("N", N, STAMP_VISIBLE);
    return out_break;
}
