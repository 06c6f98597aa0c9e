#include "engine/syntax/parse_comma.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/interp/dispatch.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/macro_store.h"
#include "engine/interp/names.h"
#include "engine/interp/number_text.h"
#include "engine/interp/options.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/tokenizer.h"
#include "engine/syntax/parse_option_rewrite.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/settings.h"

namespace {

constexpr int KEY_SIZE = 160;

bool is_word(const char *a, const char *b) { return std::strcmp(a, b) == 0; }

std::string trim(const std::string &s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
    return s.substr(b, e - b);
}

bool blank(const char *s) {
    if (s == nullptr) return true;
    for (; *s; ++s)
        if (*s != ' ' && *s != '\t') return false;
    return true;
}

// "_" + stub + suffix.
std::string stub_key(const char *key, const char *suffix) { return std::string(key) + suffix; }

// At s[i]: a quoted string or a ( [ group is skipped whole; *end gets the
// offset after it. 0, or 198 after the unbalanced message.
int skip_unit(const std::string &s, size_t i, size_t *end) {
    const char *p = s.c_str() + i;
    if (p[0] == '`' && p[1] == '"') {
        int left = 0;
        const char *q = skip_compound_quoted(p, &left);
        if (left > 0) return err_quotes_unbalanced();
        *end = static_cast<size_t>(q - s.c_str());
        return 0;
    }
    if (p[0] == '"') {
        bool open = false;
        const char *q = skip_dquoted(p, &open);
        if (open) return err_quotes_unbalanced();
        *end = static_cast<size_t>(q - s.c_str());
        return 0;
    }
    bool unbalanced = false;
    const char *q = find_closing_bracket(p, &unbalanced, false);
    if (unbalanced) {
        err_line(p[0] == '(' ? "parentheses do not balance" : "brackets do not balance");
        return 198;
    }
    *end = static_cast<size_t>(q - s.c_str());
    return 0;
}

bool opens_unit(const std::string &s, size_t i) {
    const char c = s[i];
    return c == '"' || c == '(' || c == '[' || (c == '`' && i + 1 < s.size() && s[i + 1] == '"');
}

// The subcommand's options: nothing but a comma may follow the names.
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

// ---------------------------------------------------------------------------
// expand

struct ExpandState {
    const CommonOptionList *common;
    bool gweight;
    std::string op, ifc, in, wt;
    int count = 0;
    std::string lkey;    // "_" + lstub
};

bool common_match(const CommonOptionList &list, const std::string &word, bool has_arg) {
    for (int k = 0; k < list.count; ++k) {
        const CommonOption &e = list.entries[k];
        if (e.is_switch && !has_arg) {
            if (abbrev_match(word.c_str(), e.name, e.min_abbrev)) return true;
            const std::string no = std::string("no") + e.name;
            if (abbrev_match(word.c_str(), no.c_str(), e.min_abbrev + 2)) return true;
        } else if (!e.is_switch && has_arg && abbrev_match(word.c_str(), e.name, e.min_abbrev)) {
            return true;
        }
    }
    return false;
}

void append_word(std::string *to, const std::string &piece) {
    if (!to->empty()) *to += ' ';
    *to += piece;
}

// One option at s[i] (blanks skipped by the caller): its token and a
// parenthesized argument directly after it.
int read_option(const std::string &s, size_t *i, std::string *word, std::string *whole) {
    std::string rest = s.substr(*i);
    Tokenizer tok;
    tok_init(&tok, rest.data());
    tok_get(&tok, tok_delims);
    size_t end = *i + static_cast<size_t>(tok.c_ptr - rest.data());
    *word = s.substr(*i, end - *i);
    if (end < s.size() && s[end] == '(') {
        size_t after = 0;
        if (int rc = skip_unit(s, end, &after)) return rc;
        end = after;
    }
    *whole = s.substr(*i, end - *i);
    *i = end;
    return 0;
}

int split_element(ExpandState *st, const std::string &e) {
    std::string text, opts;
    bool options = false;
    size_t i = 0;
    while (i < e.size()) {
        if (e[i] == ',') {
            options = !options;
            if (options) text += ' ';
            ++i;
            continue;
        }
        if (!options) {
            if (opens_unit(e, i)) {
                size_t end = 0;
                if (int rc = skip_unit(e, i, &end)) return rc;
                text.append(e, i, end - i);
                i = end;
            } else {
                text += e[i++];
            }
            continue;
        }
        if (e[i] == ' ' || e[i] == '\t') {
            ++i;
            continue;
        }
        std::string word, whole;
        if (int rc = read_option(e, &i, &word, &whole)) return rc;
        const bool has_arg = whole.size() > word.size();
        append_word(common_match(*st->common, word, has_arg) ? &st->op : &opts, whole);
    }
    text = trim(text);
    opts = trim(opts);
    if (text.empty() && opts.empty()) return 0;
    ++st->count;
    const std::string value = opts.empty() ? text : text + ", " + opts;
    if (static_cast<long>(value.size()) >= line_max || static_cast<long>(st->op.size()) >= line_max) {
        err_line("command too long");
        return 198;
    }
    const std::string key = st->lkey + "_" + std::to_string(st->count);
    return macro_set(key.c_str(), value.c_str()) != 0 ? 950 : 0;
}

// The global options after a comma, up to the end, a comma at the reading
// position (read past) or a vertical bar at or right after it.
int global_options(ExpandState *st, const std::string &s, size_t *pos) {
    size_t i = *pos;
    for (;;) {
        if (i >= s.size()) break;
        if (s[i] == ',') {
            ++i;
            break;
        }
        if (s[i] == '|' || (i + 1 < s.size() && s[i + 1] == '|')) break;
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
        if (i >= s.size()) break;
        if (s[i] == ',') return error(198);
        if (s[i] == '|') break;
        std::string word, whole;
        if (int rc = read_option(s, &i, &word, &whole)) return rc;
        append_word(&st->op, whole);
    }
    *pos = i;
    return 0;
}

bool word_at(const std::string &s, size_t i, const char *w) {
    const size_t n = std::strlen(w);
    if (s.compare(i, n, w) != 0) return false;
    const size_t j = i + n;
    return j >= s.size() || !(std::isalnum(static_cast<unsigned char>(s[j])) || s[j] == '_');
}

bool weight_bracket_at(const std::string &s, size_t i) {
    if (s[i] != '[') return false;
    size_t j = i + 1;
    while (j < s.size() && s[j] == ' ') ++j;
    size_t k = j;
    while (k < s.size() && std::isalpha(static_cast<unsigned char>(s[k]))) ++k;
    const std::string w = s.substr(j, k - j);
    return abbrev_match(w.c_str(), "aweight", 2) || abbrev_match(w.c_str(), "fweight", 2) ||
           abbrev_match(w.c_str(), "iweight", 2) || abbrev_match(w.c_str(), "pweight", 2) ||
           abbrev_match(w.c_str(), "cellsize", 4) || abbrev_match(w.c_str(), "frequency", 4);
}

void skip_separators(const std::string &s, size_t *pos) {
    size_t i = *pos;
    for (;;) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
        if (i + 1 < s.size() && s[i] == '|' && s[i + 1] == '|') {
            i += 2;
            continue;
        }
        break;
    }
    *pos = i;
}

int split_text(ExpandState *st, const std::string &s) {
    size_t i = 0;
    for (;;) {
        skip_separators(s, &i);
        if (i >= s.size()) return 0;
        const char c = s[i];
        if (c == '(') {
            size_t end = 0;
            if (int rc = skip_unit(s, i, &end)) return rc;
            if (int rc = split_element(st, s.substr(i + 1, end - i - 2))) return rc;
            i = end;
        } else if (c == ',') {
            ++i;
            if (int rc = global_options(st, s, &i)) return rc;
        } else if (word_at(s, i, "if") || word_at(s, i, "in")) {
            const bool is_if = s[i + 1] == 'f';
            size_t j = i + 2;
            while (j < s.size()) {
                if (s[j] == ',' || (s[j] == '|' && j + 1 < s.size() && s[j + 1] == '|') ||
                    weight_bracket_at(s, j))
                    break;
                if ((s[j - 1] == ' ') && (word_at(s, j, "if") || word_at(s, j, "in"))) break;
                if (opens_unit(s, j)) {
                    size_t end = 0;
                    if (int rc = skip_unit(s, j, &end)) return rc;
                    j = end;
                } else {
                    ++j;
                }
            }
            const std::string body = trim(s.substr(i + 2, j - i - 2));
            if (body.empty()) return error(198);
            std::string &slot = is_if ? st->ifc : st->in;
            if (!slot.empty()) {
                err_line(is_if ? "multiple global if's not allowed"
                                 : "multiple global in's not allowed");
                return 198;
            }
            slot = std::string(is_if ? "if " : "in ") + body;
            i = j;
            if (i < s.size() && s[i] == ',') {
                ++i;
                if (int rc = global_options(st, s, &i)) return rc;
            }
        } else if (st->gweight && c == '[') {
            size_t end = 0;
            if (int rc = skip_unit(s, i, &end)) return rc;
            if (!st->wt.empty()) {
                err_line("multiple global weights's not allowed");
                return 198;
            }
            st->wt = trim(s.substr(i, end - i));
            i = end;
            while (i < s.size() && s[i] == ' ') ++i;
            if (i < s.size() && s[i] == ',') {
                ++i;
                if (int rc = global_options(st, s, &i)) return rc;
            }
        } else {
            size_t j = i;
            while (j < s.size() && !(s[j] == '|' && j + 1 < s.size() && s[j + 1] == '|')) {
                if (opens_unit(s, j)) {
                    size_t end = 0;
                    if (int rc = skip_unit(s, j, &end)) return rc;
                    j = end;
                } else {
                    ++j;
                }
            }
            if (int rc = split_element(st, s.substr(i, j - i))) return rc;
            i = j;
        }
    }
}

// The words of common(): entries for switches and for options with an
// argument. 0, 134 or 197 (after their messages).
int read_common(const std::string &words, CommonOptionList *list) {
    list->count = 0;
    size_t i = 0;
    while (i < words.size()) {
        if (words[i] == ' ') {
            ++i;
            continue;
        }
        size_t j = i;
        while (j < words.size() && words[j] != ' ' && words[j] != '(') ++j;
        std::string name = words.substr(i, j - i);
        bool is_switch = true;
        if (j < words.size() && words[j] == '(') {
            is_switch = false;
            bool unbalanced = false;
            const char *q = find_closing_bracket(words.c_str() + j, &unbalanced, false);
            if (unbalanced) {
                err_line("parentheses do not balance");
                return 197;
            }
            j = static_cast<size_t>(q - words.c_str());
        } else if (name.size() >= 2 && name[0] == 'n' && name[1] == 'o') {
            if (name.size() == 2) return error(197);
            name = name.substr(2);
        }
        i = j;
        if (name.empty() || name.size() > COMMON_NAME_MAX) return error(197);
        int min = static_cast<int>(name.size());
        bool has_cap = false;
        for (char ch : name) has_cap = has_cap || std::isupper(static_cast<unsigned char>(ch));
        if (has_cap) {
            if (!std::isupper(static_cast<unsigned char>(name[0]))) return error(197);
            min = 0;
            while (min < static_cast<int>(name.size()) &&
                   std::isupper(static_cast<unsigned char>(name[static_cast<size_t>(min)])))
                ++min;
            for (char &ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        }
        if (list->count >= COMMON_OPTION_MAX) return error(134);
        CommonOption &e = list->entries[list->count++];
        e.min_abbrev = static_cast<uint8_t>(min > 255 ? 255 : min);
        e.is_switch = is_switch ? 1 : 0;
        std::snprintf(e.name, sizeof e.name, "%s", name.c_str());
    }
    return 0;
}

}  // namespace

int parse_read_local_name(char *key) {
    const char *t = tok_get(&cmd_tok, tok_delims);
    if (t[0] == 0 || is_word(t, ":") || is_word(t, ",")) {
        tok_unget(&cmd_tok);
        key[0] = 0;
        return error(197);
    }
    return local_macro_key(key, t);
}

int parse_expect_colon() {
    return is_word(tok_get(&cmd_tok, tok_delims), ":") ? 0 : error(197);
}

int parse_comma_split(const char *text, bool bindcurly) {
    const char *p = text;
    while (*p) {
        if (*p == ',') return static_cast<int>(p - text);
        bool open = false;
        if (*p == '"') {
            p = skip_dquoted(p, &open);
        } else if (*p == '(' || *p == '[' || (bindcurly && *p == '{')) {
            p = find_closing_bracket(p, &open, bindcurly);
        } else {
            ++p;
        }
        if (open) break;
    }
    return static_cast<int>(std::strlen(text));
}

int parse_comma_sub() {
    char lhs[KEY_SIZE], rhs[KEY_SIZE], src[KEY_SIZE];
    if (int rc = parse_read_local_name(lhs)) return rc;
    if (int rc = parse_read_local_name(rhs)) return rc;
    if (int rc = parse_expect_colon()) return rc;
    if (int rc = parse_read_local_name(src)) return rc;
    if (int rc = sub_options()) return rc;
    const bool bindcurly = opt_switch(&cmd_tok, &cmd_parse, "bindcurly", 9, 0) == 1;
    if (int rc = opt_check_leftover(&cmd_tok, &cmd_parse)) return rc;

    const char *value = macro_value(src);
    if (value == nullptr || value[0] == 0) {
        macro_drop(lhs);
        macro_drop(rhs);
        return 0;
    }
    const std::string text = value;
    const size_t at = static_cast<size_t>(parse_comma_split(text.c_str(), bindcurly));
    macro_drop(lhs);
    macro_drop(rhs);
    if (macro_set(lhs, trim(text.substr(0, at)).c_str()) != 0) return 950;
    if (at < text.size() && macro_set(rhs, trim(text.substr(at)).c_str()) != 0) return 950;
    return 0;
}

int parse_expand_sub() {
    char lstub[KEY_SIZE], gstub[KEY_SIZE], src[KEY_SIZE];
    if (int rc = parse_read_local_name(lstub)) return rc;
    if (int rc = parse_read_local_name(gstub)) return rc;
    if (int rc = parse_expect_colon()) return rc;
    if (int rc = parse_read_local_name(src)) return rc;
    if (int rc = sub_options()) return rc;
    char common_words[COMMON_ARG_MAX + 1];
    opt_words(&cmd_tok, &cmd_parse, "common", 3, common_words, sizeof common_words, COMMON_ARG_MAX);
    const bool gweight = opt_switch(&cmd_tok, &cmd_parse, "gweight", 2, 0) == 1;
    if (int rc = opt_check_leftover(&cmd_tok, &cmd_parse)) return rc;
    static CommonOptionList common;
    if (int rc = read_common(common_words, &common)) return rc;

    const std::string nkey = stub_key(lstub, "_n");
    const std::string gkeys[4] = {stub_key(gstub, "_op"), stub_key(gstub, "_if"),
                                  stub_key(gstub, "_in"), stub_key(gstub, "_wt")};
    auto drop_globals = [&] {
        for (int k = 0; k < (gweight ? 4 : 3); ++k) macro_drop(gkeys[k].c_str());
    };
    const char *value = macro_value(src);
    if (blank(value)) {
        drop_globals();
        return macro_set(nkey.c_str(), "0") != 0 ? 950 : 0;
    }

    ExpandState st;
    st.common = &common;
    st.gweight = gweight;
    st.lkey = lstub;
    const int rc = split_text(&st, value);
    drop_globals();
    if (rc) {
        macro_drop(nkey.c_str());
        for (int k = 1; k <= st.count; ++k) macro_drop((st.lkey + "_" + std::to_string(k)).c_str());
        return rc;
    }
    const std::string parts[4] = {st.op, st.ifc, st.in, st.wt};
    for (int k = 0; k < (gweight ? 4 : 3); ++k)
        if (macro_set(gkeys[k].c_str(), trim(parts[k]).c_str()) != 0) return 950;
    return macro_set(nkey.c_str(), std::to_string(st.count).c_str()) != 0 ? 950 : 0;
}

int parse_canonicalize_sub() {
    char target[KEY_SIZE], lstub[KEY_SIZE], gstub[KEY_SIZE];
    if (int rc = parse_read_local_name(target)) return rc;
    if (int rc = parse_expect_colon()) return rc;
    if (int rc = parse_read_local_name(lstub)) return rc;
    if (int rc = parse_read_local_name(gstub)) return rc;
    if (int rc = sub_options()) return rc;
    const bool drop = opt_switch(&cmd_tok, &cmd_parse, "drop", 4, 0) == 1;
    const bool gweight = opt_switch(&cmd_tok, &cmd_parse, "gweight", 2, 0) == 1;
    if (int rc = opt_check_leftover(&cmd_tok, &cmd_parse)) return rc;

    const std::string nkey = stub_key(lstub, "_n");
    const char *nval = macro_value(nkey.c_str());
    if (nval == nullptr) {
        out_class = OUT_ERROR;
        out_text("local macro ");
        return err_not_found(nkey.c_str() + 1);
    }
    int count = 0;
    const char *p = nval;
    while (*p == ' ') ++p;
    if (text_to_int_strict(p, &count) != 0) return error(197);
    if (count < 0) count = 0;

    auto global = [&](const char *suffix) {
        const char *v = macro_value(stub_key(gstub, suffix).c_str());
        return v != nullptr ? trim(v) : std::string();
    };
    const std::string op = global("_op"), in = global("_in"), ifc = global("_if");
    const std::string wt = gweight ? global("_wt") : std::string();
    auto element_key = [&](int k) { return std::string(lstub) + "_" + std::to_string(k); };

    std::string text;
    if (count > 1 || !op.empty() || !in.empty() || !ifc.empty() || !wt.empty()) {
        auto add = [&](const std::string &piece) {
            if (static_cast<long>(text.size() + piece.size()) >= line_max) return false;
            text += piece;
            return true;
        };
        bool ok = true;
        for (int k = 1; ok && k <= count; ++k) {
            const char *v = macro_value(element_key(k).c_str());
            if (blank(v)) continue;
            ok = add((text.empty() ? "(" : " (") + trim(v) + ")");
        }
        for (const std::string *part : {&ifc, &in, &wt})
            if (ok && !part->empty()) ok = add((text.empty() ? "" : " ") + *part);
        if (ok && !op.empty()) ok = add(", " + op);
        if (!ok) {
            err_line("command too long");
            return 198;
        }
    } else {
        const char *v = macro_value(element_key(1).c_str());
        if (v != nullptr) text = trim(v);
    }

    macro_drop(target);
    if (drop) {
        for (const char *suffix : {"_op", "_if", "_in"}) macro_drop(stub_key(gstub, suffix).c_str());
        macro_drop(nkey.c_str());
        for (int k = 1; k <= count; ++k) macro_drop(element_key(k).c_str());
    }
    return macro_set(target, text.c_str()) != 0 ? 950 : 0;
}

int parse_private_cmd(int) {
    const std::string sub = tok_get(&cmd_tok, tok_delims);
    if (sub == "comma") return parse_comma_sub();
    if (sub == "expand") return parse_expand_sub();
    if (abbrev_match(sub.c_str(), "canonicalize", 5)) return parse_canonicalize_sub();
    if (sub == "combine") return parse_combine_sub();
    if (sub == "combop") return parse_combop_sub();
    if (sub == "factor") return parse_factor_sub();
    if (sub == "factordot") return parse_factordot_sub();
    if (sub == "expandarg") return parse_expandarg_sub();
    return error(197);
}
