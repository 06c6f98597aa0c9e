#include "engine/stats/anova10.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/data/dsa_cells.h"
#include "engine/data/dsa_store.h"
#include "engine/expr/expr_eval.h"
#include "engine/interp/break_poll.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/options.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/tokenizer.h"
#include "engine/interp/var_lookup.h"
#include "engine/matrix/coef_table.h"
#include "engine/matrix/fv_termlist.h"
#include "engine/matrix/inversion.h"
#include "engine/matrix/matrix_store.h"
#include "engine/matrix/stored_results.h"
#include "engine/output/number_format.h"
#include "engine/stats/anova_coding.h"
#include "engine/stats/anova_design.h"
#include "engine/stats/anova_repeated.h"
#include "engine/stats/anova_table.h"
#include "engine/stats/est_sample.h"
#include "engine/stats/weighted_sums.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/condition_tests.h"
#include "engine/system/numeric_limits.h"

namespace {

constexpr int DEPVAR_NAME_MAX = 129;
constexpr double FIT_TOLERANCE = 1e-8;
constexpr double LN_2PI = 1.8378770664093454836;
constexpr int WORDS_SIZE = 51800;

struct Options {
    bool anova = true, regress = false, output = true, detail = false;
    int sstype = 1;
};


int lookup(const std::string &name) {
    const int v = var_lookup(name.c_str(), VL_EXISTING, 0);
    return v;
}

struct Written {
    std::vector<int32_t> vars;
    std::vector<uint8_t> ops;
    bool after_slash = false;
};

int parse_terms(const std::vector<std::string> &w, YanovaDesign *d, std::vector<Written> *terms, bool *trailing) {
    if (w.empty()) return error(102);
    const int dv = lookup(w[0]);
    if (dv < 0) return -dv;
    if (std::strlen(dsa_var_name(dsa_current, dv)) > DEPVAR_NAME_MAX) return error(198);
    d->depvar = dv;
    d->depname = dsa_var_name(dsa_current, dv);
    if (w.size() > 1 && w[1] == "/") return err_line("Invalid use of /", 198);
    size_t i = 1;
    bool slash = false;
    *trailing = false;
    while (i < w.size()) {
        if (w[i] == "/") {
            if (i + 1 == w.size()) {
                *trailing = true;
                break;
            }
            slash = true;
            ++i;
            continue;
        }
        Written t;
        for (;;) {
            if (i >= w.size() || w[i] == "*" || w[i] == "|" || w[i] == "/") return error(198);
            if (t.vars.size() == ANOVA_TERM_VARS_MAX) return error(145);
            const int v = lookup(w[i]);
            if (v < 0) return -v;
            t.vars.push_back(v);
            ++i;
            if (i < w.size() && (w[i] == "*" || w[i] == "|")) {
                t.ops.push_back(w[i] == "|" ? ANOVA_OP_NEST : ANOVA_OP_CROSS);
                ++i;
                continue;
            }
            t.ops.push_back(ANOVA_OP_END);
            break;
        }
        std::vector<int32_t> key = t.vars;
        std::sort(key.begin(), key.end());
        for (const Written &u : *terms) {
            std::vector<int32_t> k2 = u.vars;
            std::sort(k2.begin(), k2.end());
            if (k2 == key) return error(141);
        }
        t.after_slash = slash;
        slash = false;
        terms->push_back(std::move(t));
    }
    if (terms->empty()) return error(102);
    return 0;
}

int names_to_vars(const char *text, std::vector<int32_t> *out) {
    for (const std::string &w : anova_term_words(text, "*|/", false)) {
        const int v = lookup(w);
        if (v < 0) return -v;
        out->push_back(v);
    }
    return 0;
}

}  // namespace

int anova10_classify(ParseRecord *rec, const std::vector<int32_t> &model_vars, std::map<int32_t, uint8_t> *kind) {
    std::vector<char> cat(WORDS_SIZE), cont(WORDS_SIZE);
    opt_words(&cmd_tok, rec, "category", 2, cat.data(), WORDS_SIZE, static_cast<int>(model_vars.size()));
    if (!cat[0]) opt_words(&cmd_tok, rec, "class", 2, cat.data(), WORDS_SIZE, static_cast<int>(model_vars.size()));
    opt_words(&cmd_tok, rec, "continuous", 4, cont.data(), WORDS_SIZE, static_cast<int>(model_vars.size()));
    std::vector<int32_t> a, b;
    if (int rc = names_to_vars(cat.data(), &a)) return rc;
    if (int rc = names_to_vars(cont.data(), &b)) return rc;
    const auto in_model = [&](int32_t v) {
        return std::find(model_vars.begin(), model_vars.end(), v) != model_vars.end();
    };
    for (int32_t v : a) {
        if (!in_model(v)) return error(142);
        (*kind)[v] = 0;
    }
    for (int32_t v : b) {
        if (!in_model(v)) return error(142);
        if (kind->count(v) && (*kind)[v] == 0) return error(144);
        (*kind)[v] = 1;
    }
    for (int32_t v : model_vars) {
        if (kind->count(v)) continue;
        if (!a.empty() && !b.empty()) return error(143);
        (*kind)[v] = !a.empty() && b.empty() ? 1 : 0;
    }
    return 0;
}

namespace {

struct Fit {
    std::vector<int> obs;
    std::vector<double> w;
    double N = 0;
    bool aweighted = false;
};

int sample(ParseRecord *rec, const YanovaDesign &d, Fit *f) {
    int counter = 0;
    double wsum = 0;
    const int last = rec->in_last < cur_N ? rec->in_last : cur_N;
    for (int i = rec->in_first; i <= last; ++i) {
        if (break_poll(&counter) && out_break) return out_break;
        if (num_is_missing_or_nan(dsa_get_num(dsa_current, d.depvar, i))) continue;
        if (rec->has_if && !ifpgm_true(rec, i)) continue;
        bool skip = false;
        for (int32_t v : d.vars) skip = skip || num_is_missing_or_nan(dsa_get_num(dsa_current, v, i));
        if (skip) continue;
        double w = 1;
        if (rec->has_weight) {
            const int rc = weight_value_check(rec, &w, i);
            if (rc > 0) return rc;
            if (rc < 0) continue;
        }
        f->obs.push_back(i);
        f->w.push_back(w);
        wsum += w;
    }
    if (int rc = cond_eval_take()) return error(rc);
    f->aweighted = rec->has_weight && rec->weight_kind == WEIGHT_AW;
    if (f->aweighted) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "(sum of wgt is %12.4e)\n", wsum);
        out_class = OUT_TEXT;
        out_text(buf);
        if (wsum == 0) {
            error(2000);
            return 2000;
        }
        const double mean = wsum / static_cast<double>(f->obs.size());
        for (double &w : f->w) w /= mean;
    }
    f->N = rec->has_weight && rec->weight_kind == WEIGHT_FW ? wsum : static_cast<double>(f->obs.size());
    // The message table lets an empty by-group pass; the fit fails.
    if (f->obs.empty() || f->N == 1) {
        const int rc = f->obs.empty() ? 2000 : 2001;
        error(rc);
        return rc;
    }
    return 0;
}

int fit(ParseRecord *rec, YanovaDesign *d, Fit *f) {
    if (int rc = sample(rec, *d, f)) return rc;
    AnovaCoding c;
    if (int rc = anova_code_design(d, f->obs, false, true, &c)) return rc;
    const int k = d->k;
    const int cons = d->constant ? 1 : 0;
    std::vector<double> xtx;
    if (int rc = anova_inverse_basis(d, c, f->w, FIT_TOLERANCE, &xtx)) return rc;
    std::vector<double> xty(static_cast<size_t>(k), 0.0);
    for (size_t n = 0; n < f->obs.size(); ++n) {
        const double y = dsa_get_num(dsa_current, d->depvar, f->obs[n]);
        for (int j = 0; j < k; ++j) xty[static_cast<size_t>(j)] += f->w[n] * c.X[n * static_cast<size_t>(k) + static_cast<size_t>(j)] * y;
    }
    d->b.assign(static_cast<size_t>(k), 0.0);
    for (int i = 0; i < k; ++i) {
        CompSum s;
        for (int j = 0; j < k; ++j) s.add(d->G[static_cast<size_t>(i) * k + j] * xty[static_cast<size_t>(j)]);
        d->b[static_cast<size_t>(i)] = s.value();
    }
    // Sums of squares from the residuals themselves, about the weighted mean.
    CompSum sw, swy;
    for (size_t n = 0; n < f->obs.size(); ++n) {
        sw.add(f->w[n]);
        swy.add(f->w[n] * dsa_get_num(dsa_current, d->depvar, f->obs[n]));
    }
    const double ybar = cons ? swy.value() / sw.value() : 0;
    CompSum rss, tss;
    for (size_t n = 0; n < f->obs.size(); ++n) {
        const double y = dsa_get_num(dsa_current, d->depvar, f->obs[n]);
        double xb = 0;
        for (int j = 0; j < k; ++j) xb += c.X[n * static_cast<size_t>(k) + static_cast<size_t>(j)] * d->b[static_cast<size_t>(j)];
        rss.add(f->w[n] * (y - xb) * (y - xb));
        tss.add(f->w[n] * (y - ybar) * (y - ybar));
    }
    AnovaSummary &s = d->sum;
    s.rank = 0;
    for (int j = 0; j < k; ++j) s.rank += d->G[static_cast<size_t>(j) * k + j] != 0.0;
    s.N = f->N;
    s.rss = rss.value();
    s.tss = tss.value();
    if (s.rss < 0) s.rss = 0;
    s.mss = std::max(0.0, s.tss - s.rss);
    const double Nint = std::trunc(f->N);
    s.df_r = Nint - s.rank;
    s.df_m = s.rank - cons;
    const double mse = s.df_r >= 1 ? s.rss / s.df_r : 0;
    s.rmse = std::sqrt(mse);
    s.r2 = s.tss > 0 ? 1 - s.rss / s.tss : system_missing;
    if (s.r2 < 0) s.r2 = system_missing;
    s.F = mse > 0 && s.df_m > 0 ? s.mss / s.df_m / mse : system_missing;
    s.r2_a = s.r2 < system_missing && s.df_r > 0 ? 1 - (1 - s.r2) * (Nint - cons) / s.df_r : system_missing;
    return 0;
}

int post(YanovaDesign *d, const Fit &f, ParseRecord *rec, const std::string &cmdline) {
    EstSample es;
    es.obs = f.obs;
    es.k = d->k;
    es.n_eff = f.N;
    es.depvar = d->depname;
    // The constant is first here; the stripe names the coefficients c1, c2 ...
    for (int j = 0; j < d->k; ++j) es.names.push_back("c" + std::to_string(j + 1));
    const AnovaSummary &s = d->sum;
    const double mse = s.df_r >= 1 ? s.rss / s.df_r : 0;
    std::vector<double> V(d->G.size());
    for (size_t i = 0; i < V.size(); ++i) V[i] = mse * d->G[i];
    if (int rc = est_post(es, d->b, V, "anova", EST_KIND_ANOVA10, rec)) return rc;
    const struct {
        const char *name;
        double v;
    } scalars[] = {{"df_m", s.df_m}, {"df_r", s.df_r}, {"F", s.F},     {"r2", s.r2},
                   {"rmse", s.rmse}, {"mss", s.mss},   {"rss", s.rss}, {"r2_a", s.r2_a}};
    for (const auto &x : scalars)
        if (int rc = est_put_scalar(x.name, x.v)) return rc;
    const char *macros[][2] = {{"estat_cmd", "anova_estat"}, {"model", "ols"}, {"predict", "regres_p"}};
    for (const auto &m : macros)
        if (int rc = est_put_macro(m[0], m[1])) return rc;
    const double Nt = std::trunc(f.N);
    if (s.rss > 0 && s.rss < system_missing)
        if (int rc = est_put_scalar("ll", -0.5 * Nt * (std::log(s.rss / Nt) + LN_2PI + 1))) return rc;
    if (d->constant && s.rss + s.mss > 0)
        if (int rc = est_put_scalar("ll_0", -0.5 * Nt * (std::log((s.rss + s.mss) / Nt) + LN_2PI + 1))) return rc;
    if (int rc = anova_ss_table(*d, false)) return rc;
    std::string varnames;
    for (const std::string &n : d->names) varnames += (varnames.empty() ? "" : " ") + n;
    if (int rc = est_put_macro("varnames", varnames.c_str())) return rc;
    if (int rc = est_put_macro("properties", "b_nonames V_nonames")) return rc;
    return est_put_macro("cmdline", cmdline.c_str());
}

// The levels of each categorical variable with their numbers.
int factor_table(const YanovaDesign &d) {
    constexpr int PER_LINE = 4;
    constexpr int NAME_COLS = 13;
    constexpr int VALUE_COLS = 12;
    bool first = true;
    for (size_t s = 0; s < d.vars.size(); ++s) {
        if (d.use[s] == 1) continue;
        std::vector<double> lv;
        for (const AnovaTerm &t : d.terms)
            for (size_t m = 0; m < t.slots.size(); ++m)
                if (static_cast<size_t>(t.slots[m]) == s)
                    for (const auto &cell : t.levels) lv.push_back(cell[m]);
        std::sort(lv.begin(), lv.end());
        lv.erase(std::unique(lv.begin(), lv.end()), lv.end());
        bool by_value = true;
        for (double x : lv) by_value = by_value && x == std::trunc(x) && x > 0 && x <= ANOVA_LEVEL_NUMBER_MAX;
        out_class = OUT_TEXT;
        if (first) {
            out_newline();
            out_spaces(2);
            out_text("Factor        Value          Value          Value          Value");
            out_newline();
            out_spaces(2);
            out_apply_class();
            out_tagl("{hline 72}");
            first = false;
        }
        out_newline();
        out_spaces(2);
        std::string nm = abbrev_varname(d.names[s].c_str(), 11);
        nm.resize(NAME_COLS, ' ');
        out_text(nm.c_str());
        out_class = OUT_RESULT;
        for (size_t r = 0; r < lv.size(); ++r) {
            if (r > 0 && r % PER_LINE == 0) {
                out_newline();
                out_spaces(15);
            }
            char buf[FMT_RESULT_MAX + 8];
            std::snprintf(buf, sizeof buf, "%2d ", by_value ? static_cast<int>(lv[r]) : static_cast<int>(r + 1));
            out_text(buf);
            std::string v = format_number_to(buf, "%9.0g", lv[r]);
            v.erase(0, v.find_first_not_of(' '));
            v.resize(VALUE_COLS, ' ');
            out_text(v.c_str());
        }
        if (out_break) return 1;
    }
    if (!first) out_newline();
    return out_break;
}

int show(const YanovaDesign &d, const Options &o) {
    if (!o.output) return 0;
    if (o.detail)
        if (int rc = factor_table(d)) return rc;
    if (o.regress) {
        if (int rc = coeftab_show(false, false, "Coef.")) return rc;
    }
    if (o.anova) return anova_ss_table(d, true);
    return 0;
}

}  // namespace

int anova10_cmd(int) {
    ParseRecord *rec = &cmd_parse;
    parse_record_reset_specs(rec);
    char *start = cmd_tok.c_ptr ? cmd_tok.c_ptr : const_cast<char *>("");
    const std::string cmdline = std::string(start[0] == ' ' ? "anova" : "anova ") + start;
    const char *end = fv_varlist_end(start);
    const std::string model(static_cast<const char *>(start), end);
    cmd_tok.c_ptr = const_cast<char *>(end);
    const bool replay = model.find_first_not_of(" \t") == std::string::npos;
    anova_clause_specs(rec);
    // A replay has one set of results to show: it stays refused under by.
    rec->by_spec = replay ? CLAUSE_NOT_ALLOWED : CLAUSE_OPTIONAL;
    if (replay && by_state != 0) return error(190);
    if (replay) {
        if (est_kind == EST_KIND_YANOVA)
            return err_line("_anova10 only replays an anova created under version control with version<11", 301);
        if (est_kind != EST_KIND_ANOVA10 || !anova_current()) return error(301);
    }
    if (int rc = parse_std_syntax(&cmd_tok, rec)) return rc;
    // Each by group reads the same options afresh.
    opt_clear_marks(rec);
    Options o;
    if (opt_switch(&cmd_tok, rec, "partial", 1, 0) == 1) o.sstype = 1;
    else if (opt_switch(&cmd_tok, rec, "sequential", 2, 0) == 1) o.sstype = 2;
    opt_switch(&cmd_tok, rec, "dev", 3, 1);
    o.output = opt_switch(&cmd_tok, rec, "output", 1, 1) == 1;
    o.detail = opt_switch(&cmd_tok, rec, "detail", 1, 0) == 1;
    o.regress = opt_switch(&cmd_tok, rec, "regress", 1, 0) == 1;
    o.anova = opt_switch(&cmd_tok, rec, "anova", 2, o.regress ? 0 : 1) == 1;
    if (replay) {
        if (int rc = opt_check_leftover(&cmd_tok, rec)) return rc;
        YanovaDesign shown = *anova_current();
        shown.sstype = o.sstype;
        return show(shown, o);
    }
    YanovaDesign d;
    d.old = true;
    d.sstype = o.sstype;
    std::vector<Written> written;
    bool trailing = false;
    if (int rc = parse_terms(anova_term_words(model, "*|/", false), &d, &written, &trailing)) return rc;
    std::vector<int32_t> model_vars;
    for (const Written &t : written)
        for (int32_t v : t.vars)
            if (std::find(model_vars.begin(), model_vars.end(), v) == model_vars.end()) model_vars.push_back(v);
    std::map<int32_t, uint8_t> kind;
    if (int rc = anova10_classify(rec, model_vars, &kind)) return rc;
    for (Written &t : written) {
        AnovaTerm term;
        for (size_t m = 0; m < t.vars.size(); ++m) {
            const uint8_t kd = kind[t.vars[m]] ? ANOVA_KIND_CONT : ANOVA_KIND_FACTOR;
            if (kd == ANOVA_KIND_FACTOR && std::count(t.vars.begin(), t.vars.end(), t.vars[m]) > 1) return error(140);
            term.slots.push_back(yanova_slot(&d, t.vars[m], kd));
            term.kinds.push_back(kd);
            term.ops.push_back(t.ops[m]);
        }
        if (int rc = yanova_add_term(&d, std::move(term), t.after_slash)) return rc;
    }
    if (trailing) d.terms.back().error = ANOVA_ERR_RESIDUAL;
    for (size_t s = 0; s < d.vars.size(); ++s) d.names[s] = dsa_var_name(dsa_current, d.vars[s]);
    RepeatedSpec spec;
    if (int rc = anova_repeated_options(&cmd_tok, rec, d, rec->has_weight && rec->weight_kind == WEIGHT_AW, &spec))
        return rc;
    d.constant = opt_switch(&cmd_tok, rec, "constant", 4, 1) == 1;
    if (int rc = opt_check_leftover(&cmd_tok, rec)) return rc;
    Fit f;
    if (int rc = fit(rec, &d, &f)) return by_ignore_noobs_rc(rc);
    if (int rc = post(&d, f, rec, cmdline)) return rc;
    if (!spec.vars.empty())
        if (int rc = anova_repeated_setup(&d, spec, f.obs, f.w)) {
            est_clear_all();
            return rc;
        }
    yanova_store(std::move(d));
    return show(*anova_current(), o);
}
