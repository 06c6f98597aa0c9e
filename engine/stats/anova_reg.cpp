#include "engine/stats/anova_reg.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/data/dsa_cells.h"
#include "engine/data/dsa_store.h"
#include "engine/interp/break_poll.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/options.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/tokenizer.h"
#include "engine/interp/var_lookup.h"
#include "engine/matrix/inversion.h"
#include "engine/matrix/matrix_store.h"
#include "engine/matrix/matrix_stripes.h"
#include "engine/matrix/stored_results.h"
#include "engine/stats/anova_coding.h"
#include "engine/stats/anova_design.h"
#include "engine/stats/anova_repeated.h"
#include "engine/stats/anova_table.h"
#include "engine/stats/est_sample.h"
#include "engine/stats/weighted_sums.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/numeric_limits.h"

namespace {

constexpr int DEPVAR_TEXT_MAX = 129;      // longest e(depvar) a design holds
constexpr int TERMS_TEXT_SIZE = 51800;    // a command line

struct Member {
    int32_t var = 0;
    uint8_t kind = ANOVA_KIND_FACTOR;
    double level = 0;
};

// One coefficient: its members, or the constant.
struct Cell {
    bool cons = false;
    std::vector<Member> members;
};

using Signature = std::vector<std::pair<int32_t, uint8_t>>;

Signature signature_of(const std::vector<Member> &m) {
    Signature s;
    for (const Member &x : m) s.emplace_back(x.var, x.kind);
    std::sort(s.begin(), s.end());
    return s;
}

int lookup_exact(const std::string &name) {
    const int v = var_find(name.c_str());
    if (v <= 0) return err_variable_not_found(name.c_str());
    return v;
}

// "4b.cyl#1.am", "c.wt", "wt", "o.x", "_cons".
int parse_cell(const std::string &name, Cell *c) {
    if (name == "_cons") {
        c->cons = true;
        return 0;
    }
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find('#', start);
        if (end == std::string::npos) end = name.size();
        const std::string part = name.substr(start, end - start);
        const size_t dot = part.rfind('.');
        const std::string op = dot == std::string::npos ? "" : part.substr(0, dot);
        const std::string var = dot == std::string::npos ? part : part.substr(dot + 1);
        Member m;
        if (!op.empty() && std::isdigit(static_cast<unsigned char>(op[0]))) {
            m.kind = ANOVA_KIND_FACTOR;
            m.level = std::strtod(op.c_str(), nullptr);
        } else if (op.find_first_not_of("cobn") == std::string::npos) {
            m.kind = ANOVA_KIND_CONT;
        } else {
            out_text("SHOULD NOT HAPPEN!\n");
            return 9921;
        }
        const int v = lookup_exact(var);
        if (v < 0) return -v;
        m.var = v;
        c->members.push_back(m);
        start = end + 1;
    }
    return 0;
}

// A term as the anova command wrote it.
struct TextTerm {
    std::vector<int32_t> vars;
    std::vector<uint8_t> kinds, ops;
    bool after_slash = false;
};

int parse_terms_text(const std::string &text, std::vector<TextTerm> *out, bool *trailing_slash) {
    std::string s;
    for (char ch : text) {
        if (ch == '/') s += " / ";
        else s += ch;
    }
    bool slash = false;
    *trailing_slash = false;
    size_t p = 0;
    while (p < s.size()) {
        while (p < s.size() && s[p] == ' ') ++p;
        if (p >= s.size()) break;
        size_t e = s.find(' ', p);
        if (e == std::string::npos) e = s.size();
        const std::string w = s.substr(p, e - p);
        p = e;
        if (w == "/") {
            slash = true;
            continue;
        }
        if (w.find("##") == std::string::npos) {
            TextTerm t;
            size_t q = 0;
            while (q <= w.size()) {
                size_t r = w.find_first_of("#|", q);
                if (r == std::string::npos) r = w.size();
                std::string nm = w.substr(q, r - q);
                uint8_t kind = anova_name_kind(&nm, true);
                const int v = var_lookup(nm.c_str(), VL_EXISTING, 0);
                if (v < 0) return -v;
                t.vars.push_back(v);
                t.kinds.push_back(kind);
                t.ops.push_back(r == w.size() ? ANOVA_OP_END : w[r] == '|' ? ANOVA_OP_NEST : ANOVA_OP_CROSS);
                q = r + 1;
            }
            t.after_slash = slash;
            out->push_back(std::move(t));
        }
        slash = false;
    }
    *trailing_slash = slash;
    return 0;
}

double e_num(const char *name) {
    return eresult_find(name) == RESULT_SCALAR ? result_last_value() : system_missing;
}

// Cross products of the full indicator coding over e(sample).
int cross_products(YanovaDesign *d, const std::vector<Cell> &cells, ParseRecord *rec, std::vector<double> *xtx,
                   std::vector<double> *xty, std::vector<int> *obs_out, std::vector<double> *w_out) {
    const int k = d->k;
    const int marker = var_find(EST_SAMPLE_VAR);
    if (marker <= 0) return error(301);
    std::vector<int> &obs = *obs_out;
    std::vector<double> &w = *w_out;
    double wsum = 0;
    int counter = 0;
    for (int i = 1; i <= cur_N; ++i) {
        if (break_poll(&counter) && out_break) return out_break;
        if (dsa_get_num(dsa_current, marker, i) != 1.0) continue;
        double wi = 1;
        if (rec->has_weight) {
            const int rc = weight_value_check(rec, &wi, i);
            if (rc > 0) return rc;
            if (rc < 0) continue;
        }
        obs.push_back(i);
        w.push_back(wi);
        wsum += wi;
    }
    if (obs.empty()) return error(2000);
    if (rec->has_weight && rec->weight_kind == WEIGHT_AW)
        for (double &x : w) x *= static_cast<double>(obs.size()) / wsum;
    xtx->assign(static_cast<size_t>(k) * static_cast<size_t>(k), 0.0);
    xty->assign(static_cast<size_t>(k), 0.0);
    std::vector<double> row(static_cast<size_t>(k));
    for (size_t n = 0; n < obs.size(); ++n) {
        if (break_poll(&counter) && out_break) return out_break;
        const int i = obs[n];
        for (int j = 0; j < k; ++j) {
            const Cell &c = cells[static_cast<size_t>(j)];
            double x = 1;
            for (const Member &m : c.members) {
                const double v = dsa_get_num(dsa_current, m.var, i);
                x *= m.kind == ANOVA_KIND_FACTOR ? (v == m.level ? 1.0 : 0.0) : v;
            }
            row[static_cast<size_t>(j)] = x;
        }
        const double y = dsa_get_num(dsa_current, d->depvar, i);
        for (int a = 0; a < k; ++a) {
            const double wa = w[n] * row[static_cast<size_t>(a)];
            if (wa == 0) continue;
            (*xty)[static_cast<size_t>(a)] += wa * y;
            for (int c = 0; c < k; ++c) (*xtx)[static_cast<size_t>(a) * static_cast<size_t>(k) + static_cast<size_t>(c)] += wa * row[static_cast<size_t>(c)];
        }
    }
    return 0;
}

// The generalized inverse sweeping the regression's kept columns first
// (the constant leading, as the regression centres), so that the columns
// it dropped are the ones dropped here, then the basis G X'X.
int solve(YanovaDesign *d, const std::vector<double> &xtx, const std::vector<double> &xty,
          const std::vector<bool> &omitted, int cons_col) {
    const int k = d->k;
    const size_t kk = static_cast<size_t>(k) * static_cast<size_t>(k);
    d->G = xtx;
    std::vector<int> order;
    if (cons_col >= 0) order.push_back(cons_col);
    for (int j = 0; j < k; ++j)
        if (j != cons_col && !omitted[static_cast<size_t>(j)]) order.push_back(j);
    for (int j = 0; j < k; ++j)
        if (j != cons_col && omitted[static_cast<size_t>(j)]) order.push_back(j);
    order.push_back(-1);
    const int saved = sweep_order_mode;
    sweep_order_mode = 1;
    const int rc = sweep_invert_ld(d->G.data(), k, 0, k - 1, order.data(), -1);
    sweep_order_mode = saved;
    if (rc) return rc;
    for (int j = 0; j < k; ++j)
        if (omitted[static_cast<size_t>(j)])
            for (int m = 0; m < k; ++m) d->G[static_cast<size_t>(j) * k + m] = d->G[static_cast<size_t>(m) * k + j] = 0;
    d->b.assign(static_cast<size_t>(k), 0.0);
    d->basis.assign(kk, 0.0);
    for (int i = 0; i < k; ++i) {
        double s = 0;
        for (int j = 0; j < k; ++j) s += d->G[static_cast<size_t>(i) * k + j] * xty[static_cast<size_t>(j)];
        d->b[static_cast<size_t>(i)] = s;
        for (int c = 0; c < k; ++c) {
            double t = 0;
            for (int j = 0; j < k; ++j) t += d->G[static_cast<size_t>(i) * k + j] * xtx[static_cast<size_t>(j) * k + c];
            d->basis[static_cast<size_t>(i) * k + c] = t;
        }
    }
    anova_snap_integers(&d->basis);
    return 0;
}

int build(YanovaDesign *d, const std::string &terms_text, ParseRecord *rec, std::vector<int> *obs,
          std::vector<double> *w) {
    char dep[DEPVAR_TEXT_MAX + 2] = {};
    eresult_get_macro("depvar", dep, sizeof dep);
    if (std::strlen(dep) >= DEPVAR_TEXT_MAX) return err_line("e(depvar) is longer than allowed", 322);
    d->depvar = var_find(dep);
    if (d->depvar <= 0) return err_line("e(depvar) not found in dataset", 322);
    d->depname = dep;

    Stripe names;
    if (stripe_get("colnames", STRIPE_COEF_KIND, &names) != 0) return error(301);
    d->k = static_cast<int>(names.size());
    std::vector<Cell> cells(names.size());
    for (size_t j = 0; j < names.size(); ++j)
        if (int rc = parse_cell(names[j].name, &cells[j])) return rc;

    std::vector<TextTerm> written;
    bool trailing = false;
    if (int rc = parse_terms_text(terms_text, &written, &trailing)) return rc;
    // The regression keeps one copy of a repeated term; the anova refuses it.
    std::vector<Signature> seen;
    for (const TextTerm &x : written) {
        Signature s;
        for (size_t m = 0; m < x.vars.size(); ++m) s.emplace_back(x.vars[m], x.kinds[m]);
        std::sort(s.begin(), s.end());
        if (std::find(seen.begin(), seen.end(), s) != seen.end()) return error(141);
        seen.push_back(s);
    }

    int cons_col = -1;
    d->constant = false;
    size_t j = 0;
    while (j < cells.size()) {
        if (cells[j].cons) {
            cons_col = static_cast<int>(j);
            d->constant = true;
            ++j;
            continue;
        }
        const Signature sig = signature_of(cells[j].members);
        size_t e = j + 1;
        while (e < cells.size() && !cells[e].cons && signature_of(cells[e].members) == sig) ++e;
        AnovaTerm t;
        bool after_slash = false;
        const TextTerm *wt = nullptr;
        for (const TextTerm &x : written) {
            Signature s;
            for (size_t m = 0; m < x.vars.size(); ++m) s.emplace_back(x.vars[m], x.kinds[m]);
            std::sort(s.begin(), s.end());
            if (s == sig) {
                wt = &x;
                break;
            }
        }
        if (wt) {
            for (size_t m = 0; m < wt->vars.size(); ++m) {
                t.slots.push_back(yanova_slot(d, wt->vars[m], wt->kinds[m]));
                t.kinds.push_back(wt->kinds[m]);
                t.ops.push_back(wt->ops[m]);
            }
            after_slash = wt->after_slash;
        } else {
            const std::vector<Member> &ms = cells[j].members;
            for (int pass = 0; pass < 2; ++pass)
                for (const Member &m : ms)
                    if ((m.kind == ANOVA_KIND_CONT) == (pass == 1)) {
                        t.slots.push_back(yanova_slot(d, m.var, m.kind));
                        t.kinds.push_back(m.kind);
                        t.ops.push_back(ANOVA_OP_CROSS);
                    }
            t.ops.back() = ANOVA_OP_END;
        }
        if (t.slots.size() > ANOVA_TERM_VARS_MAX) return error(145);
        for (size_t c = j; c < e; ++c) {
            t.cols.push_back(static_cast<int32_t>(c));
            std::vector<double> lv;
            for (size_t m = 0; m < t.slots.size(); ++m) {
                double x = system_missing;
                const int32_t v = d->vars[static_cast<size_t>(t.slots[m])];
                for (const Member &mb : cells[c].members)
                    if (mb.var == v && mb.kind == t.kinds[m] && mb.kind == ANOVA_KIND_FACTOR) x = mb.level;
                lv.push_back(x);
            }
            t.levels.push_back(std::move(lv));
        }
        if (int rc = yanova_add_term(d, std::move(t), after_slash)) return rc;
        j = e;
    }
    if (trailing && !d->terms.empty()) d->terms.back().error = ANOVA_ERR_RESIDUAL;
    for (size_t s = 0; s < d->vars.size(); ++s) d->names[s] = dsa_var_name(dsa_current, d->vars[s]);

    std::vector<bool> omitted(names.size(), false);
    MatrixView vv;
    if (!matrix_find("VCE", &vv) || vv.rows != d->k) return error(301);
    for (int c = 0; c < d->k; ++c) omitted[static_cast<size_t>(c)] = matrix_elem(&vv, c, c) == 0.0;

    std::vector<double> xtx, xty;
    if (int rc = cross_products(d, cells, rec, &xtx, &xty, obs, w)) return rc;
    if (int rc = solve(d, xtx, xty, omitted, cons_col)) return rc;

    AnovaSummary &s = d->sum;
    s.N = e_num("N");
    s.rss = e_num("rss");
    s.mss = e_num("mss");
    s.tss = s.rss + s.mss;
    s.df_r = e_num("df_r");
    s.df_m = e_num("df_m");
    s.r2 = e_num("r2");
    s.r2_a = e_num("r2_a");
    s.F = e_num("F");
    s.rmse = e_num("rmse");
    s.rank = static_cast<int>(e_num("rank"));
    return 0;
}

int post(const YanovaDesign &d) {
    std::string varnames;
    for (const std::string &n : d.names) varnames += (varnames.empty() ? "" : " ") + n;
    const char *macros[][2] = {{"estat_cmd", "anova_estat"}, {"varnames", varnames.c_str()},
                               {"cmd", "anova"}, {"depvar", d.depname.c_str()}};
    for (const auto &m : macros) {
        eresult_drop(m[0]);
        if (eresult_set_macro(m[0], m[1], 0)) return error(950);
    }
    return anova_ss_table(d, false);
}

}  // namespace

int reg_to_anova_cmd(int) {
    ParseRecord *rec = &cmd_parse;
    parse_record_reset_specs(rec);
    anova_clause_specs(rec);
    rec->by_spec = CLAUSE_NOT_ALLOWED;
    if (int rc = parse_std_syntax(&cmd_tok, rec)) return rc;
    const bool buildit = opt_switch(&cmd_tok, rec, "buildit", 7, 0) == 1;
    if (est_kind == EST_KIND_ANOVA10)
        return err_line("_reg_to_anova may not be called with pre Kelvo 11 anova results", 301);
    if (buildit && est_kind != EST_KIND_REGRESS)
        return err_line("_regress must be called before calling _reg_to_anova", 301);
    YanovaDesign *cur = anova_current();
    if (!buildit && (!cur || cur->old)) return err_line("buildit option of _reg_to_anova required", 198);
    int sstype = 1;
    if (opt_switch(&cmd_tok, rec, "partial", 1, 0) == 1) sstype = 1;
    else if (opt_switch(&cmd_tok, rec, "sequential", 2, 0) == 1) sstype = 2;
    if (!buildit) {
        if (int rc = opt_check_leftover(&cmd_tok, rec)) return rc;
        YanovaDesign shown = *cur;
        shown.sstype = sstype;
        return anova_ss_table(shown, true);
    }
    opt_switch(&cmd_tok, rec, "constant", 4, 1);
    std::vector<char> terms(TERMS_TEXT_SIZE, '\0');
    opt_text(&cmd_tok, rec, "terms", 5, terms.data(), TERMS_TEXT_SIZE);

    YanovaDesign d;
    d.sstype = sstype;
    std::vector<int> obs;
    std::vector<double> w;
    const int saved = matrix_namespace;
    matrix_namespace = MATNS_ESTIMATION;
    const int rc = build(&d, terms.data(), rec, &obs, &w);
    matrix_namespace = saved;
    if (rc) return rc;
    RepeatedSpec spec;
    if (int prc = anova_repeated_options(&cmd_tok, rec, d, rec->has_weight && rec->weight_kind == WEIGHT_AW, &spec))
        return prc;
    if (int prc = opt_check_leftover(&cmd_tok, rec)) return prc;
    if (!spec.vars.empty())
        if (int prc = anova_repeated_setup(&d, spec, obs, w)) return prc;
    if (int prc = post(d)) {
        est_clear_all();
        return prc;
    }
    est_kind = EST_KIND_YANOVA;
    yanova_store(std::move(d));
    return anova_ss_table(*anova_current(), true);
}
