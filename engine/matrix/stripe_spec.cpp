#include "engine/matrix/stripe_spec.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "engine/data/dsa_store.h"
#include "engine/data/labels.h"
#include "engine/interp/errors.h"
#include "engine/interp/names.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/var_lookup.h"
#include "engine/syntax/op_prefix.h"
#include "engine/syntax/tsop.h"
#include "engine/system/numeric_limits.h"
#include "engine/system/settings.h"

namespace {

constexpr int VERSION_OPERATORS = 1100;   // interactions, products, statistics
constexpr int VERSION_LATENT = 1300;      // "<", ">", "[" and "]" end a name
constexpr int VERSION_SEPARATORS = 1400;  // "@" and "|" are kept as written
constexpr int VERSION_WHOLE_NAME = 1099;
constexpr int RC_SYNTAX = 198;
constexpr long long LEVEL_DIGITS_CAP = 100000000;  // larger levels stop growing

constexpr const char *CODING_TEXTS[] = {"",  "a",  "ar", "g",  "gw", "h",  "hw", "j",
                                        "jw", "p", "pw", "q",  "qw", "r",  "u"};
constexpr int CODING_COUNT = sizeof CODING_TEXTS / sizeof CODING_TEXTS[0];

struct Statistic {
    const char *keyword;
    int code;
};
constexpr Statistic STATISTICS[] = {
    {"mean(", 1}, {"var(", 2}, {"cov(", 3}, {"corr(", 4}, {"sd(", 5},
};

bool is_digit(char c) { return c >= '0' && c <= '9'; }
char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// Messages are printed only when the caller is not quiet; the code is the
// same either way.
struct Ctx {
    int version;
    bool quiet;
    int invalid_name(const std::string &s) const { return quiet ? RC_SYNTAX : name_error(1, s.c_str()); }
    int invalid_varname(const std::string &s) const {
        return quiet ? RC_SYNTAX : name_error(2, s.c_str());
    }
    int lines(std::initializer_list<const char *> parts, int rc) const {
        if (quiet) return rc;
        out_class = OUT_ERROR;
        for (const char *p : parts) out_text(p);
        out_newline();
        return rc;
    }
    int syntax() const { return quiet ? RC_SYNTAX : error(RC_SYNTAX); }
};

// The operator part of one member: what stands before the last "." of a
// name. The varlist prefix reader does not take "bn" after a level or "vs"
// without a coding operator, both of which stripe elements carry, hence
// this reader of its own.
struct OpRecord {
    std::string ts;        // time-series letters as written
    bool has_level = false;
    int32_t level = 0;
    int32_t subid = -1;
    int32_t coding = 0;
    uint8_t base = 0;      // 1 b, 2 bn
    bool b = false, c = false, e = false, i = false, o = false;
    bool has_label = false;
    std::string label;     // a level given as a value-label text
    bool any() const { return !ts.empty() || has_level || coding || base || b || c || e || i || o; }
    bool factor() const { return i || has_level || has_label; }
};

bool read_number(const std::string &s, size_t *p, int32_t *out) {
    if (*p >= s.size() || !is_digit(s[*p])) return false;
    long long n = 0;
    while (*p < s.size() && is_digit(s[*p])) {
        if (n < LEVEL_DIGITS_CAP) n = n * 10 + (s[*p] - '0');
        ++*p;
    }
    *out = static_cast<int32_t>(n);
    return true;
}

int coding_code(const std::string &s, size_t *p) {
    const char c = lower(s[*p]);
    const char d = *p + 1 < s.size() ? lower(s[*p + 1]) : '\0';
    // Two-letter codes come after their one-letter stem in the table, so the
    // backward scan tries them first.
    for (int k = CODING_COUNT - 1; k >= 1; --k) {
        const char *t = CODING_TEXTS[k];
        if (t[0] != c) continue;
        if (t[1] != '\0' && t[1] != d) continue;
        *p += std::strlen(t);
        return k;
    }
    return 0;
}

// "(2)", "(\"text\")" or "(`\"text\"')" after the i at prefix[*p].
bool read_paren_level(const std::string &prefix, size_t *p, OpRecord *op) {
    size_t q = *p + 2;
    std::string inner;
    bool quoted = false;
    if (prefix.compare(q, 2, "`\"") == 0) {
        const size_t close = prefix.find("\"'", q + 2);
        if (close == std::string::npos) return false;
        inner = prefix.substr(q + 2, close - q - 2);
        q = close + 2;
        quoted = true;
    } else if (q < prefix.size() && prefix[q] == '"') {
        const size_t close = prefix.find('"', q + 1);
        if (close == std::string::npos) return false;
        inner = prefix.substr(q + 1, close - q - 1);
        q = close + 1;
        quoted = true;
    } else {
        const size_t close = prefix.find(')', q);
        if (close == std::string::npos) return false;
        inner = prefix.substr(q, close - q);
        q = close;
    }
    while (q < prefix.size() && prefix[q] == ' ') ++q;
    if (q >= prefix.size() || prefix[q] != ')') return false;
    *p = q + 1;
    if (quoted) {
        op->has_label = true;
        op->label = inner;
        return true;
    }
    while (!inner.empty() && inner.back() == ' ') inner.pop_back();
    size_t k = 0;
    if (!read_number(inner, &k, &op->level) || k != inner.size()) return false;
    op->has_level = true;
    return true;
}

// Combinations no element can carry.
bool prefix_conflicts(const OpRecord &op) {
    if (op.base == 1 && (op.o || op.coding != 0)) return true;
    if (op.e && (op.b || op.factor() || op.o)) return true;
    if (op.c && op.factor()) return true;
    if (op.factor() && op.ts.find_first_of("DdSs") != std::string::npos) return true;
    if (op.subid < 0) return false;
    // The reference level of a contrast lies on the side its coding needs.
    switch (op.coding) {
    case 1: case 5: case 6: return !(op.level < op.subid);      // a, h, hw
    case 2: case 7: case 8: return !(op.subid < op.level);      // ar, j, jw
    case 13: return op.level == op.subid;                        // r
    default: return true;
    }
}

// 0 when every letter of prefix is known; 1 otherwise.
int read_prefix(const std::string &prefix, OpRecord *op) {
    size_t p = 0;
    while (p < prefix.size()) {
        const char c = lower(prefix[p]);
        if (c == '.') {
            ++p;
        } else if (is_digit(c)) {
            int32_t n = 0;
            read_number(prefix, &p, &n);
            if (op->has_level) return 1;
            op->has_level = true;
            op->level = n;
        } else if (c == 'v' && p + 1 < prefix.size() && lower(prefix[p + 1]) == 's') {
            p += 2;
            if (!op->has_level || !read_number(prefix, &p, &op->subid)) return 1;
        } else if (c == 'b') {
            ++p;
            if (p < prefix.size() && lower(prefix[p]) == 'n') {
                ++p;
                op->base = 2;
            } else {
                op->base = 1;
            }
            if (op->b) return 1;
            op->b = true;
        } else if (c == 'l' || c == 'f' || c == 'd' || c == 's') {
            const size_t from = p++;
            while (p < prefix.size() && is_digit(prefix[p])) ++p;
            op->ts.append(prefix, from, p - from);
        } else if (c == 'i' && p + 1 < prefix.size() && prefix[p + 1] == '(') {
            if (op->i || op->has_level || op->has_label) return 1;
            op->i = true;
            if (!read_paren_level(prefix, &p, op)) return 1;
        } else if (c == 'o' || c == 'c' || c == 'e' || c == 'i') {
            bool &flag = c == 'o' ? op->o : c == 'c' ? op->c : c == 'e' ? op->e : op->i;
            if (flag) return 1;
            flag = true;
            ++p;
        } else if (int k = coding_code(prefix, &p)) {
            if (op->coding != 0 && op->coding != k) return 1;
            op->coding = k;
        } else {
            return 1;
        }
    }
    return prefix_conflicts(*op) ? 1 : 0;
}

// Canonical time-series text without its dot ("LL" -> "L2").
int canonical_ts(const std::string &letters, std::string *out) {
    out->clear();
    if (letters.empty()) return 0;
    char buf[FV_TS_LETTERS_SIZE];
    std::snprintf(buf, sizeof buf, "%s.", letters.c_str());
    if (letters.size() + 1 >= sizeof buf) return RC_SYNTAX;
    if (int rc = tsop_normalize(buf, true)) return rc == 1 ? RC_SYNTAX : rc;
    *out = buf;
    while (!out->empty() && out->back() == '.') out->pop_back();
    if (out->size() >= static_cast<size_t>(SPEC_OP_TEXT_SIZE)) return RC_SYNTAX;
    return 0;
}

bool has_blank(const std::string &s) { return s.find_first_of(" \t") != std::string::npos; }

size_t char_count(const std::string &s) {
    size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// The characters that end a name inside a term.
const char *term_delims(int version) {
    if (version < VERSION_OPERATORS) return ".";
    if (version < VERSION_LATENT) return ".@#|*";
    return ".<>@#|*[]";
}

class Parser {
public:
    Parser(const Ctx &ctx, MatStripeSpec *spec) : ctx_(ctx), spec_(spec) {}

    // The term of an element: text is everything after the equation.
    int term(const std::string &text) {
        const int kind = ctx_.version < VERSION_OPERATORS ? 0 : scan_operator(text);
        if (kind == 0) return single_outside(text, ctx_.version);
        const bool has_dot = text.find('.') != std::string::npos;
        const MatStripeSpec saved = *spec_;
        if (has_dot) return kind == 1 ? interaction(text, ctx_) : product(text, ctx_);
        Ctx silent = ctx_;
        silent.quiet = true;
        int rc = kind == 1 ? interaction(text, silent) : product(text, silent);
        if (rc == 0) return 0;
        *spec_ = saved;
        if (rc == RC_SYNTAX) return single_outside(text, VERSION_WHOLE_NAME);
        if (!ctx_.quiet) rc = kind == 1 ? interaction(text, ctx_) : product(text, ctx_);
        return rc;
    }

private:
    const Ctx &ctx_;
    MatStripeSpec *spec_;

    // 1 interaction, 2 product, 0 neither; parenthesised and bracketed
    // groups are passed over.
    static int scan_operator(const std::string &s) {
        for (size_t p = 0; p < s.size(); ++p) {
            const char c = s[p];
            if (c == ' ' || c == '"') return 0;
            if (c == '(' || c == '[') {
                const size_t q = s.find(c == '(' ? ')' : ']', p);
                if (q == std::string::npos) return 0;
                p = q;
            } else if (c == '#' || c == '@' || c == '|') {
                return 1;
            } else if (c == '*') {
                return 2;
            }
        }
        return 0;
    }

    // The whole text as one plain name.
    int whole_name(const std::string &text) {
        if (text.size() > static_cast<size_t>(SPEC_WHOLE_NAME_MAX)) return ctx_.invalid_name(text);
        clear_term();
        spec_->kind = SPEC_PLAIN;
        spec_->continuous.assign(1, SpecContinuous{});
        spec_->continuous[0].name = text;
        return 0;
    }

    struct Member {
        OpRecord op;
        std::string ts;     // canonical
        std::string name;
        std::vector<std::string> path;
        bool latent = false;
        size_t end = 0;     // where the member's text ends
    };

    // Reads one member at text[from..): its prefix, name and latent path.
    // 0, a code, or -1 for "take the fallback".
    int member(const std::string &text, size_t from, int version, bool inside, Member *m) {
        const char *delims = term_delims(version);
        // The name is what follows the last "." before the first delimiter
        // other than ".".
        size_t stop = from;
        while (stop < text.size() && (text[stop] == '.' || std::strchr(delims, text[stop]) == nullptr))
            ++stop;
        const std::string chunk = text.substr(from, stop - from);
        const size_t dot = chunk.rfind('.');
        std::string prefix;
        if (dot != std::string::npos) {
            prefix = chunk.substr(0, dot);
            m->name = chunk.substr(dot + 1);
        } else {
            m->name = chunk;
        }
        m->end = stop;
        if (dot != std::string::npos && (prefix.empty() || read_prefix(prefix, &m->op) != 0)) {
            // An unrecognised prefix before a valid name is refused; before
            // anything else the whole text may still be one name.
            if (!inside && name_check(m->name.c_str(), false) != 0) return -1;
            const std::string word = prefix.substr(prefix.rfind('.') == std::string::npos ? 0 : prefix.rfind('.') + 1);
            return ctx_.quiet ? RC_SYNTAX : err_operator_invalid(word.c_str());
        }
        if (!prefix.empty() && prefix.back() == '.') return -1;
        if (int rc = canonical_ts(m->op.ts, &m->ts)) return inside ? rc : -1;
        while (!m->name.empty() && m->name.back() == ' ' && !inside) m->name.pop_back();
        if ((m->op.any() && has_blank(m->name)) || char_count(m->name) > SPEC_NAME_CHARS_MAX)
            return ctx_.invalid_name(m->name);
        if (stop < text.size() && text[stop] == '[' && name_check(m->name.c_str(), false) == 0) {
            m->latent = true;
            if (int rc = lv_path(text, &m->end, &m->path)) return rc;
        }
        if (!inside && m->end < text.size()) return -1;
        if (m->op.factor() && !m->latent && name_check(m->name.c_str(), false) != 0)
            return inside ? ctx_.invalid_varname(m->name) : -1;
        if (m->op.has_label) return label_level(m);
        return 0;
    }

    // The level that a value-label text stands for.
    int label_level(Member *m) {
        const int v = var_lookup(m->name.c_str(), ctx_.quiet ? VL_EXISTING_QUIET : VL_EXISTING, 0);
        if (v < 0) return -v;
        const std::string lname = dsa_var_vlabel(dsa_current, v);
        if (lname.empty())
            return ctx_.lines({"variable ", m->name.c_str(), " does not have a value label"}, 111);
        const ValueLabel *vl = vlab_find(lname.c_str());
        if (vl == nullptr) return ctx_.quiet ? 111 : err_not_found(m->op.label.c_str());
        const char *texts = vlab_text_area(vl);
        for (int32_t k = 0; k < vl->n; ++k)
            if (m->op.label == texts + vlab_off(vl)[k]) {
                m->op.level = vlab_val(vl)[k];
                m->op.has_level = true;
                return 0;
            }
        const std::string quoted = "\"" + m->op.label + "\"";
        return ctx_.lines({quoted.c_str(), " not found in value label ", lname.c_str()}, 111);
    }

    // "[a>b>c]" or "[c<b<a]" at text[*pos]; stored in ">" order.
    int lv_path(const std::string &text, size_t *pos, std::vector<std::string> *path) {
        size_t p = *pos + 1;
        char sep = 0;
        for (;;) {
            size_t q = p;
            while (q < text.size() && std::strchr("<>[]", text[q]) == nullptr) ++q;
            const std::string nm = text.substr(p, q - p);
            if (nm.empty() || q >= text.size())
                return ctx_.lines({"invalid latent variable specification;", "\n", "unmatched open bracket"}, RC_SYNTAX);
            if (name_check(nm.c_str(), false) != 0) return ctx_.invalid_name(nm);
            if (path->size() >= static_cast<size_t>(SPEC_PATH_MAX))
                return ctx_.lines({"invalid latent variable specification;", "\n", "too many level variables specified"}, 103);
            path->push_back(nm);
            const char c = text[q];
            if (c == ']') {
                *pos = q + 1;
                break;
            }
            if (c == '[') {
                const std::string ch(1, c);
                return ctx_.lines({"invalid latent variable specification;", "\n", "'", ch.c_str(), "' found '<', '>', or ']' expected"}, RC_SYNTAX);
            }
            if (sep != 0 && sep != c)
                return ctx_.lines({"invalid latent variable specification;", "\n",
                                   "both '<' and '>' detected within the same specification"},
                                  RC_SYNTAX);
            sep = c;
            p = q + 1;
        }
        if (sep == '<') std::reverse(path->begin(), path->end());
        return 0;
    }

    int single_outside(const std::string &text, int version) {
        Member m;
        int rc = member(text, 0, version, false, &m);
        if (rc < 0) return whole_name(text);
        if (rc) return rc;
        clear_term();
        MatStripeSpec &s = *spec_;
        s.omitted = m.op.o;
        if (m.latent) {
            if (m.op.factor()) return lv_error("factor variable operators are not allowed");
            if (!m.ts.empty()) return lv_error("time-series operators are not allowed");
            s.kind = SPEC_LATENT;
            SpecLatent l;
            l.op = m.ts, l.name = m.name, l.path = m.path, l.o = m.op.o, l.e = m.op.e;
            s.latent.push_back(l);
            return 0;
        }
        if (m.op.factor()) {
            if (m.name.empty()) return ctx_.invalid_varname(m.name);
            s.kind = SPEC_FACTOR;
            s.factors.push_back(factor_of(m));
            return 0;
        }
        s.kind = m.op.e ? SPEC_ERROR_VAR : SPEC_PLAIN;
        SpecContinuous c;
        c.op = m.ts, c.name = m.name, c.o = m.op.o, c.e = m.op.e;
        s.continuous.push_back(c);
        return 0;
    }

    int lv_error(const char *what) { return ctx_.lines({"invalid latent variable specification;", "\n", what}, RC_SYNTAX); }

    static SpecFactor factor_of(const Member &m) {
        SpecFactor f;
        f.op = m.ts, f.name = m.name, f.level = m.op.level, f.base = m.op.base;
        f.coding = m.op.coding, f.subid = m.op.subid, f.o = m.op.o;
        return f;
    }

    int separator_refused(char sep, const char *what, const Ctx &ctx) {
        const char *head = sep == '@' ? "'@' may not be used with " : "'|' may not be used with ";
        return ctx.lines({"invalid interaction specification;", "\n", head, what, " variables"}, RC_SYNTAX);
    }

    // One member inside an interaction or product, joined by sep.
    int add_member(const std::string &text, size_t *pos, char sep, const Ctx &ctx) {
        Member m;
        Parser inner(ctx, spec_);
        int rc = inner.member(text, *pos, SPEC_VERSION_CURRENT, true, &m);
        if (rc < 0) rc = ctx.invalid_name(text.substr(*pos));
        if (rc) return rc;
        *pos = m.end;
        MatStripeSpec &s = *spec_;
        const bool first = s.factors.empty() && s.continuous.empty() && s.latent.empty();
        const bool keep_sep = sep == '@' || sep == '|';
        if (m.latent) {
            if (m.op.factor()) return lv_error("factor variable operators are not allowed");
            if (!m.ts.empty()) return lv_error("time-series operators are not allowed");
            if (s.latent.size() >= static_cast<size_t>(SPEC_MEMBERS_MAX)) return ctx.invalid_varname(m.name);
            if (keep_sep) return separator_refused(sep, "latent", ctx);
            if (first) s.continuous_first = 1;
            SpecLatent l;
            l.op = m.ts, l.name = m.name, l.path = m.path, l.o = m.op.o, l.e = m.op.e;
            s.latent.push_back(l);
            return 0;
        }
        // Every member of an interaction names a variable.
        if (m.name.empty() || has_blank(m.name) || name_check(m.name.c_str(), false) != 0)
            return ctx.invalid_varname(m.name);
        if (m.op.factor()) {
            if (s.factors.size() >= static_cast<size_t>(SPEC_MEMBERS_MAX)) return ctx.invalid_varname(m.name);
            SpecFactor f = factor_of(m);
            if (!first) {
                f.sep = keep_sep ? sep : 0;
                if (keep_sep && userversion_above_separators()) s.has_separators = 1;
            }
            s.factors.push_back(f);
            return 0;
        }
        if (s.continuous.size() >= static_cast<size_t>(SPEC_MEMBERS_MAX)) return ctx.invalid_varname(m.name);
        if (keep_sep) return separator_refused(sep, "continuous", ctx);
        if (first) s.continuous_first = 1;
        SpecContinuous c;
        c.op = m.ts, c.name = m.name, c.o = m.op.o, c.e = m.op.e;
        s.continuous.push_back(c);
        return 0;
    }

    static bool userversion_above_separators() { return userversion > VERSION_SEPARATORS; }

    void start_members(int kind) {
        clear_term();
        spec_->kind = kind;
    }

    // The term fields of the element; the equation stays.
    void clear_term() {
        MatStripeSpec &s = *spec_;
        s.kind = SPEC_PLAIN;
        s.factors.clear();
        s.continuous.clear();
        s.latent.clear();
        s.continuous_first = 0;
        s.has_separators = 0;
        s.omitted = 0;
    }

    void finish_omitted() {
        MatStripeSpec &s = *spec_;
        bool all = true;
        for (const SpecFactor &f : s.factors) all = all && (f.o || f.base == 1);
        for (const SpecContinuous &c : s.continuous) all = all && c.o;
        for (const SpecLatent &l : s.latent) all = all && l.o;
        s.omitted = all ? 1 : 0;
    }

    int interaction(const std::string &text, const Ctx &ctx) {
        start_members(SPEC_INTERACTION);
        size_t pos = 0;
        if (int rc = add_member(text, &pos, 0, ctx)) return rc;
        if (!spec_->continuous.empty() && pos < text.size() && (text[pos] == '@' || text[pos] == '|'))
            return separator_refused(text[pos], "continuous", ctx);
        if (pos >= text.size() || std::strchr("#@|", text[pos]) == nullptr) {
            if (pos < text.size() && text[pos] == '*') return star_refused(ctx);
            return ctx.invalid_varname(text.substr(0, pos));
        }
        while (pos < text.size()) {
            const char sep = text[pos];
            if (sep == '*') return star_refused(ctx);
            if (std::strchr("#@|", sep) == nullptr) return ctx.invalid_varname(text.substr(pos));
            ++pos;
            if (int rc = add_member(text, &pos, sep == '#' ? 0 : sep, ctx)) return rc;
        }
        finish_omitted();
        const std::vector<SpecFactor> &f = spec_->factors;
        for (size_t a = 0; a < f.size(); ++a)
            for (size_t b = a + 1; b < f.size(); ++b)
                if (f[a].name == f[b].name && f[a].op == f[b].op)
                    return ctx.lines({"interaction with duplicate factor variables not allowed"}, RC_SYNTAX);
        return 0;
    }

    int star_refused(const Ctx &ctx) {
        return ctx.lines({"invalid interaction specification;", "\n", "'*' may not be used in an interaction"}, RC_SYNTAX);
    }

    int product(const std::string &text, const Ctx &ctx) {
        start_members(SPEC_PRODUCT);
        if (text.find_first_of("#|") != std::string::npos) return star_refused(ctx);
        size_t pos = 0;
        if (int rc = add_member(text, &pos, 0, ctx)) return rc;
        if (pos >= text.size() || text[pos] != '*') return ctx.invalid_varname(text.substr(0, pos));
        while (pos < text.size()) {
            if (text[pos] != '*' && text[pos] != '@') return ctx.invalid_varname(text.substr(pos));
            ++pos;
            if (int rc = add_member(text, &pos, 0, ctx)) return rc;
        }
        finish_omitted();
        return 0;
    }
};

// The content of a leading quoted string and where it ends; false when the
// text does not start with one.
bool leading_quote(const std::string &s, std::string *content, size_t *after) {
    if (s.compare(0, 2, "`\"") == 0) {
        const size_t q = s.find("\"'", 2);
        if (q == std::string::npos) return false;
        *content = s.substr(2, q - 2);
        *after = q + 2;
        return true;
    }
    if (!s.empty() && s[0] == '"') {
        const size_t q = s.find('"', 1);
        if (q == std::string::npos) return false;
        *content = s.substr(1, q - 1);
        *after = q + 1;
        return true;
    }
    return false;
}

std::string render_term(const MatStripeSpec &spec) {
    std::string out;
    matstripe_spec_text(spec, SPEC_PART_TERM, SPEC_STYLE_PLAIN, &out, SPEC_EQ_SOURCE_SIZE);
    return out;
}

// The equation name that text stands for (from version 1100 on).
int parse_equation(const std::string &raw, const Ctx &ctx, std::string *eq_out) {
    if (raw.size() >= static_cast<size_t>(SPEC_EQ_SOURCE_SIZE)) return ctx.invalid_name(raw);
    std::string name = raw;
    Ctx silent = ctx;
    silent.quiet = true;
    bool done = false;
    const size_t paren = raw.find('(');
    if (paren != std::string::npos && !raw.empty() && raw.back() == ')') {
        const size_t us = raw.rfind('_', paren);
        const size_t kw = us == std::string::npos ? 0 : us + 1;
        for (const Statistic &st : STATISTICS) {
            const size_t len = std::strlen(st.keyword);
            if (raw.compare(kw, len, st.keyword) != 0) continue;
            std::string inner = raw.substr(kw + len, raw.size() - kw - len - 1);
            for (char &c : inner)
                if (c == ',') c = '*';
            MatStripeSpec s;
            matstripe_spec_init(&s);
            Parser p(silent, &s);
            if (p.term(inner) != 0) break;
            int code = 0;
            if (st.code == 1) code = s.kind == SPEC_PLAIN || s.kind == SPEC_ERROR_VAR ? 1 : 0;
            else if (st.code == 5) code = matstripe_spec_sd_ok(s);
            else code = matstripe_statistic_kind(s, st.code == 4);
            if (code == 0) break;
            // A product of one member twice is that member's variance.
            if (code == 2 && s.kind == SPEC_PRODUCT) {
                if (!s.continuous.empty()) s.continuous.resize(1);
                if (!s.latent.empty()) s.latent.resize(1);
                s.kind = s.latent.empty() ? SPEC_PLAIN : SPEC_LATENT;
            }
            std::string term = render_term(s);
            for (char &c : term)
                if (c == '*') c = ',';
            name = raw.substr(0, kw) + STATISTICS[code - 1].keyword + term + ")";
            done = true;
            break;
        }
    }
    if (!done) {
        MatStripeSpec s;
        matstripe_spec_init(&s);
        Parser p(silent, &s);
        if (p.term(raw) == 0) name = render_term(s);
    }
    if (name.size() >= static_cast<size_t>(SPEC_EQ_NAME_SIZE)) return ctx.invalid_name(name);
    *eq_out = name == "_" ? std::string() : name;
    return 0;
}

int old_equation(const std::string &raw, const Ctx &ctx, std::string *eq_out) {
    if (raw.size() >= static_cast<size_t>(SPEC_EQ_NAME_SIZE)) return ctx.invalid_name(raw);
    *eq_out = raw == "_" ? std::string() : raw;
    return 0;
}

int equation(const std::string &raw, const Ctx &ctx, std::string *eq_out) {
    return ctx.version >= VERSION_OPERATORS ? parse_equation(raw, ctx, eq_out) : old_equation(raw, ctx, eq_out);
}

// Appends with the size bound: false once the text would not fit.
struct Writer {
    std::string *out;
    size_t size;
    bool ok = true;
    void add(const std::string &s) {
        if (!ok) return;
        if (out->size() + s.size() + 1 > size) {
            out->append(s, 0, size > out->size() + 1 ? size - out->size() - 1 : 0);
            ok = false;
            return;
        }
        out->append(s);
    }
};

std::string factor_text(const SpecFactor &f, bool omitted) {
    std::string t = fv_coding_text(f.coding);
    t += std::to_string(f.level);
    if (f.subid >= 0) t += "vs" + std::to_string(f.subid);
    if (f.base == 1) t += "b";
    else if (f.base == 2) t += "bn";
    if (f.base != 1 && omitted) t += "o";
    return t + f.op + "." + f.name;
}

std::string continuous_text(const SpecContinuous &c, bool product, bool omitted) {
    if (c.e) return c.op + "e." + c.name;
    std::string head = product ? "" : "c";
    if (omitted) head += "o";
    head += c.op;
    return head.empty() ? c.name : head + "." + c.name;
}

std::string latent_text(const SpecLatent &l, bool omitted) {
    std::string t = omitted ? "o" : "";
    t += l.op;
    if (l.e) t += "e";
    if (!t.empty()) t += ".";
    t += l.name;
    if (!l.path.empty()) {
        t += "[";
        for (size_t k = 0; k < l.path.size(); ++k) t += (k ? ">" : "") + l.path[k];
        t += "]";
    }
    return t;
}

std::string term_text(const MatStripeSpec &s) {
    switch (s.kind) {
    case SPEC_PLAIN: {
        const SpecContinuous c = s.continuous.empty() ? SpecContinuous{} : s.continuous[0];
        std::string head = s.omitted ? "o" : "";
        head += c.op;
        return head.empty() ? c.name : head + "." + c.name;
    }
    case SPEC_ERROR_VAR: {
        const SpecContinuous c = s.continuous.empty() ? SpecContinuous{} : s.continuous[0];
        return c.op + "e." + c.name;
    }
    case SPEC_FACTOR:
        return s.factors.empty() ? std::string() : factor_text(s.factors[0], s.omitted);
    case SPEC_LATENT:
        return s.latent.empty() ? std::string() : latent_text(s.latent[0], s.omitted);
    case SPEC_INTERACTION:
    case SPEC_PRODUCT: {
        const bool product = s.kind == SPEC_PRODUCT;
        std::vector<std::pair<std::string, char>> parts;   // text, separator before it
        auto add_factors = [&] {
            for (const SpecFactor &f : s.factors) parts.emplace_back(factor_text(f, s.omitted), f.sep);
        };
        auto add_continuous = [&] {
            for (const SpecContinuous &c : s.continuous)
                parts.emplace_back(continuous_text(c, product, s.omitted), c.sep);
        };
        if (product && s.continuous_first) {
            add_continuous();
            add_factors();
        } else {
            add_factors();
            add_continuous();
        }
        for (const SpecLatent &l : s.latent) parts.emplace_back(latent_text(l, l.o), l.sep);
        std::string t;
        for (size_t k = 0; k < parts.size(); ++k) {
            if (k > 0) t += parts[k].second != 0 ? parts[k].second : product ? '*' : '#';
            t += parts[k].first;
        }
        return t;
    }
    default:
        return std::string();
    }
}

}  // namespace

const char *fv_coding_text(int code) { return code >= 0 && code < CODING_COUNT ? CODING_TEXTS[code] : ""; }

void matstripe_spec_init(MatStripeSpec *spec) {
    *spec = MatStripeSpec{};
    spec->eq_value = system_missing;
}

int matstripe_parse_spec(const char *text, MatStripeSpec *spec, int version, bool quiet, int mode,
                         bool init) {
    if (init) matstripe_spec_init(spec);
    const Ctx ctx{version, quiet};
    std::string t = text != nullptr ? text : "";
    while (!t.empty() && (t[0] == ' ' || t[0] == '\t')) t.erase(0, 1);
    const std::string whole = t;
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.pop_back();

    std::string quoted;
    size_t after = 0;
    const bool has_quote = leading_quote(t, &quoted, &after);
    if (has_quote) {
        const bool colon_after = after < t.size() && t[after] == ':';
        const bool colon_inside = mode == SPEC_MODE_ELEMENT && after == t.size() && !quoted.empty() && quoted.back() == ':';
        if (!colon_after && !colon_inside) {
            if (after != t.size()) return ctx.lines({"invalid matrix stripe;", "\n", whole.c_str()}, RC_SYNTAX);
            t = quoted;
            while (!t.empty() && (t[0] == ' ' || t[0] == '\t')) t.erase(0, 1);
            while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.pop_back();
        }
    }

    if (mode == SPEC_MODE_EQUATION) return equation(t, ctx, &spec->eq_name);
    Parser parser(ctx, spec);
    if (mode == SPEC_MODE_TERM) return parser.term(t);

    std::string eq_raw, rest;
    bool has_eq = false;
    if (has_quote && after < t.size() && t[after] == ':') {
        eq_raw = quoted, rest = t.substr(after + 1), has_eq = true;
    } else if (has_quote && after == t.size() && !quoted.empty() && quoted.back() == ':') {
        eq_raw = quoted.substr(0, quoted.size() - 1), has_eq = true;
    } else if (!t.empty() && t[0] == '/') {
        // Nothing may follow the equation of a constant.
        if (t.find(':') != std::string::npos) return ctx.syntax();
        if (int rc = equation(t.substr(1), ctx, &spec->eq_name)) return rc;
        spec->kind = SPEC_PLAIN;
        spec->continuous.assign(1, SpecContinuous{});
        spec->continuous[0].name = "_cons";
        return 0;
    } else {
        const size_t colon = t.find(':');
        if (colon == 0) {
            rest = t.substr(1);
        } else if (colon != std::string::npos) {
            eq_raw = t.substr(0, colon), rest = t.substr(colon + 1), has_eq = true;
        } else {
            rest = t;
        }
    }
    if (has_eq) {
        if (int rc = equation(eq_raw, ctx, &spec->eq_name)) return rc;
        if (rest.find(':') != std::string::npos)
            return ctx.lines({"invalid matrix stripe;", "\n", whole.c_str()}, RC_SYNTAX);
    }
    // "eq:" alone changes only the equation of what the element holds.
    if (rest.empty()) return 0;
    return parser.term(rest);
}

int matstripe_spec_text(const MatStripeSpec &spec, int part, int style, std::string *out, int size) {
    out->clear();
    Writer w{out, static_cast<size_t>(size > 0 ? size : 0)};
    const bool term_follows = part == SPEC_PART_EQ_TERM || part == SPEC_PART_FULL;
    std::string e = part == SPEC_PART_EQ_TEXT ? spec.eq_text : spec.eq_name;
    const bool write_eq = part == SPEC_PART_EQ || part == SPEC_PART_EQ_TEXT || part == SPEC_PART_FULL ||
                          (part == SPEC_PART_EQ_TERM && !spec.eq_name.empty());
    bool compound = false;
    if (write_eq) {
        if (e.empty()) e = "_";
        if (style == SPEC_STYLE_BRACKETS) {
            w.add("[" + e + "]");
        } else if (style == SPEC_STYLE_QUOTES) {
            if (term_follows) {
                w.add("`\"\"" + e + "\":");
                compound = true;
            } else {
                w.add("\"" + e + "\"");
            }
        } else {
            w.add(term_follows ? e + ":" : e);
        }
        if (!term_follows) return w.ok ? 0 : 1000;
    } else if (style == SPEC_STYLE_QUOTES) {
        w.add("\"");
    }
    w.add(term_text(spec));
    if (style == SPEC_STYLE_QUOTES) w.add(compound ? "\"'" : "\"");
    return w.ok ? 0 : 1000;
}

int matstripe_canonical_term(std::string *text, int size, bool quiet) {
    if (has_blank(*text)) return RC_SYNTAX;
    MatStripeSpec s;
    if (int rc = matstripe_parse_spec(text->c_str(), &s, SPEC_VERSION_CURRENT, quiet, SPEC_MODE_TERM, true))
        return rc;
    return matstripe_spec_text(s, SPEC_PART_TERM, SPEC_STYLE_PLAIN, text, size);
}

int matstripe_canonical_varname(std::string *text, int size, bool quiet) {
    const std::string given = *text;
    MatStripeSpec s;
    if (has_blank(*text)) return RC_SYNTAX;
    if (int rc = matstripe_parse_spec(text->c_str(), &s, SPEC_VERSION_CURRENT, quiet, SPEC_MODE_TERM, true))
        return rc;
    switch (s.kind) {
    case SPEC_PLAIN:
    case SPEC_ERROR_VAR:
        return matstripe_spec_text(s, SPEC_PART_TERM, SPEC_STYLE_PLAIN, text, size);
    case SPEC_FACTOR:
        return quiet ? 101 : error(6102);
    case SPEC_LATENT:
        return quiet ? 101 : err_not_allowed(given.c_str());
    default:
        return quiet ? 101 : error(6103);
    }
}

int matstripe_statistic_kind(const MatStripeSpec &s, bool corr) {
    switch (s.kind) {
    case SPEC_PLAIN:
        return !s.continuous.empty() && !has_blank(s.continuous[0].name) ? 2 : 0;
    case SPEC_ERROR_VAR:
    case SPEC_FACTOR:
    case SPEC_LATENT:
        return 2;
    case SPEC_PRODUCT: {
        const size_t nc = s.continuous.size(), nl = s.latent.size();
        if (!s.factors.empty() || nc + nl != 2 || (nc == 1 && nl == 1)) return 0;
        const bool same = nc == 2 ? s.continuous[0].name == s.continuous[1].name && s.continuous[0].op == s.continuous[1].op &&
                                        s.continuous[0].e == s.continuous[1].e
                                  : s.latent[0].name == s.latent[1].name && s.latent[0].op == s.latent[1].op &&
                                        s.latent[0].path == s.latent[1].path;
        if (same) return 2;
        return corr ? 4 : 3;
    }
    default:
        return 0;
    }
}

int matstripe_spec_sd_ok(const MatStripeSpec &s) {
    return s.kind == SPEC_PLAIN || s.kind == SPEC_ERROR_VAR || s.kind == SPEC_LATENT ? 5 : 0;
}
