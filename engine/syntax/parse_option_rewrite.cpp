#include "engine/syntax/parse_option_rewrite.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/interp/dispatch.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/macro_store.h"
#include "engine/interp/number_text.h"
#include "engine/interp/options.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/tokenizer.h"
#include "engine/syntax/option_spec.h"
#include "engine/syntax/parse_comma.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/settings.h"

namespace {

constexpr int KEY_SIZE = 160;
constexpr int COMBINE_NAMES = 20;
constexpr int ARG_NUMBER_MAX = 20;
constexpr int EXPANDARG_ABSENT = 21;

bool is_word(const char *a, const char *b) { return std::strcmp(a, b) == 0; }

// A paragraph in the error class: the head, ":" and a line end, then msg.
void error_paragraph(const std::string &head, const char *msg) {
    out_class = OUT_ERROR;
    out_apply_class();
    std::string text;
    for (char c : head) {
        if (c == '{') text += "{c -(}";
        else if (c == '}') text += "{c )-}";
        else text += c;
    }
    out_tagl(("{p 0 4 2}" + text + ":\n" + msg + "{p_end}\n").c_str());
}

bool blank_text(const char *s) {
    if (s == nullptr) return true;
    for (; *s; ++s)
        if (*s != ' ' && *s != '\t') return false;
    return true;
}

// Results must fit a line like any macro value.
bool fits_line(const std::string &s) { return static_cast<long>(s.size()) < line_max; }

int too_long() {
    err_line("command too long");
    return 198;
}

// An option name given to option(): capitals lead and give the minimum
// abbreviation; without them the name must be typed in full.
bool option_name(const char *given, std::string *name, int *min) {
    const size_t len = std::strlen(given);
    if (len == 0 || len > OPTION_NAME_MAX) return false;
    bool caps = false;
    for (size_t i = 0; i < len; ++i) caps = caps || std::isupper(static_cast<unsigned char>(given[i]));
    name->assign(given, len);
    if (!caps) {
        *min = static_cast<int>(len);
        return true;
    }
    if (!std::isupper(static_cast<unsigned char>(given[0]))) return false;
    *min = 0;
    while (*min < static_cast<int>(len) && std::isupper(static_cast<unsigned char>(given[*min]))) ++*min;
    for (char &c : *name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return true;
}

struct Occurrence {
    size_t start;    // the name
    size_t paren;    // its "("
    size_t after;    // past the matching ")"
};

// The next option at or after from that is a token directly followed by
// "(": 1 found, 0 none, or -198 after the unbalanced message. With name,
// only options abbreviating it count (other groups are stepped over).
int next_option(const std::string &s, size_t from, const char *name, int min, Occurrence *occ) {
    std::string copy = s;
    char *base = copy.data();
    Tokenizer tok;
    tok_init(&tok, base + from);
    for (;;) {
        const std::string token = tok_get(&tok, tok_delims);
        if (token.empty()) return 0;
        if (*tok.c_ptr != '(') continue;
        const size_t start = static_cast<size_t>(tok.lc_ptr - base);
        const size_t paren = static_cast<size_t>(tok.c_ptr - base);
        bool unbalanced = false;
        const char *close = find_closing_bracket(tok.c_ptr, &unbalanced, false);
        if (unbalanced) {
            err_line("parentheses do not balance");
            return -198;
        }
        if (name == nullptr || abbrev_match(token.c_str(), name, min)) {
            *occ = {start, paren, static_cast<size_t>(close - base)};
            return 1;
        }
        tok_init(&tok, const_cast<char *>(close));
    }
}

std::string contents_of(const std::string &s, const Occurrence &o) {
    return s.substr(o.paren + 1, o.after - o.paren - 2);
}

// Cuts an occurrence out: what follows it, leading blanks skipped, moves to
// its start, after a blank when the character before is none.
void cut_out(std::string *s, const Occurrence &o) {
    size_t r = o.after;
    while (r < s->size() && (*s)[r] == ' ') ++r;
    std::string rest = s->substr(r);
    s->resize(o.start);
    if (rest.empty()) return;
    if (!s->empty() && s->back() != ' ') *s += ' ';
    *s += rest;
}

void append_option(std::string *s, const std::string &piece) {
    if (!s->empty() && s->back() != ' ') *s += ' ';
    *s += piece;
}

// Merges every occurrence of name from `from` on into one at the end.
int merge(std::string *s, size_t from, const char *name, int min, const std::string &written,
          bool rightmost) {
    std::string collected;
    bool found = false;
    size_t at = from;
    for (;;) {
        Occurrence o;
        const int r = next_option(*s, at, name, min, &o);
        if (r < 0) return -r;
        if (r == 0) break;
        found = true;
        const std::string c = contents_of(*s, o);
        if (rightmost) collected = c;
        else if (!blank_text(c.c_str())) collected += (collected.empty() ? "" : " ") + c;
        cut_out(s, o);
        at = o.start;
    }
    if (found && !collected.empty()) append_option(s, written + "(" + collected + ")");
    return 0;
}

// The options of a rewriting subcommand: nothing but a comma may follow.
int sub_options() {
    const char *t = tok_get(&cmd_tok, tok_delims);
    if (t[0] != 0 && !is_word(t, ",")) return error(197);
    tok_unget(&cmd_tok);
    cmd_parse.varlist_spec = CLAUSE_NOT_ALLOWED;
    cmd_parse.if_spec = CLAUSE_NOT_ALLOWED;
    cmd_parse.in_spec = CLAUSE_NOT_ALLOWED;
    cmd_parse.options_spec = CLAUSE_OPTIONAL;
    return parse_std_syntax(&cmd_tok, &cmd_parse);
}

// "lmac : lmac2".
int read_names(char *target, char *source) {
    if (int rc = parse_read_local_name(target)) return rc;
    if (int rc = parse_expect_colon()) return rc;
    return parse_read_local_name(source);
}

// option(): its first word.
std::string option_word() {
    char words[OPTION_NAME_MAX * 4 + 1];
    opt_words(&cmd_tok, &cmd_parse, "option", 2, words, sizeof words, OPTION_NAME_MAX);
    std::string w = words;
    const size_t blank = w.find(' ');
    if (blank != std::string::npos) w.resize(blank);
    return w;
}

int store_result(const char *key, const std::string &text) {
    if (!fits_line(text)) {
        macro_drop(key);
        return too_long();
    }
    return macro_set(key, text.c_str()) != 0 ? 950 : 0;
}

// A pattern P1 X P2 [X P3] applied to an argument.
struct Pattern {
    std::string p1, p2, p3;
    bool two = false;
    std::string apply(const std::string &a) const { return p1 + a + p2 + (two ? a + p3 : ""); }
};

bool read_pattern(const std::string &text, Pattern *p) {
    const size_t x1 = text.find('X');
    if (x1 == std::string::npos) return false;
    p->p1 = text.substr(0, x1);
    const size_t x2 = text.find('X', x1 + 1);
    if (x2 == std::string::npos) {
        p->p2 = text.substr(x1 + 1);
        return true;
    }
    p->two = true;
    p->p2 = text.substr(x1 + 1, x2 - x1 - 1);
    p->p3 = text.substr(x2 + 1);
    return true;
}

// Splits at blanks, quoted strings whole; a token ending in ".." or "..."
// gives its dots as the next token. Quoted tokens keep their quotes.
std::vector<std::string> split_arguments(const std::string &text) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == ' ' || text[i] == '\t') {
            ++i;
            continue;
        }
        size_t j = i;
        while (j < text.size() && text[j] != ' ' && text[j] != '\t') {
            if (text[j] == '"' || (text[j] == '`' && j + 1 < text.size() && text[j + 1] == '"')) {
                bool open = false;
                int left = 0;
                const char *q = text[j] == '"' ? skip_dquoted(text.c_str() + j, &open)
                                               : skip_compound_quoted(text.c_str() + j, &left);
                j = static_cast<size_t>(q - text.c_str());
            } else {
                ++j;
            }
        }
        std::string tok = text.substr(i, j - i);
        i = j;
        for (const char *dots : {"...", ".."}) {
            const size_t n = std::strlen(dots);
            if (tok.size() > n && tok.compare(tok.size() - n, n, dots) == 0 &&
                tok.find_first_not_of('.') != std::string::npos) {
                out.push_back(tok.substr(0, tok.size() - n));
                tok = dots;
                break;
            }
        }
        out.push_back(tok);
    }
    return out;
}

bool is_quoted(const std::string &t) {
    return (!t.empty() && t[0] == '"') || (t.size() > 1 && t[0] == '`' && t[1] == '"');
}

std::string quoted_contents(const std::string &t) {
    if (t[0] == '"') {
        const size_t end = t.size() > 1 && t.back() == '"' ? t.size() - 1 : t.size();
        return t.substr(1, end - 1);
    }
    size_t end = t.size();
    if (end >= 4 && t[end - 2] == '"' && t[end - 1] == '\'') end -= 2;
    return t.substr(2, end - 2);
}

std::string compound(const std::string &c) { return "`\"" + c + "\"'"; }

int parse_factor_inner(std::string *s, size_t from, const std::string &name, int min,
                       const Pattern &pat, int n) {
    size_t at = from;
    for (;;) {
        Occurrence o;
        const int r = next_option(*s, at, nullptr, 0, &o);
        if (r < 0) return -r;
        if (r == 0) return 0;
        const std::string token = s->substr(o.start, o.paren - o.start);
        if (token.size() > 1 && token[0] == 'p' &&
            token.find_first_not_of("0123456789", 1) == std::string::npos) {
            const long k = std::strtol(token.c_str() + 1, nullptr, 10);
            if (k > n) {
                error_paragraph(s->substr(o.start, o.after - o.start), "too many arguments");
                return 103;
            }
        }
        // Occurrences of the name inside this option's parentheses.
        std::string inner = contents_of(*s, o);
        size_t pos = 0;
        for (;;) {
            Occurrence in;
            const int ri = next_option(inner, pos, name.c_str(), min, &in);
            if (ri < 0) return -ri;
            if (ri == 0) break;
            const std::string applied = pat.apply(contents_of(inner, in));
            inner = inner.substr(0, in.start) + applied + inner.substr(in.after);
            pos = in.start + applied.size();
        }
        *s = s->substr(0, o.paren + 1) + inner + ")" + s->substr(o.after);
        if (!fits_line(*s)) return too_long();
        at = o.paren + 1 + inner.size() + 1;
    }
}

int parse_factor_outer(std::string *s, size_t from, const std::string &name, int min,
                       const Pattern &pat, bool rmquotes) {
    Occurrence o;
    const int r = next_option(*s, from, name.c_str(), min, &o);
    if (r < 0) return -r;
    if (r == 0) return 0;
    const std::string contents = contents_of(*s, o);
    const std::string written = s->substr(o.start, o.paren - o.start);
    cut_out(s, o);
    if (blank_text(contents.c_str())) return 0;
    const std::vector<std::string> args = split_arguments(contents);
    std::string prev;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string &t = args[i];
        const std::string num = std::to_string(i + 1);
        if (t == ".." || t == "...") {
            if (i + 1 != args.size()) {
                error_paragraph(written + "(" + contents + ")", "invalid syntax");
                return 198;
            }
            if (!prev.empty()) append_option(s, "pstar(" + num + " " + pat.apply(prev) + ")");
            break;
        }
        std::string arg;
        if (t == ".") {
            prev.clear();
            continue;
        }
        if (t == "=") arg = prev;
        else if (is_quoted(t)) arg = rmquotes ? quoted_contents(t) : compound(quoted_contents(t));
        else arg = t;
        prev = arg;
        if (!arg.empty()) append_option(s, "p" + num + "(" + pat.apply(arg) + ")");
        if (!fits_line(*s)) return too_long();
    }
    return 0;
}

}  // namespace

int parse_options_start(const char *text) {
    const char *p = text;
    while (*p) {
        if (*p == ',') return static_cast<int>(p - text);
        if (*p == '"' || (p[0] == '`' && p[1] == '"')) {
            bool open = false;
            int left = 0;
            p = *p == '"' ? skip_dquoted(p, &open) : skip_compound_quoted(p, &left);
            if (open || left > 0) return -err_quotes_unbalanced();
        } else if (*p == '(' || *p == '[') {
            bool unbalanced = false;
            const char c = *p;
            p = find_closing_bracket(p, &unbalanced, false);
            if (unbalanced) {
                err_line(c == '(' ? "parentheses do not balance" : "brackets do not balance");
                return -198;
            }
        } else {
            ++p;
        }
    }
    return -1;
}

int parse_combine_sub() {
    char target[KEY_SIZE], source[KEY_SIZE];
    if (int rc = read_names(target, source)) return rc;
    if (tok_get(&cmd_tok, tok_delims)[0] != 0) return error(197);
    const char *value = macro_value(source);
    if (blank_text(value)) {
        macro_drop(target);
        return 0;
    }
    std::string s = value;
    const int start = parse_options_start(s.c_str());
    if (start < -1) {
        macro_drop(target);
        return -start;
    }
    if (start >= 0) {
        for (int k = 1; k <= COMBINE_NAMES; ++k) {
            const std::string name = "p" + std::to_string(k);
            if (int rc = merge(&s, static_cast<size_t>(start), name.c_str(),
                               static_cast<int>(name.size()), name, false)) {
                macro_drop(target);
                return rc;
            }
        }
    }
    return store_result(target, s);
}

int parse_combop_sub() {
    char target[KEY_SIZE], source[KEY_SIZE];
    if (int rc = read_names(target, source)) return rc;
    if (int rc = sub_options()) return rc;
    const std::string given = option_word();
    const bool opsin = opt_switch(&cmd_tok, &cmd_parse, "opsin", 3, 0) == 1;
    const bool rightmost = opt_switch(&cmd_tok, &cmd_parse, "rightmost", 1, 0) == 1;
    if (int rc = opt_check_leftover(&cmd_tok, &cmd_parse)) return rc;
    std::string name;
    int min = 0;
    if (!option_name(given.c_str(), &name, &min)) return error(197);
    const char *value = macro_value(source);
    if (blank_text(value)) {
        macro_drop(target);
        return 0;
    }
    std::string s = value;
    int start = parse_options_start(s.c_str());
    if (start < -1) {
        macro_drop(target);
        return -start;
    }
    if (opsin) start = 0;
    if (start >= 0) {
        std::string written = given;
        for (char &c : written) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (int rc = merge(&s, static_cast<size_t>(start), name.c_str(), min, written, rightmost)) {
            macro_drop(target);
            return rc;
        }
    }
    return store_result(target, s);
}

int parse_factor_sub() {
    char target[KEY_SIZE], source[KEY_SIZE];
    if (int rc = read_names(target, source)) return rc;
    if (int rc = sub_options()) return rc;
    const std::string given = option_word();
    char to_words[OPTION_NAME_MAX * 4 + 1];
    opt_words(&cmd_tok, &cmd_parse, "to", 2, to_words, sizeof to_words, OPTION_NAME_MAX);
    const bool rmquotes = opt_switch(&cmd_tok, &cmd_parse, "rmquotes", 3, 0) == 1;
    const int n = opt_int(&cmd_tok, &cmd_parse, "n", 1, ARG_NUMBER_MAX);
    if (int rc = opt_check_leftover(&cmd_tok, &cmd_parse)) return rc;
    std::string name;
    int min = 0;
    if (!option_name(given.c_str(), &name, &min)) return error(197);
    Pattern pat;
    if (!read_pattern(to_words[0] != 0 ? std::string(to_words) : std::string("X"), &pat))
        return error(197);
    const char *value = macro_value(source);
    if (blank_text(value)) {
        macro_drop(target);
        return 0;
    }
    std::string s = value;
    const int start = parse_options_start(s.c_str());
    if (start < -1) {
        macro_drop(target);
        return -start;
    }
    if (start >= 0 && !blank_text(s.c_str() + start + 1)) {
        int rc = parse_factor_inner(&s, static_cast<size_t>(start), name, min, pat, n);
        if (rc == 0) rc = parse_factor_outer(&s, static_cast<size_t>(start), name, min, pat, rmquotes);
        if (rc) {
            macro_drop(target);
            return rc;
        }
    }
    return store_result(target, s);
}

int parse_factordot_sub() {
    char target[KEY_SIZE], source[KEY_SIZE];
    if (int rc = read_names(target, source)) return rc;
    if (int rc = sub_options()) return rc;
    const int n = opt_int(&cmd_tok, &cmd_parse, "n", 1, 1);
    if (int rc = opt_check_leftover(&cmd_tok, &cmd_parse)) return rc;
    const char *value = macro_value(source);
    if (blank_text(value)) {
        macro_drop(target);
        return 0;
    }
    std::string s = value;
    const int start = parse_options_start(s.c_str());
    if (start < -1) {
        macro_drop(target);
        return -start;
    }
    if (start >= 0) {
        size_t at = static_cast<size_t>(start);
        for (;;) {
            Occurrence o;
            const int r = next_option(s, at, "pstar", 5, &o);
            if (r < 0) {
                macro_drop(target);
                return -r;
            }
            if (r == 0) break;
            const std::string contents = contents_of(s, o);
            cut_out(&s, o);
            at = o.start;
            if (blank_text(contents.c_str())) continue;
            size_t i = contents.find_first_not_of(' ');
            size_t j = contents.find(' ', i);
            if (j == std::string::npos) j = contents.size();
            int k = 0;
            const std::string first = contents.substr(i, j - i);
            if (text_to_int_strict(first.c_str(), &k) != 0) {
                macro_drop(target);
                return error(198);
            }
            size_t r0 = contents.find_first_not_of(' ', j);
            const std::string rest = r0 == std::string::npos ? std::string() : contents.substr(r0);
            for (int b = k; b <= n; ++b) {
                append_option(&s, "p" + std::to_string(b) + "(" + rest + ")");
                if (!fits_line(s)) {
                    macro_drop(target);
                    return too_long();
                }
            }
        }
        const size_t b = s.find_first_not_of(' ');
        const size_t e = s.find_last_not_of(' ');
        s = b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
    }
    return store_result(target, s);
}

int parse_expandarg_sub() {
    char target[KEY_SIZE], source[KEY_SIZE];
    if (int rc = read_names(target, source)) return rc;
    if (int rc = sub_options()) return rc;
    const std::string given = option_word();
    const int n = opt_int(&cmd_tok, &cmd_parse, "n", 1, EXPANDARG_ABSENT);
    if (int rc = opt_check_leftover(&cmd_tok, &cmd_parse)) return rc;
    if (given.empty()) return error(197);
    if (int rc = check_range_int("n", n, 1, ARG_NUMBER_MAX)) return rc;
    const char *value = macro_value(source);
    if (value == nullptr) {
        macro_drop(target);
        return 0;
    }
    const std::string text = value;
    const std::vector<std::string> args = split_arguments(text);
    std::string out;
    int count = 0;
    std::string prev = ".";
    auto put = [&](const std::string &a) {
        if (!out.empty()) out += ' ';
        out += a;
        ++count;
        return fits_line(out);
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string &t = args[i];
        bool ok = true;
        if (t == ".." || t == "...") {
            if (i + 1 != args.size()) {
                error_paragraph(given + "(" + text + ")", "invalid syntax");
                return 198;
            }
            while (ok && count < n) ok = put(prev);
        } else if (t == "=") {
            ok = put(prev);
        } else {
            prev = is_quoted(t) ? compound(quoted_contents(t)) : t;
            ok = put(prev);
        }
        if (!ok) return too_long();
    }
    return macro_set(target, out.c_str()) != 0 ? 950 : 0;
}
