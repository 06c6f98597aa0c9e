#include "engine/matrix/ms_spec_parse.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/interp/break_poll.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/number_text.h"
#include "engine/interp/options.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/scope_guard.h"
#include "engine/interp/tokenizer.h"
#include "engine/matrix/fv_termlist.h"
#include "engine/matrix/matrix_store.h"
#include "engine/matrix/matrix_stripes.h"
#include "engine/matrix/ms_queries.h"
#include "engine/matrix/ms_terms.h"
#include "engine/matrix/stored_results.h"
#include "engine/matrix/stripe_bind.h"
#include "engine/matrix/stripe_omit_info.h"
#include "engine/output/text_ops.h"
#include "engine/syntax/numlist.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/numeric_limits.h"
#include "engine/system/settings.h"

namespace {

constexpr int MS_SPEC_RULES = 1420;        // element words are read by the 14.2 rules
constexpr int AT_LIST_MAX = 100;           // numbers in one parenthesised at() list
constexpr double AT_SUM_TOLERANCE = 0.005; // level weights of one row sum to 1 within this
constexpr int AT_PERCENTILE_MAX = 99;
constexpr int ASBALANCED_SIZE = 67784;     // the e(asbalanced) text read

enum AtStatistic : int {
    ST_NONE = 0, ST_ASOBSERVED = 1, ST_ASBALANCED = 2, ST_BASE = 3, ST_MEAN = 4, ST_MEDIAN = 5,
    ST_MIN = 6, ST_MAX = 7, ST_PCT = 8, ST_ZERO = 9, ST_GENERATE = 10,
};

struct Statistic {
    int stat = ST_MEAN;
    bool overall = false;
    int pct = 0;
};

struct AtTerm {
    int kind = MS_TERM_PLAIN;
    Statistic st{ST_NONE, false, 0};
    std::vector<double> values;                    // plain: its values; factor: whole-factor values
    size_t cursor = 0;
    int width = 0;
    std::vector<std::vector<double>> level_values; // factor: values given to each level
    std::string generate;
};

int invalid_at(const char *line, int rc) {
    err_line("invalid at() specification;");
    return err_line(line, rc);
}

bool is_prefix(const std::string &w, const char *full, size_t min) {
    return w.size() >= min && w.size() <= std::strlen(full) && std::strncmp(full, w.c_str(), w.size()) == 0;
}

// The text of a statistic for messages and r(statlist).
std::string stat_text(const Statistic &s) {
    switch (s.stat) {
    case ST_ASBALANCED: return "asbalanced";
    case ST_BASE: return "base";
    case ST_MEAN: return s.overall ? "omean" : "mean";
    case ST_MEDIAN: return s.overall ? "omedian" : "median";
    case ST_MIN: return s.overall ? "omin" : "min";
    case ST_MAX: return s.overall ? "omax" : "max";
    case ST_PCT: return (s.overall ? "op" : "p") + std::to_string(s.pct);
    case ST_ZERO: return "zero";
    default: return "asobserved";
    }
}

int parse_statistic(const std::string &word, Statistic *out) {
    std::string w = word;
    const bool overall = !w.empty() && w[0] == 'o';
    if (overall) w.erase(0, 1);
    Statistic s;
    s.overall = overall;
    s.stat = -1;
    if (is_prefix(w, "means", 4)) s.stat = ST_MEAN;
    else if (is_prefix(w, "medians", 6)) s.stat = ST_MEDIAN;
    else if (is_prefix(w, "mins", 3)) s.stat = ST_MIN;
    else if (is_prefix(w, "maxs", 3)) s.stat = ST_MAX;
    else if (w.size() > 1 && w[0] == 'p') {
        double v = 0;
        if (text_to_double(w.c_str() + 1, &v, false) == 0 && v == std::floor(v) && v >= 1 && v <= AT_PERCENTILE_MAX)
            s.stat = ST_PCT, s.pct = static_cast<int>(v);
    }
    if (s.stat < 0 && !overall) {
        if (is_prefix(w, "asbalanced", 5)) s.stat = ST_ASBALANCED;
        else if (is_prefix(w, "asobserved", 5)) s.stat = ST_ASOBSERVED;
        else if (w == "base") s.stat = ST_BASE;
        else if (w == "zero") s.stat = ST_ZERO;
    }
    if (s.stat < 0) return err_line(("(" + word + ") invalid statistic").c_str(), 198);
    *out = s;
    return 0;
}

int plain_rule(const Statistic &s) {
    if (s.stat != ST_ASBALANCED && s.stat != ST_BASE) return 0;
    return err_line((stat_text(s) + " statistic not allowed with continuous variables").c_str(), 198);
}

int factor_rule(const Statistic &s) {
    if (s.stat < ST_MEDIAN || s.stat > ST_ZERO) return 0;
    Statistic plain = s;
    plain.overall = false;
    return err_line((stat_text(plain) + " statistic not allowed with factor variables").c_str(), 198);
}

// Words of a specification: a delimiter (",", "=", "(", ")") is a word by
// itself; other words end at blanks and delimiters.
struct Words {
    const std::string &text;
    size_t pos = 0;
    bool next(std::string *w) {
        while (pos < text.size() && text[pos] == ' ') ++pos;
        if (pos >= text.size()) return false;
        if (std::strchr(",=()", text[pos]) != nullptr) {
            *w = std::string(1, text[pos++]);
            return true;
        }
        const size_t b = pos;
        while (pos < text.size() && std::strchr(" ,=()", text[pos]) == nullptr) ++pos;
        *w = text.substr(b, pos - b);
        return true;
    }
    // From an opening parenthesis at pos, the text up to its match (both
    // included); false when it has none.
    bool group(std::string *out) {
        int depth = 0;
        for (size_t i = pos; i < text.size(); ++i) {
            if (text[i] == '(') ++depth;
            else if (text[i] == ')' && --depth == 0) {
                *out = text.substr(pos, i - pos + 1);
                pos = i + 1;
                return true;
            }
        }
        return false;
    }
};

// An element word resolved against the terms: a term, and a level of it
// (-1 the whole term).
struct Element {
    int term = -1;
    int level = -1;
    std::string name;   // the variable name as the word spelled it
    std::string op;
};

// dydx_opt: null for at(); else the option name that prefixes every
// message of the dydx family.
int resolve_element(const MsTerms &T, const std::string &word, const char *dydx_opt, Element *out) {
    auto prefix_line = [&] {
        if (dydx_opt) err_line((std::string("invalid ") + dydx_opt + " option;").c_str());
    };
    auto kind_refused = [&](const char *what) {
        if (dydx_opt) prefix_line();
        else err_line("invalid at() specification;");
        return err_line((std::string(what) + " not allowed").c_str(), 198);
    };
    MatStripeSpec sp;
    if (int rc = matstripe_parse_spec(word.c_str(), &sp, MS_SPEC_RULES, false, SPEC_MODE_TERM, true)) return rc;
    switch (sp.kind) {
    case SPEC_ERROR_VAR: return kind_refused("error terms");
    case SPEC_LATENT: return kind_refused("latent terms");
    case SPEC_INTERACTION: return kind_refused("levels of interactions");
    case SPEC_PRODUCT: return kind_refused("levels of products");
    case SPEC_FACTOR: {
        const SpecFactor &f = sp.factors[0];
        int t = -1, level = -1;
        const int found = ms_bind_find_level(T, f.op, f.name, true, f.level, &t, &level);
        if (found == MS_BIND_NO_TERM || found == MS_BIND_AMBIGUOUS) {
            prefix_line();
            return err_line(("factor '" + word + "' not found in list of covariates").c_str(), 322);
        }
        if (found == MS_BIND_NO_LEVEL) {
            prefix_line();
            return err_line(("level " + std::to_string(f.level) + " of factor variable '" + word +
                             "' not found in list of covariates")
                                .c_str(),
                            322);
        }
        *out = Element{t, level, f.name, f.op};
        return 0;
    }
    default: break;
    }
    const SpecContinuous &c = sp.continuous[0];
    const bool prefix = dydx_opt != nullptr || varabbrev != 0;
    const int p = ms_terms_find(T, MS_TERM_PLAIN, c.op, c.name, prefix);
    const int f = ms_terms_find(T, MS_TERM_FACTOR, c.op, c.name, prefix);
    auto ambiguous = [&] {
        prefix_line();
        return err_ambiguous_abbrev(word.c_str());
    };
    auto name_of = [&](int t) { return T.terms[static_cast<size_t>(t)].name; };
    int chosen = -1;
    if (p < 0 && f < 0) {
        if (p == MS_FIND_AMBIGUOUS || f == MS_FIND_AMBIGUOUS) return ambiguous();
        prefix_line();
        return err_line(((dydx_opt ? "'" : "variable '") + word + "' not found in list of covariates").c_str(), 322);
    }
    if (f >= 0 && p < 0) {
        if (p == MS_FIND_AMBIGUOUS && c.name != name_of(f)) return ambiguous();
        chosen = f;
    } else if (p >= 0 && f < 0) {
        if (f == MS_FIND_AMBIGUOUS && c.name != name_of(p)) return ambiguous();
        chosen = p;
    } else {
        const bool eq_f = c.name == name_of(f), eq_p = c.name == name_of(p);
        if (eq_f && !eq_p) chosen = f;
        else if (eq_p && !eq_f) chosen = p;
        else if (eq_f && eq_p && dydx_opt) {
            prefix_line();
            out_class = OUT_ERROR;
            out_tagl("{p 0 0 2}\n");
            out_text(("variable " + c.name + " may not be present in model as factor and continuous predictor").c_str());
            out_newline();
            out_tagl("{p_end}\n");
            return 111;
        } else {
            return ambiguous();
        }
    }
    *out = Element{chosen, -1, c.name, c.op};
    return 0;
}

struct AtParse {
    MsTerms T;
    std::vector<AtTerm> at;
    Statistic cur;
    std::string atvars;
    int poll = 0;

    bool is_cons(int t) const {
        const MsTerm &x = T.terms[static_cast<size_t>(t)];
        return x.kind == MS_TERM_PLAIN && x.op.empty() && x.name == "_cons";
    }

    // Gives a term the statistic under its kind's rule.
    int give(int t, const Statistic &s) {
        AtTerm &a = at[static_cast<size_t>(t)];
        if (a.kind == MS_TERM_PLAIN) {
            if (int rc = plain_rule(s)) return rc;
        } else if (a.kind == MS_TERM_FACTOR) {
            if (int rc = factor_rule(s)) return rc;
        } else {
            return 0;
        }
        a.st = s;
        return 0;
    }

    int give_kind(int kind, const Statistic &s) {
        if (kind == MS_TERM_PLAIN ? plain_rule(s) : factor_rule(s)) return 198;
        for (AtTerm &a : at)
            if (a.kind == kind) a.st = s;
        return 0;
    }

    // Appends values, keeping the first of repeated ones.
    void add_unique(std::vector<double> *to, const std::vector<double> &v) {
        for (double x : v) {
            if (break_poll(&poll) && out_break) return;
            bool seen = false;
            for (double y : *to) seen = seen || y == x;
            if (!seen) to->push_back(x);
        }
    }

    void add_values(const Element &e, const std::vector<double> &v) {
        AtTerm &a = at[static_cast<size_t>(e.term)];
        if (a.kind == MS_TERM_PLAIN) {
            add_unique(&a.values, v);
            a.generate.clear();
        } else if (a.kind == MS_TERM_FACTOR && e.level < 0) {
            add_unique(&a.values, v);
        } else if (a.kind == MS_TERM_FACTOR) {
            std::vector<double> &l = a.level_values[static_cast<size_t>(e.level)];
            l.insert(l.end(), v.begin(), v.end());
        }
    }

    int read_values(Words *W, const Element &e) {
        AtTerm &a = at[static_cast<size_t>(e.term)];
        while (W->pos < W->text.size() && W->text[W->pos] == ' ') ++W->pos;
        std::vector<double> values;
        if (W->pos < W->text.size() && W->text[W->pos] == '(') {
            std::string g;
            if (!W->group(&g)) return invalid_at("unmatched open parenthesis", 198);
            std::vector<double> buf(static_cast<size_t>(AT_LIST_MAX) + 1);
            const int n = numlist_parse_string(&cmd_tok, g.substr(1, g.size() - 2).c_str(), buf.data(), 1,
                                               AT_LIST_MAX, NL_MIN | NL_MAX | NL_MIN_EXCL | NL_MAX_EXCL,
                                               -MissingValue::DOUBLE_DOT, MissingValue::DOUBLE_DOT, nullptr);
            if (n < 0) return error(n == -122 ? 122 : n == -123 ? 123 : 121);
            if (n > matsize) return error(123);
            values.assign(buf.begin(), buf.begin() + n);
        } else {
            std::string w;
            if (!W->next(&w)) w.clear();
            if (is_prefix(w, "generate", 3)) {
                if (W->pos >= W->text.size() || W->text[W->pos] != '(')
                    return invalid_at("suboption generate() incorrectly specified", 198);
                std::string g;
                if (!W->group(&g)) return invalid_at("unmatched open parenthesis", 198);
                if (static_cast<int>(g.size()) > line_max) return error(1004);
                if (a.kind == MS_TERM_FACTOR)
                    return invalid_at("suboption generate() not allowed with factor variables", 198);
                if (a.kind == MS_TERM_PLAIN) {
                    a.values.clear();
                    a.st = Statistic{ST_GENERATE, false, 0};
                    a.generate = g;
                }
                return 0;
            }
            double v = 0;
            if (text_to_double(w.c_str(), &v, true) != 0)
                return err_line(("'" + w + "' found where number expected").c_str(), 7);
            if (num_is_missing(v)) return err_line("missing value found where number expected", 7);
            values.push_back(v);
        }
        add_values(e, values);
        return 0;
    }

    int element_text(const Element &e) {
        const MsTerm &t = T.terms[static_cast<size_t>(e.term)];
        if (!atvars.empty()) atvars += ' ';
        if (!e.op.empty()) atvars += e.op + ".";
        atvars += e.level < 0 ? t.name : e.name;
        return 0;
    }

    int parse(const std::string &text) {
        for (AtTerm &a : at)
            if (a.kind == MS_TERM_FACTOR) a.level_values.assign(static_cast<size_t>(a.width), {});
        Words W{text};
        std::string w;
        bool have = W.next(&w);
        while (have) {
            if (w == "(") {
                if (!W.next(&w)) return invalid_at("unmatched open parenthesis", 198);
                if (int rc = parse_statistic(w, &cur)) return rc;
                if (!W.next(&w) || w != ")") return invalid_at("unmatched open parenthesis", 198);
                have = W.next(&w);
                continue;
            }
            if (w == "_all" || w == "*") {
                if (int rc = give_kind(MS_TERM_PLAIN, cur)) return rc;
                if (T.has_factors())
                    if (int rc = give_kind(MS_TERM_FACTOR, cur)) return rc;
                have = W.next(&w);
                continue;
            }
            if (is_prefix(w, "_continuous", 2)) {
                if (int rc = give_kind(MS_TERM_PLAIN, cur)) return rc;
                have = W.next(&w);
                continue;
            }
            if (is_prefix(w, "_factors", 2)) {
                if (T.has_factors())
                    if (int rc = give_kind(MS_TERM_FACTOR, cur)) return rc;
                have = W.next(&w);
                continue;
            }
            if (w == "_cons") return invalid_at("_cons not allowed", 198);
            Element e;
            if (int rc = resolve_element(T, w, nullptr, &e)) return rc;
            element_text(e);
            have = W.next(&w);
            if (have && w == "=") {
                if (int rc = read_values(&W, e)) return rc;
                have = W.next(&w);
                continue;
            }
            // A word that is no "=" (or the end of the text) gives the
            // element the statistic in force.
            if (int rc = give(e.term, cur)) return rc;
        }
        return 0;
    }

    std::string column_word(const AtTerm &a) const {
        if (a.kind == MS_TERM_PLAIN) {
            if (!a.values.empty()) return a.values.size() == 1 ? "value" : "values";
            if (!a.generate.empty()) return a.generate;
            return stat_text(a.st);
        }
        bool any = !a.values.empty();
        for (const std::vector<double> &l : a.level_values) any = any || !l.empty();
        if (any) return a.values.size() == 1 ? "value" : "values";
        return stat_text(a.st);
    }

    int post(bool force) {
        rresult_clear();
        const int saved = matrix_namespace;
        auto restore = on_scope_exit([&] { matrix_namespace = saved; });
        // Factors at their base level with no values of their own get it.
        for (size_t t = 0; t < at.size(); ++t) {
            AtTerm &a = at[t];
            if (a.kind != MS_TERM_FACTOR || a.st.stat != ST_BASE || !a.values.empty()) continue;
            bool none = true;
            for (const std::vector<double> &l : a.level_values) none = none && l.empty();
            if (!none) continue;
            const MsTerm &term = T.terms[t];
            if (term.base < 0)
                return err_line(((term.op.empty() ? "" : term.op + ".") + term.name + " has no base level").c_str(),
                                322);
            a.values.push_back(term.levels[static_cast<size_t>(term.base)]);
        }
        Stripe cols;
        std::string statlist;
        std::vector<int> groups, group_col;
        double P = 1;
        for (size_t t = 0; t < at.size(); ++t) {
            AtTerm &a = at[t];
            const MsTerm &term = T.terms[t];
            if (a.width == 0) continue;
            const std::string word = column_word(a);
            if (a.kind == MS_TERM_PLAIN) {
                cols.push_back(StripeElem{"", ms_term_text(term), ""});
                statlist += (statlist.empty() ? "" : " ") + word;
                groups.push_back(static_cast<int>(t));
                group_col.push_back(static_cast<int>(cols.size()) - 1);
                if (!a.values.empty()) P *= static_cast<double>(a.values.size());
            } else {
                size_t L = 0;
                for (const std::vector<double> &l : a.level_values) L = std::max(L, l.size());
                groups.push_back(static_cast<int>(t));
                group_col.push_back(static_cast<int>(cols.size()));
                for (size_t j = 0; j < term.levels.size(); ++j) {
                    MatStripeSpec sp;
                    matstripe_spec_init(&sp);
                    sp.kind = SPEC_FACTOR;
                    SpecFactor f;
                    f.op = term.op, f.name = term.name, f.level = term.levels[j];
                    f.base = static_cast<int>(j) == term.base ? 1 : 0;
                    sp.factors.push_back(f);
                    StripeElem e;
                    matstripe_spec_text(sp, SPEC_PART_TERM, SPEC_STYLE_PLAIN, &e.name, SPEC_EQ_SOURCE_SIZE);
                    cols.push_back(e);
                    statlist += (statlist.empty() ? "" : " ") + word;
                    a.level_values[j].resize(L, 0.0);
                }
                // Whole-factor values become indicator rows.
                for (double v : a.values) {
                    const int chosen = v == std::floor(v) ? ms_term_level_index(term, v) : -1;
                    for (size_t j = 0; j < a.level_values.size(); ++j)
                        a.level_values[j].push_back(static_cast<int>(j) == chosen ? 1.0 : 0.0);
                }
                if (!a.level_values.empty() && !a.level_values[0].empty())
                    P *= static_cast<double>(a.level_values[0].size());
            }
            if (P > matsize) return error(908);
        }
        if (!statlist.empty()) rresult_set_macro("statlist", statlist.c_str(), static_cast<int>(statlist.size()));
        if (!atvars.empty()) rresult_set_macro("atvars", atvars.c_str(), static_cast<int>(atvars.size()));
        const int m = static_cast<int>(cols.size());
        const int rows = static_cast<int>(P);
        std::vector<double> cells(static_cast<size_t>(rows) * static_cast<size_t>(m), MissingValue::DOUBLE_DOT);
        auto count_of = [&](const AtTerm &a) {
            return a.kind == MS_TERM_PLAIN ? a.values.size() : a.level_values.empty() ? 0 : a.level_values[0].size();
        };
        for (int r = 0; r < rows; ++r) {
            double *row = cells.data() + static_cast<size_t>(r) * static_cast<size_t>(m);
            for (size_t g = 0; g < groups.size(); ++g) {
                const AtTerm &a = at[static_cast<size_t>(groups[g])];
                const int c0 = group_col[g];
                if (count_of(a) == 0) continue;
                if (a.kind == MS_TERM_PLAIN) {
                    row[c0] = a.values[a.cursor];
                    continue;
                }
                double sum = 0;
                for (size_t j = 0; j < a.level_values.size(); ++j) {
                    row[c0 + static_cast<int>(j)] = a.level_values[j][a.cursor];
                    sum += a.level_values[j][a.cursor];
                }
                if (!force && std::fabs(sum - 1) > AT_SUM_TOLERANCE) {
                    rresult_clear();
                    const std::string &name = T.terms[static_cast<size_t>(groups[g])].name;
                    return err_line(("at values for factor " + name + " do not sum to 1").c_str(), 198);
                }
            }
            for (size_t g = groups.size(); g-- > 0;) {
                AtTerm &a = at[static_cast<size_t>(groups[g])];
                const size_t n = count_of(a);
                if (n == 0) continue;
                if (++a.cursor < n) break;
                a.cursor = 0;
            }
        }
        matrix_namespace = MATNS_R;
        if (matrix_store("at", MAT_DENSE, cells.data(), m, 0, rows - 1, 0, m - 1) == nullptr) return 950;
        if (stripe_put("at", matrix_colstripe_type(MATNS_R), cols) ||
            stripe_put("at", matrix_rowstripe_type(MATNS_R), stripe_default("r", rows)))
            return 950;
        return 0;
    }
};

// The at() or dydx() text before the first comma outside parentheses; the
// tokenizer is left at that comma.
int take_spec(std::string *spec) {
    const char *start = skip_blanks(cmd_tok.c_ptr);
    size_t end = 0;
    if (int rc = ms_spec_end(start, &end)) return rc;
    *spec = std::string(start, end);
    cmd_tok.c_ptr = const_cast<char *>(start + end);
    cmd_tok.ugetflg = 0;
    return 0;
}

int load_terms(const char *word, MsTerms *T) {
    MsStripeRef ref;
    if (int rc = ms_stripe_ref(word, false, &ref)) return rc;
    Stripe s;
    if (stripe_get(ref.name.c_str(), ref.kind, &s) != 0) return ref.coef ? error(301) : err_line("matrix not found", 111);
    *T = ms_terms_build(s);
    return 0;
}

}  // namespace

int ms_spec_end(const char *text, size_t *end) {
    int depth = 0;
    size_t i = 0;
    for (; text[i] != 0; ++i) {
        if (text[i] == '(') ++depth;
        else if (text[i] == ')') --depth;
        else if (text[i] == ',' && depth == 0) break;
    }
    *end = i;
    if (depth == 0) return 0;
    return invalid_at(depth < 0 ? "unmatched close parenthesis" : "unmatched open parenthesis", 198);
}

int ms_at_parse_cmd(int) {
    std::vector<char> balanced(ASBALANCED_SIZE);
    const std::string asbalanced = eresult_get_macro("asbalanced", balanced.data(), ASBALANCED_SIZE);
    std::string spec;
    if (int rc = take_spec(&spec)) return rc;
    if (int rc = ms_parse_options_only()) return rc;
    ParseRecord *rec = &cmd_parse;
    const bool asobserved = opt_switch(&cmd_tok, rec, "asobserved", 5, 0) != 0;
    const bool force = opt_switch(&cmd_tok, rec, "force", 5, 0) != 0;
    char word[MS_NAME_WORD_MAX + 1] = "";
    opt_words(&cmd_tok, rec, "matrix", 3, word, sizeof word, 1);
    if (int rc = opt_check_leftover(&cmd_tok, rec)) return rc;
    AtParse p;
    if (int rc = load_terms(word, &p.T)) return rc;
    int m = 0;
    for (size_t t = 0; t < p.T.terms.size(); ++t) {
        const MsTerm &term = p.T.terms[t];
        AtTerm a;
        a.kind = term.kind;
        if (term.kind == MS_TERM_PLAIN) a.width = p.is_cons(static_cast<int>(t)) ? 0 : 1;
        if (term.kind == MS_TERM_FACTOR) {
            a.width = static_cast<int>(term.levels.size());
            if (!term.name.empty() && asbalanced.find(term.name) != std::string::npos) a.st.stat = ST_ASBALANCED;
        }
        m += a.width;
        p.at.push_back(a);
    }
    if (m == 0) {
        rresult_clear();
        return 0;
    }
    if (!asobserved) {
        for (AtTerm &a : p.at)
            if (a.kind == MS_TERM_PLAIN || a.kind == MS_TERM_FACTOR) a.st = Statistic{};
    }
    if (int rc = p.parse(spec)) return rc;
    if (out_break) return out_break;
    const int rc = p.post(force);
    if (rc) rresult_clear();
    return rc;
}

int ms_dydx_parse_cmd(int) {
    std::string spec;
    if (int rc = ms_spec_then_options(&spec)) return rc;
    ParseRecord *rec = &cmd_parse;
    const bool ey = opt_switch(&cmd_tok, rec, "ey", 2, 0) != 0;
    const bool ex = opt_switch(&cmd_tok, rec, "ex", 2, 0) != 0;
    char word[MS_NAME_WORD_MAX + 1] = "";
    opt_words(&cmd_tok, rec, "matrix", 3, word, sizeof word, 1);
    if (int rc = opt_check_leftover(&cmd_tok, rec)) return rc;
    const char *opt = ey && ex ? "eyex()" : ey ? "eydx()" : ex ? "dyex()" : "dydx()";
    MsTerms T;
    if (int rc = load_terms(word, &T)) return rc;
    std::vector<bool> selected(T.terms.size(), false);
    std::vector<std::vector<bool>> marks(T.terms.size());
    for (size_t t = 0; t < T.terms.size(); ++t) marks[t].assign(T.terms[t].levels.size(), false);
    auto select = [&](int kind) {
        for (size_t t = 0; t < T.terms.size(); ++t)
            if (T.terms[t].kind == kind) {
                selected[t] = true;
                marks[t].assign(marks[t].size(), true);
            }
    };
    rresult_clear();
    size_t pos = 0;
    while ((pos = spec.find_first_not_of(' ', pos)) != std::string::npos) {
        const size_t end = std::min(spec.find(' ', pos), spec.size());
        const std::string w = spec.substr(pos, end - pos);
        pos = end;
        if (w == "_all" || w == "*") {
            select(MS_TERM_PLAIN);
            select(MS_TERM_FACTOR);
        } else if (is_prefix(w, "_continuous", 2)) {
            select(MS_TERM_PLAIN);
        } else if (is_prefix(w, "_factors", 2)) {
            select(MS_TERM_FACTOR);
        } else {
            Element e;
            if (int rc = resolve_element(T, w, opt, &e)) return rc;
            const size_t t = static_cast<size_t>(e.term);
            selected[t] = true;
            if (e.level >= 0) marks[t][static_cast<size_t>(e.level)] = true;
            else marks[t].assign(marks[t].size(), true);
        }
    }
    std::string out;
    for (size_t t = 0; t < T.terms.size(); ++t) {
        if (!selected[t]) continue;
        const MsTerm &term = T.terms[t];
        if (term.kind == MS_TERM_PLAIN && !(term.op.empty() && term.name == "_cons")) {
            out += (out.empty() ? "" : " ") + ms_term_text(term);
        } else if (term.kind == MS_TERM_FACTOR) {
            for (size_t j = 0; j < term.levels.size(); ++j) {
                const bool base = static_cast<int>(j) == term.base;
                if (!marks[t][j] && !base) continue;
                out += (out.empty() ? "" : " ") + fv_level_text(term.levels[j]) + (base ? "b" : "") + "." + term.name;
            }
        }
    }
    if (!out.empty()) rresult_set_macro("varlist", out.c_str(), static_cast<int>(out.size()));
    return 0;
}
