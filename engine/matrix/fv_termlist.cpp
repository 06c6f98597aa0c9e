#include "engine/matrix/fv_termlist.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "engine/data/dsa_cells.h"
#include "engine/data/dsa_store.h"
#include "engine/data/storage_type.h"
#include "engine/interp/characteristics.h"
#include "engine/interp/errors.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/tokenizer.h"
#include "engine/interp/var_lookup.h"
#include "engine/matrix/latent_names.h"
#include "engine/stats/weighted_sums.h"
#include "engine/syntax/op_prefix.h"
#include "engine/syntax/parse_record.h"
#include "engine/syntax/varlist.h"
#include "engine/system/condition_tests.h"
#include "engine/system/numeric_limits.h"
#include "engine/system/settings.h"

FvToc fv_cmd_toc;

namespace {
// The names a list is parsed against instead of the dataset's variables,
// while an FvNameScope is alive; name k stands for variable number -(k+1).
const std::vector<std::string> *fv_name_table = nullptr;
}  // namespace

FvNameScope::FvNameScope(const std::vector<std::string> &names) : saved_(fv_name_table) { fv_name_table = &names; }
FvNameScope::~FvNameScope() { fv_name_table = saved_; }

void fv_cmd_toc_release(ParseRecord *rec) {
    fv_cmd_toc = FvToc{};
    if (rec) {
        rec->fv_terms = nullptr;
        rec->fv_active = 0;
    }
}

namespace {

// One operand of an element after its prefix: variables with what the
// prefix said about them.
struct Atom {
    int32_t varno = 0;
    bool factor = false;
    bool omit = false;
    std::string ts;
    TsOp tsop{};
    FvOpSpec spec{};
    bool latent = false;
    std::string name;                   // latent name
    std::vector<std::string> level_vars;
};

// A term being assembled: its members in the order written and the
// operator after each but the last ('#' or '|').
struct Proto {
    std::vector<Atom> members;
    std::string joins;
};

// The switches of the list being parsed, and the latent names it added to
// the store (taken out again when the parse fails).
FvParseOpts parse_opts;
std::vector<std::string> latent_added;

// One error line made of pieces.
int err_lines(std::initializer_list<const char *> pieces, int rc) {
    std::string line;
    for (const char *p : pieces) line += p;
    return err_line(line.c_str(), rc);
}

const char *var_name_of(int v) {
    if (v < 0 && fv_name_table != nullptr && static_cast<size_t>(-v - 1) < fv_name_table->size())
        return (*fv_name_table)[static_cast<size_t>(-v - 1)].c_str();
    return dsa_var_name(dsa_current, v);
}

bool is_string_var(int v) { return v > 0 && vartype_is_string(cur_tables.typ[v - 1]); }

// One factor record per (variable, time-series operator): L.g and g differ.
int find_factor(FvToc *toc, int varno, const std::string &ts) {
    for (size_t i = 0; i < toc->factors.size(); ++i)
        if (toc->factors[i].varno == varno && toc->factors[i].ts == ts) return static_cast<int>(i);
    return -1;
}

// Differences and seasonal differences of a category make no category.
int refuse_differences(const std::string &ts, bool in_interaction) {
    for (char c : ts) {
        const char u = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (u != 'D' && u != 'S') continue;
        if (in_interaction) err_line("invalid interaction specification;", 198);
        out_class = OUT_ERROR;
        out_tagl("{p 0 0 2}\n");
        const char text[] = {'t', 'h', 'e', ' ', '\'', u, '\'', 0};
        out_text(text);
        out_text(" operator is not allowed with factor variables");
        out_newline();
        out_tagl("{p_end}\n");
        return 198;
    }
    return 0;
}

// Base rule and parameter of a parsed operator specification.
void base_of_spec(const FvOpSpec &s, int32_t *rule, double *param) {
    *param = 0;
    switch (s.level_spec.kind) {
    case FV_LEVEL_NUMBER: *rule = FV_BASE_VALUE; *param = s.level_spec.level; break;
    case FV_LEVEL_NTH: *rule = FV_BASE_POSITION; *param = s.level_spec.nth; break;
    case FV_LEVEL_FIRST: *rule = FV_BASE_FIRST; break;
    case FV_LEVEL_FREQUENT: *rule = FV_BASE_FREQUENT; break;
    case FV_LEVEL_LAST: *rule = FV_BASE_LAST; break;
    case FV_LEVEL_NOBASE: *rule = FV_BASE_NONE; break;
    default: *rule = FV_BASE_DEFAULT; break;
    }
}

// Finds or creates the factor record of a variable and merges a mention.
int merge_factor(FvToc *toc, const Atom &a, bool in_interaction, int *out) {
    if (is_string_var(a.varno))
        return err_lines({var_name_of(a.varno), ":  string variables may not be used as factor variables"}, 109);
    if (int rc = refuse_differences(a.ts, in_interaction)) return rc;
    int idx = find_factor(toc, a.varno, a.ts);
    if (idx < 0) {
        toc->factors.emplace_back();
        idx = static_cast<int>(toc->factors.size()) - 1;
        toc->factors.back().varno = a.varno;
        toc->factors.back().ts = a.ts;
        toc->factors.back().tsop = a.tsop;
    }
    if (!a.ts.empty()) toc->has_ts = true;
    FvFactor &f = toc->factors[static_cast<size_t>(idx)];
    int32_t rule;
    double param;
    base_of_spec(a.spec, &rule, &param);
    if (rule != FV_BASE_DEFAULT) {
        if (f.base_rule != FV_BASE_DEFAULT && (f.base_rule != rule || f.base_param != param))
            return err_lines({var_name_of(a.varno), ":  factor variable base category conflict"}, 198);
        f.base_rule = rule;
        f.base_param = param;
        f.base_written = true;
    }
    if (a.spec.contrast) {
        if (f.contrast && f.contrast != a.spec.contrast)
            return err_lines({var_name_of(a.varno), ":  factor variable coding operator conflict"}, 198);
        f.contrast = a.spec.contrast;
    }
    const FvLevelList &L = a.spec.levels;
    for (int k = 0; k < L.count; ++k) {
        const double v = L.levels[k];
        auto it = std::lower_bound(f.levels.begin(), f.levels.end(), v);
        const size_t at = static_cast<size_t>(it - f.levels.begin());
        if (it != f.levels.end() && *it == v) {
            f.flags[at] = static_cast<uint8_t>(f.flags[at] | L.flags[k]);
        } else {
            f.levels.insert(it, v);
            f.flags.insert(f.flags.begin() + static_cast<long>(at), L.flags[k]);
        }
    }
    // Levels only named to be omitted (o(2).grp) leave the others in.
    for (int k = 0; k < L.count; ++k)
        if (L.levels_given && !L.flags[k]) f.levels_fixed = true;
    *out = idx;
    return 0;
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Splits text at depth-0 blanks; words that begin or end with '#' join
// their neighbours, so "a # b" reads as one interaction.
std::vector<std::string> split_elements(const std::string &text) {
    std::vector<std::string> words;
    int depth = 0;
    std::string cur;
    for (char c : text) {
        if (c == '(' || c == '{') ++depth;
        if (c == ')' || c == '}') --depth;
        if (is_blank(c) && depth <= 0) {
            if (!cur.empty()) words.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty()) words.push_back(cur);
    std::vector<std::string> out;
    for (const std::string &w : words) {
        if (!out.empty() && (out.back().back() == '#' || w.front() == '#'))
            out.back() += w;
        else
            out.push_back(w);
    }
    return out;
}

// Splits an element at depth-0 operators: ops[i] joins operand i and i+1,
// '#' for "#", 'F' for "##", '|' for nesting.
int split_operands(const std::string &el, std::vector<std::string> *operands, std::vector<char> *ops) {
    int depth = 0, brackets = 0;
    std::string cur;
    for (size_t i = 0; i < el.size(); ++i) {
        const char c = el[i];
        if (c == '(') ++depth;
        if (c == ')') --depth;
        if (c == '[') ++brackets;
        if (c == ']') --brackets;
        if (brackets > 0) {
            cur += c;
            continue;
        }
        if (depth == 0 && c == '@') return err_lines({"'@' not allowed in varlist"}, 198);
        if (depth == 0 && c == '|' && !parse_opts.nest_allowed) return err_lines({"'|' not allowed in varlist"}, 198);
        if ((c == '#' || c == '|') && depth == 0) {
            if (cur.empty()) return err_lines({"invalid interaction specification"}, 198);
            operands->push_back(cur);
            cur.clear();
            char kind = c;
            if (c == '#' && i + 1 < el.size() && el[i + 1] == '#') {
                kind = 'F';
                ++i;
            }
            ops->push_back(kind);
            continue;
        }
        cur += c;
    }
    if (depth != 0) return err_lines({"parentheses unbalanced"}, 132);
    if (cur.empty()) return err_lines({"invalid interaction specification"}, 198);
    operands->push_back(cur);
    return 0;
}

// Names of the name table: each word the name itself or the abbreviation
// of exactly one.
int table_names(const std::string &names, std::vector<int32_t> *vars) {
    const std::vector<std::string> &tab = *fv_name_table;
    size_t pos = 0;
    while ((pos = names.find_first_not_of(" \t", pos)) != std::string::npos) {
        const size_t end = std::min(names.find_first_of(" \t", pos), names.size());
        const std::string w = names.substr(pos, end - pos);
        pos = end;
        int found = -1, matches = 0;
        for (size_t k = 0; k < tab.size(); ++k) {
            if (tab[k] == w) {
                found = static_cast<int>(k);
                matches = 1;
                break;
            }
            if (tab[k].compare(0, w.size(), w) == 0) {
                found = static_cast<int>(k);
                ++matches;
            }
        }
        if (matches > 1) return err_ambiguous_abbrev(w.c_str());
        if (matches == 0) return err_variable_not_found(w.c_str());
        vars->push_back(-found - 1);
    }
    return 0;
}

// Variables named by a plain list (names, abbreviations, wildcards, ranges).
int expand_names(const std::string &names, std::vector<int32_t> *vars) {
    if (fv_name_table != nullptr) return table_names(names, vars);
    std::vector<char> buf(names.begin(), names.end());
    buf.push_back(0);
    Tokenizer t{};
    tok_init(&t, buf.data());
    std::vector<int32_t> out(static_cast<size_t>(cur_K > 0 ? cur_K * 4 + 4 : 4));
    int32_t n = 0;
    if (int rc = varlist_parse_array(&t, out.data(), &n, static_cast<int32_t>(out.size()), 0)) return rc;
    vars->assign(out.begin(), out.begin() + n);
    return 0;
}

// The explanation given when a name is neither a variable nor an
// acceptable latent name.
int latent_not_found(const std::string &name, const std::string &levels) {
    const std::string full = levels.empty() ? name : name + "[" + levels + "]";
    out_class = OUT_ERROR;
    out_tagl("{p 0 0 2}");
    out_text((std::string(levels.empty() ? "variable " : "latent variable ") + name + " not found;").c_str());
    out_tagl("{break}\n");
    if (levels.empty())
        out_text(("Perhaps you meant '" + name + "' to specify a latent variable").c_str());
    else
        out_text(("'" + full + "' specifies a latent variable at level '[" + levels + "]'").c_str());
    out_tagl(".{break}\n");
    out_text(("For '" + full + "' to be a valid latent variable specification, '" + name + "' ").c_str());
    out_text(lv_store_capital_mode() ? "must begin with a capital letter." : "must appear in the latent() option.");
    out_tagl("{p_end}\n");
    return 111;
}

int latent_spec_error(const char *detail, int rc) {
    return err_lines({"invalid latent variable specification", ";\n", detail}, rc);
}

// Level variables written in brackets after a latent name: [id>school] or,
// reversed, [school<id]; "_all" stands for every observation.
int read_level_vars(const std::string &text, std::vector<std::string> *out) {
    if (text.size() < 2 || text.back() != ']') return latent_spec_error("unmatched open bracket", 198);
    const std::string inner = text.substr(1, text.size() - 2);
    const bool gt = inner.find('>') != std::string::npos, lt = inner.find('<') != std::string::npos;
    if (gt && lt) return latent_spec_error("both '<' and '>' detected within the same specification", 198);
    const char sep = lt ? '<' : '>';
    std::vector<std::string> names;
    size_t start = 0;
    while (true) {
        const size_t end = inner.find(sep, start);
        std::string w = inner.substr(start, end == std::string::npos ? std::string::npos : end - start);
        w.erase(0, w.find_first_not_of(" \t"));
        w.erase(w.find_last_not_of(" \t") + 1);
        if (w.empty()) return latent_spec_error("nothing found where a level variable name was expected", 198);
        if (names.size() >= static_cast<size_t>(FV_LEVEL_VARS_MAX))
            return latent_spec_error("too many level variables specified", 103);
        if (w != "_all") {
            const int v = name_lookup_in(w.c_str(), !varabbrev, cur_tables.nam, cur_K);
            if (v < 1 || v > cur_K) return err_lines({"variable ", w.c_str(), " not found"}, 111);
            w = var_name_of(v);
        }
        names.push_back(w);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    if (lt) std::reverse(names.begin(), names.end());
    *out = names;
    return 0;
}

bool is_capital(const std::string &n) { return !n.empty() && n[0] >= 'A' && n[0] <= 'Z'; }

// Decides whether an operand names a latent variable; when it does, fills
// the atom. Names that turn out to be variables are left to the plain path.
int read_latent(const std::string &text, bool *latent, Atom *a) {
    *latent = false;
    const size_t br = text.find('[');
    const std::string name = text.substr(0, br);
    if (name.empty()) return err_invalid_varlist();
    std::vector<std::string> levels;
    if (br != std::string::npos)
        if (int rc = read_level_vars(text.substr(br), &levels)) return rc;
    std::string level_text;
    for (size_t i = 0; i < levels.size(); ++i) level_text += (i ? ">" : "") + levels[i];
    if (name == "_cons" && !levels.empty()) {
        out_class = OUT_ERROR;
        out_tagl("{p 0 0 2}");
        out_text(("'" + text + "' not allowed;").c_str());
        out_tagl("{break}\n");
        out_text(("'" + text + "' specifies a latent variable at level '[" + level_text + "]'").c_str());
        out_tagl(".{break}\n");
        out_text(("'" + name + "' may not be used in this manner.").c_str());
        out_tagl("{p_end}\n");
        return 198;
    }
    if (name.find_first_of("*?~-") != std::string::npos || name == "_all") return 0;
    const bool in_store = lv_store_find(name, false) > 0;
    const int v = name_lookup_in(name.c_str(), !varabbrev || !levels.empty(), cur_tables.nam, cur_K);
    const bool is_var = v >= 1 && v <= cur_K;
    if (lv_store_capital_mode()) {
        if (!in_store && !is_capital(name)) {
            if (is_var && levels.empty()) return 0;
            return latent_not_found(name, level_text);
        }
        if (!in_store) {
            if (int rc = lv_store_add(name)) return rc;
            latent_added.push_back(name);
        }
    } else {
        if (is_var && levels.empty()) return 0;
        if (!in_store) return latent_not_found(name, level_text);
    }
    *latent = true;
    a->latent = true;
    a->name = name;
    a->level_vars = levels;
    return 0;
}

// One operand: its prefix, then a name list or a parenthesised group whose
// elements inherit the prefix.
int parse_operand(const std::string &text, bool in_interaction, const FvOpSpec *inherit,
                  bool inherit_c, const std::string &inherit_ts, int depth, std::vector<Atom> *atoms) {
    if (depth > FV_NEST_MAX) return err_lines({"too many terms in interaction"}, 103);
    std::vector<char> buf(text.begin(), text.end());
    buf.push_back(0);
    Tokenizer t{};
    tok_init(&t, buf.data());
    tok_get(&t, tok_delims);
    char letters[FV_TS_LETTERS_SIZE];
    FvOpSpec spec{};
    if (int rc = parse_op_prefix(&t, letters, &spec, true, true, false, false)) return rc;
    const std::string rest = t.c_ptr;
    const bool prefixed = rest.size() != text.size();
    bool cont = spec.has_c != 0;
    if (inherit && !prefixed) {
        spec = *inherit;
        cont = inherit_c;
    }
    // A group's time-series operators apply to every element inside it,
    // before the element's own: L.(x D.y) reads as L.x LD.y.
    const std::string ts_text = inherit_ts + (prefixed ? letters : "");
    if (ts_text.size() >= static_cast<size_t>(FV_TS_LETTERS_SIZE)) return err_operator_too_long(ts_text.c_str());
    std::snprintf(letters, sizeof letters, "%s", ts_text.c_str());
    spec.has_ts = !ts_text.empty();
    const bool explicit_factor = spec.has_i || spec.has_b || spec.contrast != 0 || spec.levels.count > 0 ||
                                 spec.level_spec.kind != FV_LEVEL_NONE_GIVEN;
    if (!rest.empty() && rest[0] == '(') {
        if (rest.back() != ')') return err_lines({"parentheses unbalanced"}, 132);
        const std::string inner = rest.substr(1, rest.size() - 2);
        const std::vector<std::string> elements = split_elements(inner);
        if (elements.empty()) return err_invalid_varlist();
        for (const std::string &el : elements) {
            if (el.find('#') != std::string::npos) return err_lines({"invalid interaction specification"}, 198);
            if (int rc = parse_operand(el, in_interaction, prefixed ? &spec : inherit,
                                       prefixed ? cont : inherit_c, ts_text, depth + 1, atoms))
                return rc;
        }
        return 0;
    }
    if (rest.empty()) return err_invalid_varlist();
    if (parse_opts.latent_allowed) {
        Atom a;
        bool latent = false;
        if (int rc = read_latent(rest, &latent, &a)) return rc;
        if (latent) {
            if (letters[0])
                return err_lines({letters, ".", a.name.c_str(), " not allowed;\n",
                                  "time-series operators not allowed", " on latent variables"}, 101);
            atoms->push_back(a);
            return 0;
        }
    }
    std::vector<int32_t> vars;
    if (int rc = expand_names(rest, &vars)) return rc;
    // Each operator combination (L(1/3) gives L, L2, L3) in order.
    std::vector<std::pair<TsOp, std::string>> ops{{TsOp{}, std::string()}};
    if (spec.has_ts) {
        TsOpSpec ts_spec{};
        Tokenizer scratch{};
        if (int rc = tsop_spec_parse(&scratch, &ts_spec, letters, letters + std::strlen(letters))) return rc;
        ops.clear();
        char variant[TSOP_VARIANT_SIZE];
        for (int k = 0; tsop_spec_variant(variant, &ts_spec, k); ++k) {
            TsOp op{};
            if (int rc = tsop_parse(&op, variant)) return rc;
            ops.emplace_back(op, tsop_format(&op, false));
        }
    }
    for (int32_t v : vars)
        for (const auto &[op, ts] : ops) {
            Atom a;
            a.varno = v;
            a.spec = spec;
            a.ts = ts;
            a.tsop = op;
            a.factor = explicit_factor || (in_interaction && !cont);
            a.omit = spec.has_o && !a.factor;
            if (!a.ts.empty() && is_string_var(v))
                return err_lines({var_name_of(v), ":  may not use time-series operators on string variables"}, 109);
            atoms->push_back(a);
        }
    return 0;
}

bool same_members(const Proto &a, const Proto &b) {
    if (a.members.size() != b.members.size()) return false;
    auto key = [](const Proto &p) {
        std::vector<std::pair<int, std::string>> k;
        for (const Atom &m : p.members) k.emplace_back(m.factor ? -m.varno : m.varno, m.ts);
        std::sort(k.begin(), k.end());
        return k;
    };
    return key(a) == key(b);
}

// Appends one assembled term to the list.
int add_term(FvToc *toc, const Proto &p, bool in_interaction) {
    for (const Atom &a : p.members)
        if (a.latent && in_interaction) return err_lines({"invalid interaction specification"}, 198);
    if (p.members.size() == 1 && !in_interaction) {
        const Atom &a = p.members[0];
        FvTerm t;
        if (a.latent) {
            for (const FvTerm &o : toc->terms)
                if (o.kind == FV_TERM_LATENT && o.latent == a.name && o.level_vars == a.level_vars) return 0;
            t.kind = FV_TERM_LATENT;
            t.latent = a.name;
            t.level_vars = a.level_vars;
            toc->terms.push_back(t);
            return 0;
        }
        if (a.factor) {
            int idx;
            if (int rc = merge_factor(toc, a, false, &idx)) return rc;
            for (const FvTerm &o : toc->terms)
                if (o.kind == FV_TERM_FACTOR && o.factor == idx) return 0;
            t.kind = FV_TERM_FACTOR;
            t.factor = idx;
            toc->has_fv = true;
        } else {
            t.kind = FV_TERM_SIMPLE;
            t.varno = a.varno;
            t.omit = a.omit;
            t.ts = a.ts;
            t.tsop = a.tsop;
            if (a.omit) toc->has_fv = true;
        }
        if (!a.ts.empty()) toc->has_ts = true;
        toc->terms.push_back(t);
        return 0;
    }
    FvTerm t;
    t.kind = FV_TERM_INTERACTION;
    if (p.joins.find('|') != std::string::npos) t.joins = p.joins;
    toc->has_fv = true;
    for (const Atom &a : p.members) {
        if (a.factor) {
            int idx;
            if (int rc = merge_factor(toc, a, true, &idx)) return rc;
            if (std::find(t.factors.begin(), t.factors.end(), idx) != t.factors.end())
            {
                err_lines({"invalid interaction specification;"}, 198);
                return err_lines({"interaction with duplicate factor variables not allowed"}, 198);
            }
            t.factors.push_back(idx);
        } else {
            t.conts.push_back(FvMember{a.varno, a.omit, a.ts, a.tsop});
            if (!a.ts.empty()) toc->has_ts = true;
        }
    }
    if (t.factors.size() > FV_MEMBERS_MAX || t.conts.size() > FV_MEMBERS_MAX)
        return err_lines({"too many terms in interaction"}, 103);
    for (const FvTerm &o : toc->terms) {
        if (o.kind != FV_TERM_INTERACTION || o.factors.size() != t.factors.size() ||
            o.conts.size() != t.conts.size())
            continue;
        std::vector<int32_t> a = o.factors, b = t.factors;
        std::sort(a.begin(), a.end());
        std::sort(b.begin(), b.end());
        std::vector<std::pair<int32_t, std::string>> ca, cb;
        for (const FvMember &m : o.conts) ca.emplace_back(m.varno, m.ts);
        for (const FvMember &m : t.conts) cb.emplace_back(m.varno, m.ts);
        std::sort(ca.begin(), ca.end());
        std::sort(cb.begin(), cb.end());
        if (a == b && ca == cb) return 0;
    }
    toc->terms.push_back(t);
    return 0;
}

int parse_element(FvToc *toc, const std::string &el) {
    std::vector<std::string> operands;
    std::vector<char> ops;
    if (int rc = split_operands(el, &operands, &ops)) return rc;
    const bool inter = operands.size() > 1;
    std::vector<std::vector<Atom>> sets;
    for (const std::string &o : operands) {
        std::vector<Atom> atoms;
        if (int rc = parse_operand(o, inter, nullptr, false, std::string(), 0, &atoms)) return rc;
        sets.push_back(atoms);
    }
    if (!inter) {
        for (const Atom &a : sets[0])
            if (int rc = add_term(toc, Proto{{a}, ""}, false)) return rc;
        return 0;
    }
    // Left set of terms, each a member list; "#" and "|" cross it with the
    // right operand, "##" keeps both sides and appends their products.
    std::vector<Proto> left;
    for (const Atom &a : sets[0]) left.push_back(Proto{{a}, ""});
    for (size_t k = 1; k < sets.size(); ++k) {
        const char op = ops[k - 1];
        std::vector<Proto> right, products;
        for (const Atom &a : sets[k]) right.push_back(Proto{{a}, ""});
        for (const Proto &l : left)
            for (const Proto &r : right) {
                Proto p = l;
                p.members.insert(p.members.end(), r.members.begin(), r.members.end());
                p.joins += op == '|' ? '|' : '#';
                p.joins += r.joins;
                products.push_back(p);
            }
        if (op == 'F') {
            std::vector<Proto> next = left;
            for (const Proto &r : right) {
                bool dup = false;
                for (const Proto &l : next) dup = dup || same_members(l, r);
                if (!dup) next.push_back(r);
            }
            next.insert(next.end(), products.begin(), products.end());
            left = next;
        } else {
            left = products;
        }
    }
    for (const Proto &p : left)
        if (int rc = add_term(toc, p, p.members.size() > 1)) return rc;
    return 0;
}

// Settles the base level from the rule once the levels are known.
int pick_base(FvFactor *f, bool apply_default) {
    const int n = static_cast<int>(f->levels.size());
    f->base_pos = -1;
    switch (f->base_rule) {
    case FV_BASE_DEFAULT:
        if (apply_default && n >= 2) f->base_pos = 0;
        break;
    case FV_BASE_FIRST:
        if (n >= 2) f->base_pos = 0;
        break;
    case FV_BASE_LAST:
        if (n >= 2) f->base_pos = n - 1;
        break;
    case FV_BASE_FREQUENT:
        if (n >= 2) {
            int best = 0;
            for (int i = 1; i < n; ++i)
                if (f->sumw[static_cast<size_t>(i)] > f->sumw[static_cast<size_t>(best)]) best = i;
            f->base_pos = best;
        }
        break;
    case FV_BASE_POSITION:
        if (n >= 2) {
            if (f->base_param < 1 || f->base_param > n) return error(175);
            f->base_pos = static_cast<int>(f->base_param) - 1;
        }
        break;
    case FV_BASE_VALUE: {
        auto it = std::find(f->levels.begin(), f->levels.end(), f->base_param);
        if (it == f->levels.end()) return error(175);
        f->base_pos = static_cast<int>(it - f->levels.begin());
        break;
    }
    default:
        break;
    }
    if (f->base_pos >= 0) f->flags[static_cast<size_t>(f->base_pos)] = 1;
    return 0;
}

int tabulate_factor(FvFactor *f, const std::vector<int> &obs, const std::vector<double> &w,
                    bool apply_default) {
    std::map<double, CompSum> seen;
    for (size_t k = 0; k < obs.size(); ++k) {
        const double v = fv_factor_value(*f, obs[k]);
        if (num_is_missing(v)) continue;
        if (v != std::floor(v) || v < 0)
            return err_lines({var_name_of(f->varno), ":  ", "factor variables may not contain ",
                              v < 0 ? "negative" : "noninteger", " values"}, 452);
        seen[v].add(w[k]);
    }
    std::vector<double> levels, sumw;
    std::vector<uint8_t> flags;
    size_t li = 0;
    auto it = seen.begin();
    // Merge the observed levels with those the list gave.
    while (it != seen.end() || li < f->levels.size()) {
        const bool take_obs = it != seen.end() && (li >= f->levels.size() || it->first <= f->levels[li]);
        const bool take_list = li < f->levels.size() && (it == seen.end() || f->levels[li] <= it->first);
        if (take_obs && take_list) {
            levels.push_back(it->first);
            sumw.push_back(it->second.value());
            flags.push_back(f->flags[li]);
            ++it, ++li;
        } else if (take_obs) {
            if (!f->levels_fixed) {
                levels.push_back(it->first);
                sumw.push_back(it->second.value());
                flags.push_back(0);
            }
            ++it;
        } else {
            levels.push_back(f->levels[li]);
            sumw.push_back(0);
            flags.push_back(f->flags[li]);
            ++li;
        }
    }
    for (size_t i = 0; i < levels.size(); ++i)
        if (sumw[i] == 0) flags[i] = 1;
    f->levels = levels;
    f->sumw = sumw;
    f->flags = flags;
    if (int rc = pick_base(f, apply_default)) return rc;
    if (apply_default) f->levels_fixed = true;
    f->tabulated = true;
    return 0;
}

bool has_lower_term(const FvToc &toc, const FvTerm &it, const std::vector<int32_t> &rest_f) {
    const size_t nc = it.conts.size();
    for (const FvTerm &t : toc.terms) {
        if (rest_f.size() == 1 && nc == 0) {
            if (t.kind == FV_TERM_FACTOR && t.factor == rest_f[0]) return true;
        } else if (rest_f.empty() && nc == 1) {
            if (t.kind == FV_TERM_SIMPLE && t.varno == it.conts[0].varno && t.ts == it.conts[0].ts) return true;
        } else if (t.kind == FV_TERM_INTERACTION && &t != &it && t.factors.size() == rest_f.size() &&
                   t.conts.size() == nc) {
            bool all = true;
            for (int32_t f : rest_f)
                all = all && std::find(t.factors.begin(), t.factors.end(), f) != t.factors.end();
            std::vector<std::pair<int32_t, std::string>> a, b;
            for (const FvMember &m : t.conts) a.emplace_back(m.varno, m.ts);
            for (const FvMember &m : it.conts) b.emplace_back(m.varno, m.ts);
            std::sort(a.begin(), a.end());
            std::sort(b.begin(), b.end());
            if (all && a == b) return true;
        }
    }
    return false;
}

// Flags the cells whose masked members are all at their base when the list
// also holds the term of the remaining members, recursing over larger masks.
void omit_base_cells(const FvToc &toc, FvTerm *it, std::vector<size_t> *mask) {
    std::vector<int32_t> rest;
    for (size_t k = 0; k < it->factors.size(); ++k)
        if (std::find(mask->begin(), mask->end(), k) == mask->end()) rest.push_back(it->factors[k]);
    if (has_lower_term(toc, *it, rest)) {
        for (size_t c = 0; c < it->cells.size(); ++c) {
            bool at_base = true;
            for (size_t k : *mask) {
                const FvFactor &f = toc.factors[static_cast<size_t>(it->factors[k])];
                at_base = at_base && f.base_pos >= 0 && it->cells[c][k] == f.base_pos;
            }
            if (at_base) it->cell_flags[c] = 1;
        }
    }
    for (size_t k = 0; k < it->factors.size(); ++k) {
        if (std::find(mask->begin(), mask->end(), k) != mask->end()) continue;
        if (!mask->empty() && k < mask->back()) continue;
        mask->push_back(k);
        omit_base_cells(toc, it, mask);
        mask->pop_back();
    }
}

int tabulate_interaction(FvToc *toc, FvTerm *it, const std::vector<int> &obs,
                         const std::vector<double> &w) {
    size_t grid = 1;
    for (int32_t f : it->factors) {
        grid *= toc->factors[static_cast<size_t>(f)].levels.size();
        if (grid > static_cast<size_t>(maxvar)) return error(907);
    }
    it->cells.clear();
    std::vector<int32_t> pos(it->factors.size(), 0);
    for (size_t c = 0; c < grid; ++c) {
        it->cells.push_back(pos);
        for (size_t k = pos.size(); k-- > 0;) {
            if (++pos[k] < static_cast<int32_t>(toc->factors[static_cast<size_t>(it->factors[k])].levels.size()))
                break;
            pos[k] = 0;
        }
    }
    it->cell_sumw.assign(grid, 0);
    it->cell_flags.assign(grid, 0);
    for (size_t k = 0; k < obs.size(); ++k) {
        size_t cell = 0;
        bool ok = true;
        for (int32_t f : it->factors) {
            const FvFactor &fv = toc->factors[static_cast<size_t>(f)];
            const double v = std::trunc(fv_factor_value(fv, obs[k]));
            auto at = std::lower_bound(fv.levels.begin(), fv.levels.end(), v);
            if (at == fv.levels.end() || *at != v) { ok = false; break; }
            cell = cell * fv.levels.size() + static_cast<size_t>(at - fv.levels.begin());
        }
        if (ok && grid > 0) it->cell_sumw[cell] += w[k];
    }
    for (size_t c = 0; c < grid; ++c)
        if (it->cell_sumw[c] == 0) it->cell_flags[c] = 1;
    return 0;
}

}  // namespace

double fv_factor_value(const FvFactor &f, int obs) {
    return f.ts.empty() ? dsa_get_num(dsa_current, f.varno, obs) : tsop_value(&f.tsop, f.varno, obs);
}

std::string fv_factor_name(const FvFactor &f) {
    return f.ts.empty() ? std::string(var_name_of(f.varno)) : f.ts + "." + var_name_of(f.varno);
}

const char *fv_var_name(int32_t varno) { return var_name_of(varno); }

std::string fv_level_text(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.0f", v);
    return buf;
}

const char *fv_varlist_end(const char *text, bool latent_brackets) {
    int depth = 0;
    const char *p = text;
    bool word_start = true;
    for (; *p; ++p) {
        const char c = *p;
        if (latent_brackets && c == '[' && !word_start && depth == 0) {
            const char *close = std::strchr(p, ']');
            const char *eq = std::strchr(p, '=');
            if (close && (!eq || eq > close)) {
                p = close;
                word_start = false;
                continue;
            }
            if (!close && !eq) {
                // Left to the list, which reports the unmatched bracket.
                p += std::strlen(p) - 1;
                continue;
            }
        }
        if (depth == 0 && word_start && !is_blank(c)) {
            auto word_is = [&](const char *w) {
                const size_t n = std::strlen(w);
                return std::strncmp(p, w, n) == 0 && (p[n] == 0 || is_blank(p[n]));
            };
            if (c == ',' || c == '[' || c == '=' || word_is("if") || word_is("in") || word_is("using"))
                break;
        }
        if (c == '(') ++depth;
        if (c == ')') --depth;
        word_start = is_blank(c);
        if (depth == 0 && (c == ',' || c == '['))
            break;
    }
    return p;
}

namespace {

bool is_prefix_of(const std::string &s, const char *word, size_t min_len) {
    return s.size() >= min_len && s.size() <= std::strlen(word) && std::strncmp(word, s.c_str(), s.size()) == 0;
}

// A variable's "_fv_base" characteristic sets the base of factor variables
// whose list gave none: default, first, last, frequent, none or a level.
void apply_fv_base(FvToc *toc) {
    std::vector<char> buf(static_cast<size_t>(char_bound()) + 1);
    for (FvFactor &f : toc->factors) {
        if (f.base_rule != FV_BASE_DEFAULT || f.varno < 0) continue;
        char_get_n(var_name_of(f.varno), "_fv_base", buf.data(), static_cast<int>(buf.size()));
        std::string v = buf.data();
        v.erase(0, v.find_first_not_of(' '));
        v.erase(v.find_last_not_of(' ') + 1);
        if (v.empty() || is_prefix_of(v, "default", 3)) continue;
        if (is_prefix_of(v, "first", 1)) f.base_rule = FV_BASE_FIRST;
        else if (is_prefix_of(v, "last", 1)) f.base_rule = FV_BASE_LAST;
        else if (is_prefix_of(v, "frequent", 4)) f.base_rule = FV_BASE_FREQUENT;
        else if (is_prefix_of(v, "none", 1)) f.base_rule = FV_BASE_NONE;
        else {
            char *end = nullptr;
            const double x = std::strtod(v.c_str(), &end);
            if (!end || *end || x != std::floor(x) || x < 0) continue;
            if (f.levels_fixed && std::find(f.levels.begin(), f.levels.end(), x) == f.levels.end()) continue;
            f.base_rule = FV_BASE_VALUE;
            f.base_param = x;
            auto it = std::lower_bound(f.levels.begin(), f.levels.end(), x);
            if (it == f.levels.end() || *it != x) {
                f.flags.insert(f.flags.begin() + (it - f.levels.begin()), 0);
                f.levels.insert(it, x);
            }
        }
    }
}

}  // namespace

int fv_toc_parse(const std::string &text, FvToc *toc, const FvParseOpts &opts) {
    *toc = FvToc{};
    parse_opts = opts;
    latent_added.clear();
    const size_t first = text.find_first_not_of(" \t");
    if (first != std::string::npos && text[first] == '/') return err_lines({"invalid use of '/'"}, 198);
    for (const std::string &el : split_elements(text)) {
        // "/" after a term marks it (anova error terms), written apart or not.
        std::vector<std::string> parts;
        std::string cur;
        int depth = 0;
        for (char c : el) {
            if (c == '(' || c == '[' || c == '{') ++depth;
            if (c == ')' || c == ']' || c == '}') --depth;
            if (c == '/' && depth == 0) {
                if (!cur.empty()) parts.push_back(cur);
                parts.emplace_back("/");
                cur.clear();
            } else {
                cur += c;
            }
        }
        if (!cur.empty()) parts.push_back(cur);
        for (const std::string &part : parts) {
            if (part == "/") {
                if (!opts.nest_allowed) return err_lines({"'/' not allowed in varlist"}, 198);
                if (!toc->terms.empty()) toc->terms.back().slash = true;
                continue;
            }
            if (int rc = parse_element(toc, part)) {
                for (const std::string &n : latent_added) lv_store_remove(n);
                *toc = FvToc{};
                return rc;
            }
        }
    }
    apply_fv_base(toc);
    toc->state = 2;
    return 0;
}

bool fv_obs_complete(const FvToc &toc, int obs) {
    for (int32_t v : fv_toc_variables(toc))
        if (num_is_missing(dsa_get_num(dsa_current, v, obs))) return false;
    for (const FvTerm &t : toc.terms) {
        if (t.kind == FV_TERM_SIMPLE && !t.ts.empty() && num_is_missing(tsop_value(&t.tsop, t.varno, obs)))
            return false;
        for (const FvMember &m : t.conts)
            if (!m.ts.empty() && num_is_missing(tsop_value(&m.tsop, m.varno, obs))) return false;
    }
    for (const FvFactor &f : toc.factors)
        if (!f.ts.empty() && num_is_missing(fv_factor_value(f, obs))) return false;
    return true;
}

int fv_toc_tabulate(FvToc *toc, ParseRecord *rec, bool apply_default_base, bool markout) {
    // Operated values read here need the time variable; operated
    // continuous variables are not read unless the sample is marked out.
    bool reads_ts = markout && toc->has_ts;
    for (const FvFactor &f : toc->factors) reads_ts = reads_ts || !f.ts.empty();
    if (reads_ts)
        if (int rc = ts_settings_load()) return rc;
    std::vector<int> obs;
    std::vector<double> w;
    const int lo = rec ? rec->in_first : 1;
    const int hi = rec ? std::min(rec->in_last, cur_N) : cur_N;
    for (int i = lo; i <= hi; ++i) {
        if (rec && rec->has_if && !ifpgm_true(rec, i)) continue;
        double wt = 1;
        if (rec && rec->has_weight) {
            const int rc = weight_value_check(rec, &wt, i);
            if (rc > 0) return rc;
            if (rc < 0) continue;
        }
        if (markout && !fv_obs_complete(*toc, i)) continue;
        obs.push_back(i);
        w.push_back(wt);
    }
    if (rec && rec->has_if)
        if (int rc = cond_eval_take()) return error(rc);
    return fv_toc_tabulate_obs(toc, obs, w, apply_default_base);
}

int fv_toc_tabulate_obs(FvToc *toc, const std::vector<int> &obs, const std::vector<double> &w,
                        bool apply_default_base) {
    toc->nobs = static_cast<int32_t>(obs.size());
    CompSum total;
    for (double x : w) total.add(x);
    toc->sumw = total.value();
    for (FvFactor &f : toc->factors)
        if (!f.tabulated)
            if (int rc = tabulate_factor(&f, obs, w, apply_default_base)) return rc;
    for (FvTerm &t : toc->terms) {
        if (t.kind != FV_TERM_INTERACTION) continue;
        if (int rc = tabulate_interaction(toc, &t, obs, w)) return rc;
        if (t.factors.empty()) continue;
        if (t.conts.empty())
            for (size_t c = 0; c < t.cells.size(); ++c) {
                bool all = true;
                for (size_t k = 0; k < t.factors.size(); ++k)
                    all = all && t.cells[c][k] == toc->factors[static_cast<size_t>(t.factors[k])].base_pos;
                if (all) t.cell_flags[c] = 1;
            }
        for (size_t j = 0; j < t.factors.size(); ++j) {
            std::vector<size_t> mask{j};
            omit_base_cells(*toc, &t, &mask);
        }
    }
    toc->state = 4;
    return 0;
}

int fv_toc_build_columns(FvToc *toc) {
    toc->columns.clear();
    for (size_t i = 0; i < toc->terms.size(); ++i) {
        const FvTerm &t = toc->terms[i];
        const int ti = static_cast<int>(i);
        if (t.kind == FV_TERM_SIMPLE) {
            toc->columns.push_back(FvColumn{ti, 0, t.omit});
        } else if (t.kind == FV_TERM_FACTOR) {
            const FvFactor &f = toc->factors[static_cast<size_t>(t.factor)];
            for (size_t k = 0; k < f.levels.size(); ++k)
                toc->columns.push_back(FvColumn{ti, static_cast<int32_t>(k), f.flags[k] != 0});
        } else {
            for (size_t c = 0; c < t.cells.size(); ++c)
                toc->columns.push_back(FvColumn{ti, static_cast<int32_t>(c), t.cell_flags[c] != 0});
        }
        if (toc->columns.size() > static_cast<size_t>(maxvar)) return error(103);
    }
    toc->state = 5;
    return 0;
}

namespace {

std::string factor_level_name(const FvFactor &f, int pos, bool o) {
    std::string s = fv_level_text(f.levels[static_cast<size_t>(pos)]);
    if (f.base_pos == pos) return s + "b";
    if (f.base_pos < 0 && pos == 0 && f.base_rule == FV_BASE_NONE) s += "bn";
    if (o) s += "o";
    return s;
}

}  // namespace

std::string fv_column_name(const FvToc &toc, int j, bool mark_omitted) {
    const FvColumn &c = toc.columns[static_cast<size_t>(j)];
    const FvTerm &t = toc.terms[static_cast<size_t>(c.term)];
    if (t.kind == FV_TERM_SIMPLE) {
        std::string p = (c.omitted && mark_omitted) ? "o" : "";
        p += t.ts;
        return p.empty() ? var_name_of(t.varno) : p + "." + var_name_of(t.varno);
    }
    if (t.kind == FV_TERM_FACTOR) {
        const FvFactor &f = toc.factors[static_cast<size_t>(t.factor)];
        return factor_level_name(f, c.pos, mark_omitted && c.omitted) + f.ts + "." + var_name_of(f.varno);
    }
    const bool o = mark_omitted && c.omitted;
    std::string s;
    for (size_t k = 0; k < t.factors.size(); ++k) {
        const FvFactor &f = toc.factors[static_cast<size_t>(t.factors[k])];
        if (k) s += "#";
        s += factor_level_name(f, t.cells[static_cast<size_t>(c.pos)][k], o) + f.ts + "." + var_name_of(f.varno);
    }
    for (const FvMember &m : t.conts) {
        if (!s.empty()) s += "#";
        s += std::string("c") + (o ? "o" : "") + m.ts + "." + var_name_of(m.varno);
    }
    return s;
}

namespace {

std::string join_levels(const std::vector<double> &v) {
    std::string s;
    for (size_t i = 0; i < v.size(); ++i) s += (i ? " " : "") + fv_level_text(v[i]);
    return v.size() > 1 ? "(" + s + ")" : s;
}

// The base part: the rule as written before tabulation, the base level
// once the levels are known.
std::string base_spec(const FvFactor &f) {
    if (f.tabulated) {
        if (f.base_rule == FV_BASE_NONE) return "bn";
        if (f.levels.size() != 1 && f.base_pos >= 0) return "b" + fv_level_text(f.levels[static_cast<size_t>(f.base_pos)]);
        return "";
    }
    switch (f.base_rule) {
    case FV_BASE_FIRST: return "b(first)";
    case FV_BASE_FREQUENT: return "b(freq)";
    case FV_BASE_LAST: return "b(last)";
    case FV_BASE_POSITION: return f.base_param != 1 ? "b(#" + fv_level_text(f.base_param) + ")" : "";
    case FV_BASE_VALUE: return "b" + fv_level_text(f.base_param);
    case FV_BASE_NONE: return "bn";
    default: return "";
    }
}

std::string factor_spec(const FvFactor &f) {
    std::string s = "i";
    if (f.levels_fixed && !f.levels.empty()) {
        s += join_levels(f.levels);
    }
    s += base_spec(f);
    std::vector<double> omitted;
    for (size_t k = 0; k < f.levels.size(); ++k)
        if (f.flags[k] && !(f.tabulated && static_cast<int>(k) == f.base_pos) &&
            !(f.base_rule == FV_BASE_VALUE && f.levels[k] == f.base_param))
            omitted.push_back(f.levels[k]);
    if (!omitted.empty()) s += "o" + join_levels(omitted);
    return s + f.ts + "." + var_name_of(f.varno);
}

std::string simple_spec(bool omit, const std::string &ts, int varno, bool cont) {
    std::string p = std::string(cont ? "c" : "") + (omit ? "o" : "") + ts;
    return p.empty() ? var_name_of(varno) : p + "." + var_name_of(varno);
}

// The letters of an element's prefix before its last '.', with
// parenthesised arguments left out.
bool prefix_has_fv(const std::string &el) {
    const size_t dot = el.rfind('.');
    if (dot == std::string::npos || dot == 0) return false;
    int depth = 0;
    for (size_t i = 0; i < dot; ++i) {
        const char c = el[i];
        if (c == '(') ++depth;
        else if (c == ')') --depth;
        else if (depth == 0 && !std::strchr("LFDSlfds0123456789.", c)) return true;
        else if (depth == 0 && i == 0 && c >= '0' && c <= '9') return true;
    }
    return false;
}

}  // namespace

std::string fv_term_spec(const FvToc &toc, int i) {
    const FvTerm &t = toc.terms[static_cast<size_t>(i)];
    if (t.kind == FV_TERM_SIMPLE) return simple_spec(t.omit, t.ts, t.varno, false);
    if (t.kind == FV_TERM_FACTOR) return factor_spec(toc.factors[static_cast<size_t>(t.factor)]);
    if (t.kind == FV_TERM_LATENT) {
        std::string s = t.latent;
        for (size_t k = 0; k < t.level_vars.size(); ++k) s += (k ? ">" : "[") + t.level_vars[k];
        return t.level_vars.empty() ? s : s + "]";
    }
    std::string s;
    for (size_t k = 0; k < t.factors.size(); ++k) {
        // Nested members keep the operator they were written with.
        if (k) s += k - 1 < t.joins.size() ? t.joins[k - 1] : '#';
        s += factor_spec(toc.factors[static_cast<size_t>(t.factors[k])]);
    }
    for (const FvMember &m : t.conts) s += (s.empty() ? "" : "#") + simple_spec(m.omit, m.ts, m.varno, true);
    return s;
}

std::string fv_toc_terms_text(const FvToc &toc) {
    std::string s;
    for (size_t i = 0; i < toc.terms.size(); ++i) {
        s += (i ? " " : "") + fv_term_spec(toc, static_cast<int>(i));
        if (toc.terms[i].slash) s += " /";
    }
    return s;
}

std::vector<int32_t> fv_toc_variables(const FvToc &toc) {
    std::vector<int32_t> vars;
    auto add = [&](int32_t v) {
        if (std::find(vars.begin(), vars.end(), v) == vars.end()) vars.push_back(v);
    };
    for (const FvTerm &t : toc.terms) {
        if (t.kind == FV_TERM_SIMPLE) add(t.varno);
        if (t.kind == FV_TERM_FACTOR) add(toc.factors[static_cast<size_t>(t.factor)].varno);
        for (int32_t f : t.factors) add(toc.factors[static_cast<size_t>(f)].varno);
        for (const FvMember &m : t.conts) add(m.varno);
    }
    return vars;
}

bool fv_text_has_fv(const std::string &text) {
    if (text.find('#') != std::string::npos) return true;
    for (const std::string &el : split_elements(text))
        if (prefix_has_fv(el)) return true;
    return false;
}

double fv_column_value(const FvToc &toc, int j, int obs, bool keep_omitted) {
    if (j < 0 || j >= static_cast<int>(toc.columns.size()) || obs < 1 || obs > cur_N) return system_missing;
    const FvColumn &c = toc.columns[static_cast<size_t>(j)];
    const FvTerm &t = toc.terms[static_cast<size_t>(c.term)];
    const bool zero = c.omitted && !keep_omitted;
    if (t.kind == FV_TERM_SIMPLE) {
        const double x = tsop_value(t.ts.empty() ? nullptr : &t.tsop, t.varno, obs);
        return num_is_missing(x) || !zero ? x : 0;
    }
    if (t.kind == FV_TERM_FACTOR) {
        const FvFactor &f = toc.factors[static_cast<size_t>(t.factor)];
        const double x = fv_factor_value(f, obs);
        if (num_is_missing(x)) return system_missing;
        if (zero) return 0;
        return x == f.levels[static_cast<size_t>(c.pos)] ? 1 : 0;
    }
    double r = 1;
    const std::vector<int32_t> &cell = t.cells[static_cast<size_t>(c.pos)];
    // Every member is read so that a missing value anywhere gives ".".
    for (size_t k = 0; k < t.factors.size(); ++k) {
        const FvFactor &f = toc.factors[static_cast<size_t>(t.factors[k])];
        const double x = fv_factor_value(f, obs);
        if (num_is_missing(x)) return system_missing;
        if (std::trunc(x) != f.levels[static_cast<size_t>(cell[k])]) r = 0;
    }
    for (const FvMember &m : t.conts) {
        const double x = tsop_value(m.ts.empty() ? nullptr : &m.tsop, m.varno, obs);
        if (num_is_missing(x)) return system_missing;
        if (r != 0) r *= x;
        if (num_is_missing_or_nan(r)) return system_missing;
    }
    return zero ? 0 : r;
}

int fv_column_materialize(const FvToc &toc, int j, const ParseRecord *rec, int *varno) {
    const FvColumn &c = toc.columns[static_cast<size_t>(j)];
    const FvTerm &t = toc.terms[static_cast<size_t>(c.term)];
    const int v = var_add_scratch(ST_DOUBLE, 1);
    if (v < 0) return -v;
    // A factor column takes its variable's format; the others their first
    // variable's.
    int src = t.varno;
    if (t.kind == FV_TERM_FACTOR) src = toc.factors[static_cast<size_t>(t.factor)].varno;
    if (t.kind == FV_TERM_INTERACTION)
        src = t.conts.empty() ? toc.factors[static_cast<size_t>(t.factors[0])].varno : t.conts[0].varno;
    if (src > 0)
        std::snprintf(dsa_var_format(dsa_current, v), DSA_FMT_SIZE, "%s", dsa_var_format(dsa_current, src));
    const int lo = rec ? rec->in_first : 1;
    const int hi = rec ? std::min(rec->in_last, cur_N) : cur_N;
    for (int obs = lo; obs <= hi; ++obs) dsa_set_num(dsa_current, v, obs, fv_column_value(toc, j, obs, true));
    *varno = v;
    return 0;
}
