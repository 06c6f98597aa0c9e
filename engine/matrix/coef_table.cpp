#include "engine/matrix/coef_table.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/data/dsa_store.h"
#include "engine/data/labels.h"
#include "engine/expr/math_kernels.h"
#include "engine/expr/num_beta_dist.h"
#include "engine/expr/num_normal.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/options.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/var_lookup.h"
#include "engine/matrix/fv_interaction_labels.h"
#include "engine/matrix/fv_row_label.h"
#include "engine/matrix/fv_term_labels.h"
#include "engine/matrix/matrix_store.h"
#include "engine/matrix/matrix_stripes.h"
#include "engine/matrix/stored_results.h"
#include "engine/output/display_format.h"
#include "engine/output/number_format.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/numeric_limits.h"
#include "engine/system/settings.h"

namespace {

constexpr int CONTEXT_SIZE = 256;

void put(int cls, const std::string &s) {
    out_class = static_cast<uint8_t>(cls);
    out_text(s.c_str());
}

std::string num(const char *fmt, double x) {
    char buf[64];
    return format_number_to(buf, fmt, x);
}

std::string right(const std::string &s, int w) {
    return s.size() >= static_cast<size_t>(w) ? s : std::string(static_cast<size_t>(w) - s.size(), ' ') + s;
}

std::string short_name(const std::string &s) { return abbrev_varname(s.c_str(), COEFTAB_LABEL_WIDTH); }

std::string level_label(const std::string &op, const std::string &var, bool whole = false);


// Label of a row: "name |" for a plain name; an operator row "op. |" under a
// name row for names with operators.
void label_rows(const std::string &op, const std::string &name, bool group_start, const CoefTableOpts &opts) {
    const bool fvlabel = opts.fvlabel;
    if (op.empty()) {
        put(OUT_TEXT, right(short_name(name), COEFTAB_LABEL_WIDTH) + " ");
        out_tagl("{c |}");
        return;
    }
    if (group_start) {
        put(OUT_TEXT, right(short_name(name), COEFTAB_LABEL_WIDTH) + " ");
        out_tagl("{c |}");
        out_newline();
    }
    const std::string text = fvlabel ? level_label(op, name) : "";
    if (!text.empty() && opts.wrap_lines > 0) {
        std::string full = level_label(op, name, true);
        if (fvlab_width(full) > COEFTAB_LABEL_WIDTH) {
            FvLabelLayout l;
            l.wrap_lines = opts.wrap_lines;
            l.wrap_on_width = opts.wrap_on_width;
            std::vector<std::string> lines;
            fvlab_wrap(full, COEFTAB_LABEL_WIDTH, l, &lines);
            for (size_t i = 0; i + 1 < lines.size(); ++i) {
                put(OUT_TEXT, right(lines[i], COEFTAB_LABEL_WIDTH) + " ");
                out_tagl("{c |}");
                out_newline();
            }
            put(OUT_TEXT, right(lines.back(), COEFTAB_LABEL_WIDTH) + " ");
            out_tagl("{c |}");
            return;
        }
    }
    if (!text.empty()) {
        put(OUT_TEXT, right(text, COEFTAB_LABEL_WIDTH) + " ");
        out_tagl("{c |}");
        return;
    }
    std::string o = op;
    if (o.size() == 1 && std::strchr("DFLS", o[0])) o += "1";
    put(OUT_TEXT, right(o + ".", COEFTAB_LABEL_WIDTH) + " ");
    out_tagl("{c |}");
}

// The operator part of a name without base or omitted marks: 1b -> 1,
// 2o -> 2, co -> c, oL -> L, o -> "".
std::string clean_op(const std::string &op) {
    std::string out;
    size_t start = 0;
    bool any = false;
    while (start <= op.size()) {
        size_t end = op.find('#', start);
        if (end == std::string::npos) end = op.size();
        std::string p = op.substr(start, end - start);
        size_t k = 0;
        while (k < p.size() && std::isdigit(static_cast<unsigned char>(p[k]))) ++k;
        if (k > 0) {
            // A level keeps the time-series letters that follow its marks: 1bL -> 1L.
            size_t m = k;
            if (m < p.size() && p[m] == 'b') ++m;
            if (m < p.size() && p[m] == 'n') ++m;
            if (m < p.size() && p[m] == 'o') ++m;
            p = p.substr(0, k) + p.substr(m);
        } else if (p.compare(0, 2, "co") == 0) {
            p = "c" + p.substr(2);
        } else if (!p.empty() && p[0] == 'o') {
            p = p.substr(1);
        }
        if (start) out += "#";
        out += p;
        any = any || !p.empty();
        start = end + 1;
    }
    return any ? out : std::string();
}

// Splits "1b.a#c.x" into its operator part "1b#c" and variable part "a#x".
void split_name(const std::string &full, std::string *op, std::string *var) {
    op->clear();
    var->clear();
    size_t start = 0;
    while (start <= full.size()) {
        size_t end = full.find('#', start);
        if (end == std::string::npos) end = full.size();
        const std::string part = full.substr(start, end - start);
        const size_t dot = part.rfind('.');
        if (start) { *op += "#"; *var += "#"; }
        if (dot == std::string::npos) {
            *var += part;
        } else {
            *op += part.substr(0, dot);
            *var += part.substr(dot + 1);
        }
        start = end + 1;
    }
    if (op->find_first_not_of('#') == std::string::npos) op->clear();
}

// The value-label text of level op of variable var, "" when the variable has
// no label for it (or op is no single level).
std::string level_label(const std::string &op, const std::string &var, bool whole) {
    if (op.empty() || op.find_first_not_of("0123456789") != std::string::npos) return "";
    const int v = var_find(var.c_str());
    if (v <= 0) return "";
    const ValueLabel *vl = vlab_find(dsa_var_vlabel(dsa_current, v));
    if (!vl) return "";
    char text[FVLAB_TEXT_SIZE];
    if (!vlab_value_text_cols(vl, std::atof(op.c_str()), text, whole ? 0 : COEFTAB_LABEL_WIDTH, sizeof text))
        return "";
    return text;
}

bool is_base(const std::string &op) {
    // Every factor member at its base level.
    bool any = false;
    size_t start = 0;
    while (start <= op.size()) {
        size_t end = op.find('#', start);
        if (end == std::string::npos) end = op.size();
        const std::string p = op.substr(start, end - start);
        if (!p.empty() && std::isdigit(static_cast<unsigned char>(p[0]))) {
            size_t k = 0;
            while (k < p.size() && std::isdigit(static_cast<unsigned char>(p[k]))) ++k;
            if (k >= p.size() || p[k] != 'b') return false;
            any = true;
        }
        start = end + 1;
    }
    return any;
}

void header_row(const char *title, bool t_stat, bool beta) {
    char vcetype[CONTEXT_SIZE];
    eresult_get_macro("vcetype", vcetype, sizeof vcetype);
    if (vcetype[0]) {
        put(OUT_TEXT, std::string(13, ' '));
        out_tagl("{c |}");
        const int len = static_cast<int>(std::strlen(vcetype));
        put(OUT_TEXT, std::string(static_cast<size_t>(18 - len / 2 > 0 ? 18 - len / 2 : 0), ' ') + vcetype);
        out_newline();
    }
    char depvar[CONTEXT_SIZE];
    eresult_get_macro("depvar", depvar, sizeof depvar);
    put(OUT_TEXT, right(short_name(depvar), COEFTAB_LABEL_WIDTH) + " ");
    out_tagl("{c |}");
    const char letter = t_stat ? 't' : 'z';
    char lev[32];
    level_text(lev, level_in_force);
    std::string ls = lev;
    if (dp_comma && ls.size() > 2 && ls[2] == '.') ls[2] = ',';
    std::string s = right(title, 11) + "   Std. Err.      " + letter + "    P>|" + letter + "|";
    if (beta) {
        put(OUT_TEXT, s + std::string(21, ' ') + "Beta");
        out_newline();
        return;
    }
    s += std::string(static_cast<size_t>(7 - static_cast<int>(ls.size()) > 0 ? 7 - ls.size() : 0), ' ') +
                    "[" + ls + "% Conf. Interval]";
    put(OUT_TEXT, s);
    out_newline();
}

}  // namespace

double coeftab_crit(double level, int32_t df) {
    const double p = level / 100;
    return df >= 0 ? t_inv_two_tailed(p, df) : inv_normal_cdf(1 - (1 - p) / 2);
}

void coeftab_coef_stats(bool eform, double b, double v, CoefStats *s) {
    const double m = system_missing;
    s->coef = eform ? (num_is_missing(b) ? m : safe_exp(b)) : b;
    s->se = s->stat = s->p = s->lo = s->hi = m;
    if (num_is_missing(v) || !(v > 0)) return;
    const double sd = std::sqrt(v);
    const double stat = b / sd;
    s->p = s->df >= 0 ? t_prob_two_tailed(stat, s->df) : 2 * normal_cdf(-std::fabs(stat));
    s->stat = std::fabs(stat) > COEFTAB_STAT_MAX ? m : stat;
    double lo = m, hi = m;
    if (!num_is_missing(s->crit)) {
        lo = b - s->crit * sd;
        hi = b + s->crit * sd;
    }
    if (!eform) {
        s->se = sd;
        s->lo = lo;
        s->hi = hi;
        return;
    }
    if (num_is_missing(s->coef)) return;
    s->se = s->coef * sd;
    s->lo = num_is_missing(lo) ? m : safe_exp(lo);
    s->hi = num_is_missing(hi) ? m : safe_exp(hi);
}

int coeftab_show(bool eform, bool fvlabel, const char *title, const double *beta, const CoefTableOpts *display) {
    CoefTableOpts o = display ? *display : CoefTableOpts{};
    fvlabel = fvlabel && (display == nullptr || display->fvlabel);
    o.eform = eform;
    o.fvlabel = fvlabel;
    o.title = title;
    o.beta = beta;
    return coeftab_show_opts(o);
}

int coeftab_show_opts(const CoefTableOpts &o) {
    MatrixView b, v;
    Stripe names;
    if (!matrix_find("_b", &b) || stripe_get("colnames", STRIPE_COEF_KIND, &names) != 0) return error(301);
    const bool have_v = o.show_v && matrix_find("VCE", &v) != nullptr;
    const double df_r = eresult_get_double_or("df_r", system_missing);
    const bool t_stat = !num_is_missing(df_r);
    const int df = t_stat ? static_cast<int>(std::lround(df_r)) : -1;
    const double crit = coeftab_crit(level_in_force, df);

    out_tagl("{hline 13}{c TT}{hline 64}\n");
    if (o.show_v) {
        header_row(o.title, t_stat, o.beta != nullptr);
    } else {
        char depvar[CONTEXT_SIZE];
        eresult_get_macro("depvar", depvar, sizeof depvar);
        put(OUT_TEXT, right(short_name(depvar), COEFTAB_LABEL_WIDTH) + " ");
        out_tagl("{c |}");
        put(OUT_TEXT, right(o.title, 11));
        out_newline();
    }
    std::string prev_eq = "\x01", prev_var = "\x01";
    const int n = static_cast<int>(names.size());
    int eq_index = -1;
    for (int j = 0; j < n && j < b.cols; ++j) {
        const StripeElem &e = names[static_cast<size_t>(j)];
        if (e.eq != prev_eq) {
            ++eq_index;
            if ((o.first && eq_index > 0) || (o.max_eq > 0 && eq_index >= o.max_eq)) break;
        }
        std::string op, var;
        split_name(e.name, &op, &var);
        if (o.eform && var == "_cons" && op.empty()) continue;
        if (e.eq != prev_eq) {
            out_tagl("{hline 13}{c +}{hline 64}\n");
            if (!o.first && !e.eq.empty() && e.eq != "_") {
                const std::string eq = short_name(e.eq);
                put(OUT_RESULT, eq);
                put(OUT_TEXT, std::string(static_cast<size_t>(std::max(13 - static_cast<int>(eq.size()), 1)), ' '));
                out_tagl("{c |}");
                out_newline();
            }
            prev_var = "\x01";
        }
        const double var_j = have_v && j < v.rows ? matrix_elem(&v, j, j) : system_missing;
        CoefStats st{};
        st.crit = crit;
        st.df = df;
        const double raw = matrix_elem(&b, 0, j);
        coeftab_coef_stats(o.eform, raw, var_j, &st);
        const double c = st.coef, se = st.se;
        // Judged on the coefficient itself: under eform a base level shows 1.
        if (o.show_v && raw == 0 && num_is_missing(se) && (is_base(op) ? o.hide_base : o.hide_omitted)) {
            // A hidden row leaves its term's name row to the next row shown.
            prev_eq = e.eq;
            continue;
        }
        const bool group_start = var != prev_var || e.eq != prev_eq;
        prev_eq = e.eq;
        prev_var = var;
        const std::string shown_op = est_names_have_ops ? clean_op(op) : "";
        label_rows(shown_op, est_names_have_ops ? var : e.name, group_start, o);
        put(OUT_TEXT, "  ");
        if (!o.show_v) {
            put(OUT_RESULT, num("%9.0g", c));
        } else if (c == 0 && num_is_missing(se)) {
            put(OUT_TEXT, is_base(op) ? "(base)" : "(dropped)");
        } else {
            const std::string cf = o.cformat.empty() ? "%9.0g" : o.cformat;
            const std::string sf = o.sformat.empty() ? "%8.2f" : o.sformat;
            const std::string pf = o.pformat.empty() ? "%5.3f" : o.pformat;
            std::string row = right(num(cf.c_str(), c), 9) + "  " + right(num(cf.c_str(), se), 9) + " " +
                              right(num(sf.c_str(), st.stat), 8) + "   " + right(num(pf.c_str(), st.p), 5);
            if (!o.beta)
                row += "    " + right(num(cf.c_str(), st.lo), 9) + "   " + right(num(cf.c_str(), st.hi), 9);
            else if (!(var == "_cons" && op.empty()))
                row += std::string(16, ' ') + num("%9.0g", o.beta[j]);
            put(OUT_RESULT, row);
        }
        out_newline();
        if (out_break) return 1;
    }
    out_tagl(o.plus ? "{hline 13}{c +}{hline 64}\n" : "{hline 13}{c BT}{hline 64}\n");
    return 0;
}

int coef_table_cmd(int) {
    ParseRecord *rec = &cmd_parse;
    parse_record_reset_specs(rec);
    rec->varlist_spec = CLAUSE_NOT_ALLOWED;
    rec->options_spec = CLAUSE_OPTIONAL;
    if (int rc = parse_std_syntax(&cmd_tok, rec)) return rc;
    opt_clear_marks(rec);
    CoefTableOpts o;
    o.eform = opt_switch(&cmd_tok, rec, "eform", 2, 0);
    if (int rc = coeftab_parse_display(rec, &o)) return rc;
    if (int rc = opt_check_leftover(&cmd_tok, rec)) return rc;
    if (est_kind == 0) return error(301);
    o.title = o.eform ? "exp(b)" : "Coef.";
    return coeftab_show_opts(o);
}

int coeftab_parse_display(ParseRecord *rec, CoefTableOpts *o) {
    FvDisplayOpts d;
    if (int rc = fvdisp_parse_opts(rec, &d, false, true)) return rc;
    FvLabelLayout l;
    if (int rc = fvdisp_parse_layout(rec, &l, true, true)) return rc;
    for (const std::string *f : {&d.cformat, &d.sformat, &d.pformat})
        if (!f->empty() && fmt_parse(f->c_str(), FMT_MODE_NUMERIC, nullptr) != 0) return error(120);
    // The table has always shown base levels and omitted terms; only their
    // "no" forms change it.
    o->hide_base = d.baselevels == 0;
    o->hide_omitted = d.omitted == 0;
    o->fvlabel = l.fvlabel != 0;
    o->wrap_lines = l.wrap_lines;
    o->wrap_on_width = l.wrap_on_width != 0;
    o->cformat = d.cformat;
    o->sformat = d.sformat;
    o->pformat = d.pformat;
    return 0;
}
