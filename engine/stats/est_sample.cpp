#include "engine/stats/est_sample.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>

#include "engine/data/dsa_cells.h"
#include "engine/data/dsa_store.h"
#include "engine/data/storage_type.h"
#include "engine/expr/expr_eval.h"
#include "engine/expr/expr_program.h"
#include "engine/interp/str_copy.h"
#include "engine/interp/break_poll.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/options.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/var_lookup.h"
#include "engine/matrix/fv_termlist.h"
#include "engine/matrix/inversion.h"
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

// Version from which a collinear regressor is "omitted" rather than "dropped".
constexpr int VERSION_OMITTED = 1100;
constexpr size_t WEXP_TEXT_MAX = 2048;

bool missing(double v) { return num_is_missing_or_nan(v); }

void post_weight_macros(ParseRecord *rec) {
    if (!rec->has_weight) return;
    char kind[8];
    eresult_set_macro("wtype", weight_name(kind, rec->weight_kind), STAMP_VISIBLE);
    const ExprProgram *prog = rec->wepgm;
    if (prog == nullptr || prog->text_begin == nullptr || prog->text_end == nullptr) return;
    std::vector<char> text(WEXP_TEXT_MAX);
    token_span_text(text.data(), static_cast<int>(text.size()), prog->text_begin, prog->text_end, "=", true);
    eresult_set_macro("wexp", text.data(), STAMP_VISIBLE);
}

}  // namespace

int est_parse_byable(ParseRecord *rec, int weight_mask, bool fv) {
    parse_record_reset_specs(rec);
    rec->varlist_spec = CLAUSE_OPTIONAL;
    rec->tsop_spec = CLAUSE_OPTIONAL;
    rec->if_spec = CLAUSE_OPTIONAL;
    rec->in_spec = CLAUSE_OPTIONAL;
    rec->weight_spec = CLAUSE_OPTIONAL;
    rec->weight_mask = weight_mask;
    if (fv) rec->fv_spec = 1;
    rec->options_spec = CLAUSE_OPTIONAL;
    rec->using_spec = CLAUSE_NOT_ALLOWED;
    rec->exp_spec = CLAUSE_NOT_ALLOWED;
    rec->by_spec = CLAUSE_OPTIONAL;
    if (int rc = parse_std_syntax(&cmd_tok, rec)) return rc;
    opt_clear_marks(rec);
    if (by_state != 0 && !rec->has_varlist) return error(190);
    return 0;
}

int est_sample_build(ParseRecord *rec, int first_x, bool has_cons, int cluster_var, EstSample *s,
                     int offset_var) {
    // A factor-variable list is laid out into its columns first: the
    // dependent variable is the first term, base and omitted columns stay
    // in the design as zeros, marked so that the fit leaves them out.
    const FvToc *toc = rec->fv_active && rec->fv_terms ? rec->fv_terms : nullptr;
    if (toc) {
        FvToc *t = rec->fv_terms;
        if (t->terms.empty() || t->terms[0].kind != FV_TERM_SIMPLE) return error(198);
        if (int rc = fv_toc_tabulate(t, rec, true, true)) return rc;
        if (int rc = fv_toc_build_columns(t)) return rc;
    }
    const int ncols = toc ? static_cast<int>(toc->columns.size()) : rec->nvars;
    const int p = ncols - first_x;
    s->has_cons = has_cons;
    s->k = p + (has_cons ? 1 : 0);
    s->names.clear();
    s->omitted.assign(static_cast<size_t>(s->k), 0);
    for (int j = 0; j < p; ++j) {
        if (toc) {
            s->names.emplace_back(fv_column_name(*toc, first_x + j, true));
            s->omitted[static_cast<size_t>(j)] = toc->columns[static_cast<size_t>(first_x + j)].omitted ? 1 : 0;
        } else {
            s->names.emplace_back(tsop_var_name(parse_var_tsop(rec, first_x + j), parse_var_index(rec, first_x + j)));
        }
    }
    if (has_cons) s->names.emplace_back("_cons");
    s->depvar = toc ? fv_column_name(*toc, 0, false) : tsop_var_name(parse_var_tsop(rec, 0), parse_var_index(rec, 0));
    s->weight_kind = rec->has_weight ? rec->weight_kind : 0;

    const int last = rec->in_last < cur_N ? rec->in_last : cur_N;
    // Columns without an operator are read straight from the store.
    std::vector<int> direct(static_cast<size_t>(ncols), 0);
    for (int j = 0; j < ncols && !toc; ++j) {
        const TsOp *op = parse_var_tsop(rec, j);
        if (op == nullptr || tsop_empty(op)) direct[static_cast<size_t>(j)] = parse_var_index(rec, j);
    }
    // Double columns are read straight from the row: the common case of a
    // large fit, where a call per cell would cost more than the fit.
    std::vector<int32_t> dbl_off(static_cast<size_t>(ncols), -1);
    for (int j = 0; j < ncols && !toc; ++j) {
        const int v = direct[static_cast<size_t>(j)];
        if (v > 0 && dsa_current->typ[v - 1] == ST_DOUBLE)
            dbl_off[static_cast<size_t>(j)] = static_cast<int32_t>(dsa_current->off[v - 1]);
    }
    const unsigned char *row_at = nullptr;
    auto value = [&](int j, int obs) {
        if (toc) return fv_column_value(*toc, j, obs, false);
        const int32_t off = dbl_off[static_cast<size_t>(j)];
        if (off >= 0) {
            double d;
            std::memcpy(&d, row_at + off, sizeof d);
            return d;
        }
        const int v = direct[static_cast<size_t>(j)];
        return v > 0 ? dsa_get_num(dsa_current, v, obs) : parse_var_value(rec, j, obs);
    };
    std::vector<double> row(static_cast<size_t>(s->k));
    if (last >= rec->in_first) {
        const size_t span = static_cast<size_t>(last - rec->in_first + 1);
        s->x.reserve(span * static_cast<size_t>(s->k));
        s->y.reserve(span);
        s->obs.reserve(span);
    }
    std::vector<double> cl;
    // Groups of a string variable are its texts, compared bytewise.
    const bool cluster_str = cluster_var > 0 && vartype_is_string(dsa_current->typ[cluster_var - 1]);
    std::vector<std::string> cl_text;
    std::vector<char> text(cluster_str ? ST_STR_MAX + 1 : 1, '\0');
    int counter = 0;
    double wsum = 0;
    for (int i = rec->in_first; i <= last; ++i) {
        if (break_poll(&counter) && out_break) return out_break;
        if (rec->has_if && !ifpgm_true(rec, i)) continue;
        row_at = dsa_row_ptr(dsa_current, static_cast<uint32_t>(i));
        const double y = value(0, i);
        if (missing(y)) continue;
        bool skip = false;
        for (int j = 0; j < p && !skip; ++j) {
            row[static_cast<size_t>(j)] = value(first_x + j, i);
            skip = missing(row[static_cast<size_t>(j)]);
        }
        if (skip) continue;
        double c = 0;
        if (cluster_str) {
            // An empty text is a missing group.
            dsa_get_str_n(dsa_current, cluster_var, i, text.data(), static_cast<int>(text.size()));
            if (text[0] == '\0') continue;
        } else if (cluster_var > 0) {
            c = dsa_get_num(dsa_current, cluster_var, i);
            if (missing(c)) continue;
        }
        double off = 0;
        if (offset_var > 0) {
            off = dsa_get_num(dsa_current, offset_var, i);
            if (missing(off)) continue;
        }
        double w = 1;
        if (rec->has_weight) {
            const int rc = weight_value_check(rec, &w, i);
            if (rc > 0) return rc;
            if (rc < 0) continue;
            s->w.push_back(w);
            wsum += w;
            if (rec->weight_kind == WEIGHT_FW) s->fw_total += static_cast<int64_t>(w);
        }
        if (has_cons) row[static_cast<size_t>(p)] = 1;
        s->obs.push_back(i);
        s->y.push_back(y);
        s->x.insert(s->x.end(), row.begin(), row.end());
        if (cluster_str) cl_text.emplace_back(text.data());
        else if (cluster_var > 0) cl.push_back(c);
        if (offset_var > 0) s->offset.push_back(off);
    }
    if (int rc = cond_eval_take()) return error(rc);
    const size_t n = s->obs.size();
    if (n == 0) {
        // The message table lets an empty by-group pass; a fit outside by
        // fails.
        error(2000);
        return 2000;
    }
    s->n_eff = rec->weight_kind == WEIGHT_FW && rec->has_weight ? static_cast<double>(s->fw_total)
                                                               : static_cast<double>(n);
    // Analytic and sampling weights only carry relative sizes.
    if (rec->has_weight && (rec->weight_kind == WEIGHT_AW || rec->weight_kind == WEIGHT_PW))
        for (double &w : s->w) w *= static_cast<double>(n) / wsum;
    if (cluster_str) {
        std::map<std::string, int32_t> ids;
        for (const std::string &c : cl_text) ids.emplace(c, 0);
        int32_t next = 0;
        for (auto &kv : ids) kv.second = next++;
        s->n_groups = next;
        s->group.reserve(n);
        for (const std::string &c : cl_text) s->group.push_back(ids[c]);
    } else if (cluster_var > 0) {
        std::map<double, int32_t> ids;
        for (double c : cl) ids.emplace(c, 0);
        int32_t next = 0;
        for (auto &kv : ids) kv.second = next++;
        s->n_groups = next;
        s->group.reserve(n);
        for (double c : cl) s->group.push_back(ids[c]);
    }
    return 0;
}

void est_sample_xtx(const EstSample &s, std::vector<double> *xtx) {
    const size_t k = static_cast<size_t>(s.k);
    xtx->assign(k * k, 0.0);
    const size_t n = s.obs.size();
    for (size_t i = 0; i < n; ++i) {
        const double *xi = &s.x[i * k];
        const double w = s.w.empty() ? 1.0 : s.w[i];
        for (size_t a = 0; a < k; ++a) {
            const double wa = w * xi[a];
            if (wa == 0) continue;
            double *r = &(*xtx)[a * k];
            for (size_t b = a; b < k; ++b) r[b] += wa * xi[b];
        }
    }
    for (size_t a = 0; a < k; ++a)
        for (size_t b = 0; b < a; ++b) (*xtx)[a * k + b] = (*xtx)[b * k + a];
}

void est_note_collinear(const char *name) {
    char line[200];
    std::snprintf(line, sizeof line, "note: %s %s because of collinearity\n", name,
                  version_in_force >= VERSION_OMITTED ? "omitted" : "dropped");
    out_class = OUT_TEXT;
    out_text(line);
}

int est_sample_collinear(EstSample *s, bool drop) {
    if (s->k == 0) return 0;
    std::vector<double> a;
    est_sample_xtx(*s, &a);
    const int k = s->k;
    // The constant goes first, so that a regressor that only shifts
    // another one is the one omitted.
    std::vector<int> order;
    if (s->has_cons) order.push_back(k - 1);
    for (int j = 0; j < k; ++j)
        if (!(s->has_cons && j == k - 1)) order.push_back(j);
    order.push_back(-1);
    const int saved_mode = sweep_order_mode;
    sweep_order_mode = 1;
    sweep_invert_ld(a.data(), k, 0, k - 1, order.data(), -1);
    sweep_order_mode = saved_mode;
    int found = 0;
    for (int j = 0; j < k; ++j) {
        if (a[static_cast<size_t>(j) * k + j] != 0.0) continue;
        s->omitted[static_cast<size_t>(j)] = 1;
        ++found;
        est_note_collinear(s->names[static_cast<size_t>(j)].c_str());
    }
    if (!drop || found == 0) return found;
    est_sample_drop_marked(s);
    return found;
}

void est_sample_drop_marked(EstSample *s) {
    const int k = s->k;
    int found = 0;
    for (int j = 0; j < k; ++j) found += s->omitted[static_cast<size_t>(j)] ? 1 : 0;
    if (found == 0) return;
    const size_t n = s->obs.size();
    std::vector<double> nx;
    nx.reserve(n * static_cast<size_t>(k - found));
    for (size_t i = 0; i < n; ++i)
        for (int j = 0; j < k; ++j)
            if (!s->omitted[static_cast<size_t>(j)]) nx.push_back(s->x[i * static_cast<size_t>(k) + static_cast<size_t>(j)]);
    std::vector<std::string> nn;
    for (int j = 0; j < k; ++j)
        if (!s->omitted[static_cast<size_t>(j)]) nn.push_back(s->names[static_cast<size_t>(j)]);
    if (s->has_cons && s->omitted[static_cast<size_t>(k - 1)]) s->has_cons = false;
    s->x.swap(nx);
    s->names.swap(nn);
    s->k = k - found;
    s->omitted.assign(static_cast<size_t>(s->k), 0);
}

void est_expand_to(const std::vector<std::string> &layout, const EstSample &s, const std::vector<double> &b,
                   const std::vector<double> &V, std::vector<double> *bo, std::vector<double> *Vo) {
    const size_t K = layout.size(), k = static_cast<size_t>(s.k);
    // Fitted columns keep the order of the layout.
    std::vector<size_t> at(k);
    size_t next = 0;
    for (size_t j = 0; j < k; ++j) {
        while (next < K && layout[next] != s.names[j]) ++next;
        at[j] = next < K ? next++ : K;
    }
    bo->assign(K, 0.0);
    Vo->assign(K * K, 0.0);
    for (size_t a = 0; a < k; ++a) {
        if (at[a] == K) continue;
        (*bo)[at[a]] = b[a];
        for (size_t c = 0; c < k; ++c)
            if (at[c] < K) (*Vo)[at[a] * K + at[c]] = V[a * k + c];
    }
}

int est_put_scalar(const char *name, double x) {
    if (eresult_set_scalar(name, x, STAMP_VISIBLE) == 0) return 0;
    est_clear_all();
    return error(950);
}

int est_put_macro(const char *name, const char *text) {
    if (eresult_set_macro(name, text, STAMP_VISIBLE) == 0) return 0;
    est_clear_all();
    return error(950);
}

int est_marker_add(int *marker) {
    const uint8_t saved_op = internal_op;
    internal_op = 1;
    const int rc = var_add(EST_SAMPLE_VAR, ST_BYTE);
    internal_op = saved_op;
    if (rc) return rc;
    *marker = var_find(EST_SAMPLE_VAR);
    // The marker outlives the command.
    if (scratch_var_floor < cur_K) scratch_var_floor = cur_K;
    return 0;
}

int est_post(const EstSample &s, const std::vector<double> &b, const std::vector<double> &V,
             const char *cmd, int kind, ParseRecord *rec) {
    est_clear_all();
    int marker = 0;
    if (int rc = est_marker_add(&marker)) return rc;
    // The marker is a byte variable: its cells take 0 and 1 as they are.
    size_t next = 0;
    for (int i = 1; i <= cur_N; ++i) {
        const bool in = next < s.obs.size() && s.obs[next] == i;
        next += in;
        dsa_set_byte(dsa_current, marker, i, in ? 1 : 0);
    }

    const int saved_ns = matrix_namespace;
    matrix_namespace = MATNS_ESTIMATION;
    Stripe names;
    for (const std::string &nm : s.names) names.push_back(StripeElem{"", nm, ""});
    const bool ok = matrix_put_dense("_b", b.data(), 1, s.k) != nullptr &&
                    matrix_put_dense("VCE", V.data(), s.k, s.k) != nullptr &&
                    stripe_put("colnames", STRIPE_COEF_KIND, names) == 0;
    matrix_namespace = saved_ns;
    if (!ok) {
        est_clear_all();
        return error(950);
    }
    est_kind = kind;
    est_names_have_ops = 0;
    for (const std::string &nm : s.names)
        if (nm.find('.') != std::string::npos) est_names_have_ops = 1;
    if (s.depvar.find('.') != std::string::npos) est_names_have_ops = 1;
    if (int rc2 = est_put_scalar("N", std::floor(s.n_eff))) return rc2;
    post_weight_macros(rec);
    if (int rc2 = est_put_macro("depvar", s.depvar.c_str())) return rc2;
    return est_put_macro("cmd", cmd);
}
