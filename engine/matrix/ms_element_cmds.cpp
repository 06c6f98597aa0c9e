#include "engine/matrix/ms_element_cmds.h"

#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/data/pool.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/options.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/scope_guard.h"
#include "engine/interp/tokenizer.h"
#include "engine/interp/var_lookup.h"
#include "engine/matrix/coef_labels.h"
#include "engine/matrix/fv_row_label.h"
#include "engine/matrix/fv_term_labels.h"
#include "engine/matrix/matrix_store.h"
#include "engine/matrix/matrix_stripes.h"
#include "engine/matrix/ms_queries.h"
#include "engine/matrix/ms_sample_info.h"
#include "engine/matrix/ms_spec_parse.h"
#include "engine/matrix/stored_results.h"
#include "engine/matrix/stripe_info.h"
#include "engine/matrix/stripe_lookup.h"
#include "engine/matrix/stripe_omit_info.h"
#include "engine/matrix/stripe_spec.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/numeric_limits.h"
#include "engine/output/text_ops.h"
#include "engine/system/utf8.h"

namespace {

constexpr int MS_EQ_WORD_SIZE = 1338;       // equation(): one word
constexpr int MS_SPEC_RULES = 1420;         // element texts are read by the 14.2 rules
constexpr int MS_DEBUG_NAME_MAX = 129;      // _msdebug's stripe name
constexpr int MS_LABEL_WIDTH = 12;          // default label column
constexpr int MS_FORMAT_SIZE = 64;

void post_text(const std::string &name, const std::string &text) {
    rresult_set_macro(name.c_str(), text.c_str(), static_cast<int>(text.size()));
}
void post_num(const std::string &name, double x) { rresult_set_scalar(name.c_str(), x, STAMP_VISIBLE); }

int width_of(const std::string &s) { return utf8_display_width(s.c_str(), static_cast<int>(s.size())); }

std::string spaces(int n) { return n > 0 ? std::string(static_cast<size_t>(n), ' ') : std::string(); }

// The layout options of an equation title, as far as the label column needs
// them; the rest are accepted for the callers' sake.
struct RowOptions {
    int indent = 0;
    int width = MS_LABEL_WIDTH;
    int nextra = 0;
    int wextra = 0;
    bool constant = true;
    bool vbar = false;
    bool v0bar = false;
    bool v1bar = false;
    bool nolevel = false;
};

int read_layout_options(ParseRecord *rec, RowOptions *o) {
    o->indent = opt_int(&cmd_tok, rec, "indent", 6, 0);
    o->width = opt_int(&cmd_tok, rec, "width", 5, MS_LABEL_WIDTH);
    o->nextra = opt_int(&cmd_tok, rec, "nextra", 6, 0);
    o->wextra = opt_int(&cmd_tok, rec, "wextra", 6, 0);
    o->constant = opt_switch(&cmd_tok, rec, "constant", 5, 1) != 0;
    o->vbar = opt_switch(&cmd_tok, rec, "vbar", 4, 0) != 0;
    o->v0bar = opt_switch(&cmd_tok, rec, "v0bar", 5, 0) != 0;
    o->v1bar = opt_switch(&cmd_tok, rec, "v1bar", 5, 0) != 0;
    o->nolevel = opt_switch(&cmd_tok, rec, "level", 5, 1) == 0;
    for (const char *w : {"first", "name", "v1space", "mecmd", "joint", "star", "fvlabel"})
        opt_switch(&cmd_tok, rec, w, static_cast<int>(std::strlen(w)), 0);
    opt_switch(&cmd_tok, rec, "commas", 6, 1);
    const bool sem = opt_switch(&cmd_tok, rec, "sem", 3, 0) != 0;
    const bool gsem = opt_switch(&cmd_tok, rec, "gsem", 4, 0) != 0;
    const bool compare = opt_switch(&cmd_tok, rec, "compare", 7, 0) != 0;
    const bool coding = opt_switch(&cmd_tok, rec, "coding", 6, 0) != 0;
    const bool versus = opt_switch(&cmd_tok, rec, "versus", 6, 0) != 0;
    opt_int(&cmd_tok, rec, "fvwrap", 6, 0);
    char wrapon[MS_FORMAT_SIZE] = "";
    opt_words(&cmd_tok, rec, "fvwrapon", 8, wrapon, sizeof wrapon, 1);
    if (wrapon[0] && std::strcmp(wrapon, "word") != 0 && std::strcmp(wrapon, "width") != 0)
        return err_line("invalid fvwrapon() option;", 198);
    if (sem && gsem) return err_line("only one of sem or gsem is allowed", 198);
    if (compare && coding) return err_line("only one of compare or coding is allowed", 198);
    if (compare && versus) return err_line("only one of compare or versus is allowed", 198);
    if (coding && versus) return err_line("only one of coding or versus is allowed", 198);
    if (o->width < 1) o->width = MS_LABEL_WIDTH;
    return 0;
}

// The stripe named by matrix() (the coefficient names without it).
int resolve_frame(const char *word, bool row, Stripe *s, bool *coef) {
    const std::string w = word[0] ? word : "e(b)";
    *coef = w == "e(b)" || w == "e(_b)" || w == "e(V)" || w == "e(VCE)";
    return ms_resolve_stripe(w, row, s);
}

// Equations as (name, first element, count); a stripe without equation
// names is one nameless equation.
struct Equation {
    std::string name;
    std::string text;
    int first = 0;
    int count = 0;
};

std::vector<Equation> equations_of(const Stripe &s) {
    std::vector<Equation> eqs;
    if (!stripe_has_eqnames(s)) {
        eqs.push_back(Equation{"", "", 0, static_cast<int>(s.size())});
        return eqs;
    }
    for (size_t i = 0; i < s.size(); ++i) {
        if (eqs.empty() || s[i].eq != s[i - 1].eq)
            eqs.push_back(Equation{s[i].eq, s[i].prefix, static_cast<int>(i), 0});
        ++eqs.back().count;
    }
    return eqs;
}

// What one element is, as the coefficient table sees it.
struct ElementInfo {
    int kind = SPEC_PLAIN;
    bool first = false;
    bool skip = false;
    int k = 0;
    std::vector<std::string> names, ops, levels;
    bool base = false, empty = false, omitted = false, fullfactorial = false;
    double b = MissingValue::DOUBLE_DOT, se = MissingValue::DOUBLE_DOT, beta = MissingValue::DOUBLE_DOT;
};

std::string level_word(const SpecFactor &f) {
    std::string t = fv_coding_text(f.coding);
    t += std::to_string(f.level);
    if (f.subid >= 0) t += "vs" + std::to_string(f.subid);
    return t;
}

bool element_base(const MatStripeSpec &sp) {
    if (sp.factors.empty()) return false;
    bool any = false;
    for (const SpecFactor &f : sp.factors) {
        if (f.o) return false;
        any = any || f.base == 1;
    }
    return any;
}

// An interaction holds a cell for every combination of its factors'
// levels, the levels being those the factors take anywhere in the stripe.
bool run_is_full(const std::vector<MatStripeSpec> &specs, const std::vector<std::pair<int, int>> &where, int i) {
    const MatStripeSpec &sp = specs[static_cast<size_t>(i)];
    std::map<std::string, std::set<int>> levels;
    for (const MatStripeSpec &o : specs)
        for (const SpecFactor &f : o.factors) levels[f.op + "." + f.name].insert(f.level);
    int n = 0;
    for (size_t j = 0; j < specs.size(); ++j) n += where[j] == where[static_cast<size_t>(i)];
    double cells = 1;
    for (const SpecFactor &f : sp.factors) cells *= static_cast<double>(levels[f.op + "." + f.name].size());
    return cells == n;
}

void fill_element_info(const Stripe &s, const MsSampleWeights &w, bool coef, int index, ElementInfo *info) {
    const std::vector<MatStripeSpec> specs = stripe_specs(s);
    std::vector<std::pair<int, int>> where;
    matstripe_term_index(s, &where);
    const MatStripeSpec &sp = specs[static_cast<size_t>(index)];
    info->kind = sp.kind;
    info->first = index == 0 || where[static_cast<size_t>(index)] != where[static_cast<size_t>(index) - 1];
    bool any_op = false;
    for (const SpecFactor &f : sp.factors) {
        info->names.push_back(f.name);
        info->ops.push_back(f.op);
        info->levels.push_back(level_word(f));
        any_op = any_op || !f.op.empty();
    }
    for (const SpecContinuous &c : sp.continuous) {
        info->names.push_back(c.name);
        info->ops.push_back(c.op);
        if (sp.kind == SPEC_INTERACTION || sp.kind == SPEC_PRODUCT) info->levels.push_back("c");
        any_op = any_op || !c.op.empty();
    }
    for (const SpecLatent &l : sp.latent) {
        info->names.push_back(l.name);
        info->ops.push_back(l.op);
        if (sp.kind == SPEC_INTERACTION || sp.kind == SPEC_PRODUCT) info->levels.push_back("");
        any_op = any_op || !l.op.empty();
    }
    if (!any_op) info->ops.clear();
    info->k = sp.kind == SPEC_FACTOR ? 1
              : sp.kind == SPEC_INTERACTION || sp.kind == SPEC_PRODUCT ? static_cast<int>(info->names.size())
                                                                        : 0;
    info->base = element_base(sp);
    info->omitted = ms_spec_omitted(sp);
    if (sp.kind == SPEC_INTERACTION || sp.kind == SPEC_PRODUCT)
        info->fullfactorial = !sp.factors.empty() && run_is_full(specs, where, index);
    info->empty = !sp.factors.empty() && w.known && static_cast<size_t>(index) < w.sumw.size() &&
                  w.sumw[static_cast<size_t>(index)] == 0;
    if (!coef) return;
    const int saved = matrix_namespace;
    auto restore = on_scope_exit([&] { matrix_namespace = saved; });
    matrix_namespace = MATNS_ESTIMATION;
    MatrixView b, v;
    if (matrix_find("_b", &b) != nullptr && b.rows == 1 && index < b.cols) info->b = matrix_elem(&b, 0, index);
    if (matrix_find("VCE", &v) != nullptr && index < v.rows && index < v.cols) {
        const double var = matrix_elem(&v, index, index);
        if (!num_is_missing_or_nan(var) && var >= 0) info->se = std::sqrt(var);
    }
}

void post_list(const char *stem, const std::vector<std::string> &list) {
    for (size_t i = 0; i < list.size(); ++i)
        post_text(i == 0 ? std::string(stem) : stem + std::to_string(i), list[i]);
}

void post_element_info(const ElementInfo &e) {
    rresult_clear();
    post_num("skip", e.skip ? 1 : 0);
    post_num("first", e.first ? 1 : 0);
    post_list("term", e.names);
    post_num("k_term", static_cast<double>(e.names.size()) - 1);
    post_list("operator", e.ops);
    post_num("k_operator", e.ops.empty() ? 0 : static_cast<double>(e.ops.size()) - 1);
    post_num("k", e.k);
    const bool levels = e.k != 0 && !e.levels.empty();
    if (levels) post_list("level", e.levels);
    post_num("k_level", levels ? static_cast<double>(e.levels.size()) - 1 : 0);
    if (e.base) post_text("note", "(base)");
    else if (e.empty) post_text("note", "(empty)");
    else if (e.omitted) post_text("note", "(omitted)");
    const char *type = e.kind == SPEC_FACTOR ? "factor"
                       : e.kind == SPEC_LATENT ? "latent"
                       : e.kind == SPEC_INTERACTION || e.kind == SPEC_PRODUCT ? "interaction"
                                                                              : "variable";
    post_text("type", type);
    if (e.kind == SPEC_INTERACTION || e.kind == SPEC_PRODUCT) post_num("fullfactorial", e.fullfactorial ? 1 : 0);
    if (e.b < MissingValue::DOUBLE_DOT) post_num("b", e.b);
    if (e.se < MissingValue::DOUBLE_DOT) post_num("se", e.se);
    if (e.beta < MissingValue::DOUBLE_DOT) post_num("beta", e.beta);
}

int element_command(bool display) {
    if (int rc = ms_parse_options_only()) return rc;
    ParseRecord *rec = &cmd_parse;
    FvLabelLayout layout;
    if (int rc = fvdisp_parse_layout(rec, &layout, display, false)) return rc;
    FvDisplayOpts dopts;
    if (int rc = fvdisp_parse_opts(rec, &dopts, display, true)) return rc;
    const int element = opt_int(&cmd_tok, rec, "element", 2, 0);
    char eq[MS_EQ_WORD_SIZE] = "";
    opt_words(&cmd_tok, rec, "equation", 2, eq, sizeof eq, 1);
    const bool row = opt_switch(&cmd_tok, rec, "row", 3, 0) != 0;
    char word[MS_NAME_WORD_MAX + 1] = "";
    opt_words(&cmd_tok, rec, "matrix", 3, word, sizeof word, 1);
    if (int rc = opt_check_leftover(&cmd_tok, rec)) return rc;

    Stripe s;
    bool coef = false;
    if (int rc = resolve_frame(word, row, &s, &coef)) return rc;
    int first = 0, n = static_cast<int>(s.size());
    if (stripe_has_eqnames(s)) {
        int k = 0;
        if (int rc = matstripe_equation_index(s, eq[0] ? eq : "#1", false, &k)) return rc;
        int end = 0;
        if (int rc = matstripe_equation_span(s, k, false, &first, &end)) return rc;
        n = end - first;
    }
    if (element == 0) return err_line("option element() required", 198);
    if (element < 0 || element > n) {
        return err_line(element <= 0 ? "option element() invalid; value too small"
                                     : "option element() invalid; value too large",
                        125);
    }
    const int index = first + element - 1;
    MsSampleWeights w;
    MsStripeRef ref;
    if (ms_stripe_ref(word, row, &ref) == 0) ms_sample_weights(ref.name.c_str(), ref.kind, s, &w);
    ElementInfo info;
    fill_element_info(s, w, coef, index, &info);
    post_element_info(info);
    if (!display) return 0;

    FvLabelStripe ls;
    fvlab_stripe_prepare(s, &w, coef, &ls);
    layout.not_first_row = element != 1;
    FvRowLabel label;
    fvlab_state_init(&label);
    auto free_label = on_scope_exit([&] { fvlab_state_free(&label); });
    bool shown = false;
    if (layout.constant || info.names.empty() || info.names[0] != "_cons") {
        if (int rc = fvlab_build(&label, &dopts, &layout, ls, first, index)) return error(rc);
        shown = fvlab_row_shown(label, &dopts) != 0;
        if (shown) fvlab_print(label, &dopts, &layout);
    }
    post_num("output", shown ? 1 : 0);
    return 0;
}

}  // namespace

int ms_element_info_cmd(int) { return element_command(false); }
int ms_display_cmd(int) { return element_command(true); }

int ms_eq_display_cmd(int) {
    if (int rc = ms_parse_options_only()) return rc;
    ParseRecord *rec = &cmd_parse;
    const bool row = opt_switch(&cmd_tok, rec, "row", 3, 0) != 0;
    RowOptions o;
    if (int rc = read_layout_options(rec, &o)) return rc;
    char word[MS_NAME_WORD_MAX + 1] = "";
    opt_words(&cmd_tok, rec, "matrix", 3, word, sizeof word, 1);
    const int k = opt_int(&cmd_tok, rec, "equation", 2, 0);
    const bool astext = opt_switch(&cmd_tok, rec, "astext", 6, 0) != 0;
    const bool aux = opt_switch(&cmd_tok, rec, "aux", 3, 0) != 0;
    const bool diparm = opt_switch(&cmd_tok, rec, "diparm", 5, 0) != 0;
    if (int rc = opt_check_leftover(&cmd_tok, rec)) return rc;
    Stripe s;
    bool coef = false;
    if (int rc = resolve_frame(word, row, &s, &coef)) return rc;
    const std::vector<Equation> eqs = equations_of(s);
    if (k <= 0 || k > static_cast<int>(eqs.size())) return err_line("invalid equation number", 111);

    bool right = aux || diparm;
    bool slash = aux;
    const bool result_style = !right && !astext;
    rresult_clear();
    std::string name = eqs[static_cast<size_t>(k) - 1].name;
    const std::string text = eqs[static_cast<size_t>(k) - 1].text;
    if (name.empty()) name = "_";
    if (right && !text.empty() && text.size() < name.size() && name.compare(0, text.size(), text) == 0) {
        size_t cut = text.size() + 1;
        if (cut < name.size() && name[cut] == '_') ++cut;
        if (cut < name.size()) {
            name.erase(0, cut);
            post_text("eqprefix", text);
        }
    }
    post_text("eq", name);

    // A statistic name, keyword(term) or keyword(term,term), is a term
    // title of its own: left-aligned, one column wider.
    bool keyword = false;
    for (const char *kw : {"mean(", "var(", "cov(", "corr(", "sd("})
        keyword = keyword || (name.compare(0, std::strlen(kw), kw) == 0 && name.back() == ')');
    MatStripeSpec spec;
    const bool parses =
        keyword || matstripe_parse_spec(name.c_str(), &spec, MS_SPEC_RULES, true, SPEC_MODE_TERM, true) == 0;
    if (keyword) right = false, slash = false;
    if (parses && !keyword && spec.kind != SPEC_PLAIN) slash = false;
    const int L = keyword ? o.width + 1 : o.width;
    auto lead = [&] {
        if (o.indent > 0) out_tagl(("{space " + std::to_string(o.indent) + "}").c_str());
        if (o.v0bar) out_tagl("{c |} ");
        out_class = result_style ? OUT_RESULT : OUT_TEXT;
    };
    std::vector<std::string> lines;
    if (keyword) {
        // Break after the comma between two terms, then by width.
        const size_t comma = name.find(',');
        std::vector<std::string> parts{name};
        if (width_of(name) > L && comma != std::string::npos)
            parts = {name.substr(0, comma + 1), name.substr(comma + 1)};
        for (const std::string &p : parts) label_wrap(&lines, p, L, 0);
    } else if (!parses) {
        lines.push_back(slash ? "/" + std::string(abbrev_varname(name.c_str(), L - 1))
                              : std::string(abbrev_varname(name.c_str(), L)));
    } else {
        // A term title: its label lines, with "/" only when it fits on one.
        auto make = [&](int w) {
            lines.clear();
            matstripe_element_labels(spec, w, true, true, false, &lines);
            lines.erase(lines.begin());   // the (empty) equation line
        };
        if (slash) {
            make(L - 1);
            if (lines.size() == 1) lines[0] = "/" + lines[0];
            else slash = false;
        }
        if (!slash) make(L);
    }
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string &t = lines[i];
        post_text("eq" + std::to_string(i + 1), t);
        lead();
        const bool closes = !t.empty() && (t.back() == ',' || t.back() == ')');
        if (keyword && closes) out_text((spaces(L - width_of(t)) + t).c_str());
        else if (keyword) out_text((spaces(L - width_of(t) - 1) + t + " ").c_str());
        else if (right) out_text((spaces(L - width_of(t)) + t + " ").c_str());
        else out_text((t + spaces(L - width_of(t) + 1)).c_str());
        out_class = OUT_TEXT;
        const bool last = i + 1 == lines.size();
        if (!last) {
            if (o.vbar) out_tagl("{c |}");
            else out_text(" ");
            for (int x = 0; x < o.nextra; ++x) out_tagl(("{space " + std::to_string(o.wextra) + "}{c |}").c_str());
            out_newline();
        } else if (parses ? o.v1bar : o.vbar) {
            out_tagl("{c |}");
        } else {
            out_text(" ");
        }
    }
    post_num("k", static_cast<double>(lines.size()));
    out_flush();
    post_num("output", 1);
    return out_break;
}

namespace {

std::string factor_op(const SpecFactor &f, bool omitted) {
    std::string op = std::to_string(f.level);
    if (f.base == 1) op += "b";
    else if (omitted || f.o) op += "o";
    return op + f.op;
}

}  // namespace

int ms_parse_parts_cmd(int) {
    const std::string text = skip_blanks(cmd_tok.c_ptr);
    cmd_tok.c_ptr += std::strlen(cmd_tok.c_ptr);
    MatStripeSpec sp;
    if (int rc = matstripe_parse_spec(text.c_str(), &sp, MS_SPEC_RULES, false, SPEC_MODE_ELEMENT, true)) return rc;
    rresult_clear();
    bool omit = sp.omitted != 0;
    switch (sp.kind) {
    case SPEC_PLAIN:
    case SPEC_ERROR_VAR: {
        const SpecContinuous c = sp.continuous.empty() ? SpecContinuous{} : sp.continuous[0];
        post_text("type", sp.kind == SPEC_PLAIN ? "variable" : "error");
        std::string op = omit || c.o ? "o" : "";
        if (!c.op.empty()) post_text("ts_op", c.op);
        op += c.op;
        if (sp.kind == SPEC_ERROR_VAR) op += "e";
        if (!op.empty()) post_text("op", op);
        post_text("name", c.name);
        break;
    }
    case SPEC_FACTOR: {
        const SpecFactor f = sp.factors.empty() ? SpecFactor{} : sp.factors[0];
        post_text("type", "factor");
        post_num("base", f.base == 1 ? 1 : 0);
        post_num("level", f.level);
        if (!f.op.empty()) post_text("ts_op", f.op);
        post_text("op", factor_op(f, omit));
        post_text("name", f.name);
        omit = omit || f.base == 1;
        break;
    }
    case SPEC_LATENT: {
        const SpecLatent l = sp.latent.empty() ? SpecLatent{} : sp.latent[0];
        post_text("type", "latent");
        std::string op = omit || l.o ? "o" : "";
        if (l.e) op += "e";
        if (!op.empty()) post_text("op", op);
        std::string name = l.name;
        if (!l.path.empty()) {
            name += "[";
            for (size_t k = 0; k < l.path.size(); ++k) name += (k ? ">" : "") + l.path[k];
            name += "]";
        }
        post_text("name", name);
        break;
    }
    default: {
        post_text("type", sp.kind == SPEC_INTERACTION ? "interaction" : "product");
        int j = 0;
        for (const SpecFactor &f : sp.factors) {
            const std::string n = std::to_string(++j);
            post_num("base" + n, f.base == 1 ? 1 : 0);
            post_num("level" + n, f.level);
            if (!f.op.empty()) post_text("ts_op" + n, f.op);
            post_text("op" + n, factor_op(f, omit));
            post_text("name" + n, f.name);
        }
        for (const SpecContinuous &c : sp.continuous) {
            const std::string n = std::to_string(++j);
            if (!c.op.empty()) post_text("ts_op" + n, c.op);
            std::string op = omit || c.o ? "co" : "c";
            op += c.op;
            if (c.e) op += "e";
            post_text("op" + n, op);
            post_text("name" + n, c.name);
        }
        for (const SpecLatent &l : sp.latent) {
            const std::string n = std::to_string(++j);
            std::string op = omit || l.o ? "o" : "";
            if (l.e) op += "e";
            if (!op.empty()) post_text("op" + n, op);
            std::string name = l.name;
            if (!l.path.empty()) {
                name += "[";
                for (size_t k = 0; k < l.path.size(); ++k) name += (k ? ">" : "") + l.path[k];
                name += "]";
            }
            post_text("name" + n, name);
        }
        post_num("k_names", j);
        break;
    }
    }
    post_num("omit", omit ? 1 : 0);
    return 0;
}

namespace {

void clear_omit_marks(MatStripeSpec *sp) {
    sp->omitted = 0;
    for (SpecFactor &f : sp->factors) f.o = 0;
    for (SpecContinuous &c : sp->continuous) c.o = 0;
    for (SpecLatent &l : sp->latent) l.o = 0;
}

}  // namespace

int msparse_cmd(int) {
    const char *start = skip_blanks(cmd_tok.c_ptr);
    size_t end = 0;
    if (int rc = ms_spec_end(start, &end)) return rc;
    const std::string text(start, end);
    cmd_tok.c_ptr = const_cast<char *>(start + end);
    cmd_tok.ugetflg = 0;
    if (int rc = ms_parse_options_only()) return rc;
    ParseRecord *rec = &cmd_parse;
    const bool noisily = opt_switch(&cmd_tok, rec, "noisily", 3, 0) != 0;
    const bool debug = opt_switch(&cmd_tok, rec, "debug", 5, 0) != 0;
    const bool eq = opt_switch(&cmd_tok, rec, "eq", 2, 0) != 0;
    const bool ivar = opt_switch(&cmd_tok, rec, "ivar", 2, 0) != 0;
    const bool full = opt_switch(&cmd_tok, rec, "full", 2, 0) != 0;
    const bool reallyfull = opt_switch(&cmd_tok, rec, "reallyfull", 2, 0) != 0;
    const bool quote = opt_switch(&cmd_tok, rec, "quote", 2, 0) != 0;
    const bool bracket = opt_switch(&cmd_tok, rec, "bracket", 2, 0) != 0;
    const bool omit = opt_switch(&cmd_tok, rec, "omit", 4, 1) != 0;
    if (int rc = opt_check_leftover(&cmd_tok, rec)) return rc;
    if (eq + ivar + full + reallyfull > 1) return err_line("only one of eq, ivar, or full is allowed", 198);
    if (quote && bracket) return err_line("only one of quote or bracket is allowed", 198);
    const int part = eq ? SPEC_PART_EQ : ivar ? SPEC_PART_TERM : reallyfull ? SPEC_PART_FULL : SPEC_PART_EQ_TERM;
    const int style = quote ? SPEC_STYLE_QUOTES : bracket ? SPEC_STYLE_BRACKETS : SPEC_STYLE_PLAIN;

    MatStripeSpec sp;
    if (int rc = matstripe_parse_spec(text.c_str(), &sp, MS_SPEC_RULES, false, SPEC_MODE_ELEMENT, true)) return rc;
    const bool omitted = ms_spec_omitted(sp);
    if (debug) {
        out_class = OUT_TEXT;
        out_text("stripe: 1 element");
        out_newline();
    }
    MatStripeSpec shown = sp;
    if (!omit) clear_omit_marks(&shown);
    rresult_clear();
    std::string out;
    if (int rc = matstripe_spec_text(shown, part, style, &out, SPEC_EQ_SOURCE_SIZE)) return error(rc);
    post_text("stripe", out);
    post_num("omit", omitted ? 1 : 0);
    if (noisily || debug) {
        out_tagl("{res}{p 2 2 2}\n");
        out_text(out.c_str());
        out_tagl("{p_end}\n");
    }
    return 0;
}

namespace {

void dump_stripe(const char *name, int kind) {
    Stripe s;
    out_class = OUT_TEXT;
    if (stripe_get(name, kind, &s) != 0) {
        out_text((std::string(name) + " - matrix stripe not found").c_str());
        out_newline();
        return;
    }
    out_text((std::string(name) + ": stripe kind " + std::to_string(kind) + ", " + std::to_string(s.size()) +
              (s.size() == 1 ? " element" : " elements"))
                 .c_str());
    out_newline();
    for (size_t i = 0; i < s.size(); ++i) {
        std::string line = "  [" + std::to_string(i + 1) + "] ";
        line += stripe_elem_text(s[i], stripe_has_eqnames(s));
        if (!s[i].prefix.empty()) line += "  (prefix " + s[i].prefix + ")";
        out_text(line.c_str());
        out_newline();
    }
}

}  // namespace

int msdebug_cmd(int) {
    const std::string name = tok_get(&cmd_tok, tok_delims);
    const std::string kind = tok_get(&cmd_tok, tok_delims);
    if (name.empty() || name.size() > MS_DEBUG_NAME_MAX || kind.size() != 1) return error(198);
    if (*skip_blanks(cmd_tok.c_ptr) != 0) return error(198);
    std::vector<int> kinds;
    switch (kind[0]) {
    case 'E': kinds = {STRIPE_COEF_KIND}; break;
    case 'e': kinds = {matrix_rowstripe_type(MATNS_E), matrix_colstripe_type(MATNS_E)}; break;
    case 'r': kinds = {matrix_rowstripe_type(MATNS_R), matrix_colstripe_type(MATNS_R)}; break;
    case 'u': kinds = {matrix_rowstripe_type(MATNS_PLAIN), matrix_colstripe_type(MATNS_PLAIN)}; break;
    default: return error(198);
    }
    for (size_t i = 0; i < kinds.size(); ++i) {
        if (i) out_newline();
        dump_stripe(name.c_str(), kinds[i]);
    }
    return 0;
}
