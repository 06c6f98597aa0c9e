#include "engine/syntax/syntax_cmd.h"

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
#include "engine/interp/output_prims.h"
#include "engine/interp/tokenizer.h"
#include "engine/syntax/parse_cmd.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/settings.h"

uint8_t syntax_mode = 0;
SyntaxNameSpec syntax_name_spec;

namespace {

bool is_word(const char *a, const char *b) { return std::strcmp(a, b) == 0; }

// Appends piece when the whole text still fits size bytes.
bool append_bounded(std::string *text, const std::string &piece, size_t size) {
    if (text->size() + piece.size() + 1 > size) return false;
    *text += piece;
    return true;
}

// The next word, skipping one "[", without consuming anything.
std::string peek_word() {
    TokenPos pos;
    tok_save_pos(&cmd_tok, &pos);
    std::string w = tok_get(&cmd_tok, tok_delims);
    if (w == "[") w = tok_get(&cmd_tok, tok_delims);
    tok_restore_pos(&cmd_tok, &pos);
    return w;
}

// A name made only of letters, digits and underscores, at most the local
// macro limit.
bool valid_local_name(const std::string &name) {
    if (name.empty() || name.size() > static_cast<size_t>(LOCAL_NAME_MAX_CHARS)) return false;
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
    return true;
}

bool read_eq_int(int *out) {
    if (!is_word(tok_get(&cmd_tok, tok_delims), "=")) return false;
    return text_to_int_strict(tok_get(&cmd_tok, tok_delims_nopm), out) == 0;
}

bool is_weight_word(const char *w) {
    return abbrev_match(w, "aweight", 2) || abbrev_match(w, "fweight", 2) ||
           abbrev_match(w, "iweight", 2) || abbrev_match(w, "pweight", 2);
}

void invalid_text(const char *message) {
    err_line((std::string("invalid ") + syntax_name_spec.word + ": " + message).c_str());
}

// A clause whose keyword may stand in brackets: "opt" or "required", then
// " noprefix" for a "/". For "=", the word exp must follow.
int read_clause(std::string *spec, bool is_exp) {
    const char *t = tok_get(&cmd_tok, tok_delims);
    const bool optional = is_word(t, "[");
    if (optional) tok_get(&cmd_tok, tok_delims);
    *spec = optional ? "opt" : "required";
    if (is_word(tok_get(&cmd_tok, tok_delims), "/")) *spec += " noprefix";
    else tok_unget(&cmd_tok);
    if (is_exp && !is_word(tok_get(&cmd_tok, tok_delims), "exp")) return 197;
    if (optional && !is_word(tok_get(&cmd_tok, tok_delims), "]")) return 197;
    return 0;
}

int read_weights(std::string *spec) {
    if (!is_word(tok_get(&cmd_tok, tok_delims), "[")) return 197;
    bool seen[4] = {false, false, false, false};
    constexpr const char *names[4] = {"aweight", "fweight", "pweight", "iweight"};
    constexpr const char *words[4] = {" aw", " fw", " pw", " iw"};
    for (;;) {
        const char *w = tok_get(&cmd_tok, tok_delims);
        if (is_word(w, "]")) return 0;
        if (is_word(w, "/")) {
            *spec += " noprefix";
            return is_word(tok_get(&cmd_tok, tok_delims), "]") ? 0 : 197;
        }
        int k = 0;
        while (k < 4 && !abbrev_match(w, names[k], 2)) ++k;
        if (k == 4 || seen[k]) return 197;
        seen[k] = true;
        *spec += words[k];
    }
}

int read_options(std::string *spec) {
    const char *t = tok_get(&cmd_tok, tok_delims);
    if (t[0] == 0) return 0;
    bool optional = false;
    if (is_word(t, "[")) {
        if (!is_word(tok_get(&cmd_tok, tok_delims), ",")) return 197;
        optional = true;
    } else if (!is_word(t, ",")) {
        return 197;
    }
    const size_t limit = SYNTAX_OPTIONS_SPEC_MAX + 1;
    for (t = tok_get(&cmd_tok, tok_delims); t[0] != 0; t = tok_get(&cmd_tok, tok_delims)) {
        if (is_word(t, "[")) {
            if (optional) return 197;
            optional = true;
            continue;
        }
        if (is_word(t, "]")) {
            if (!optional) return 197;
            optional = false;
            continue;
        }
        const std::string name = t;
        const bool required = !optional && name != "*";
        if (!append_bounded(spec, name, limit)) return 197;
        if (!is_word(tok_get(&cmd_tok, tok_delims), "(")) {
            tok_unget(&cmd_tok);
            if (!append_bounded(spec, required ? "+ " : " ", limit)) return 197;
            continue;
        }
        if (!append_bounded(spec, required ? "(+" : "(", limit)) return 197;
        const char *arg = tok_get(&cmd_tok, ")");
        if (arg[0] == 0) return 197;
        if (!is_word(arg, ")")) {
            if (!append_bounded(spec, arg, limit)) return 197;
            if (!is_word(tok_get(&cmd_tok, ")"), ")")) return 197;
        }
        if (!append_bounded(spec, ") ", limit)) return 197;
    }
    return optional ? 197 : 0;
}

}  // namespace

int syntax_varlist_element(char *spec) {
    const size_t size = SYNTAX_CLAUSE_SPEC_SIZE;
    const char *t = tok_get(&cmd_tok, tok_delims);
    const bool optional = is_word(t, "[");
    if (optional) t = tok_get(&cmd_tok, tok_delims);
    const std::string element = t;
    std::string text = optional ? "opt" : "required";
    text += (element == "newvarlist" || element == "newvarname") ? " new" : " ex";
    if (element == "varname" || element == "newvarname") text += " max(1)";
    if (is_word(tok_get(&cmd_tok, tok_delims), "(")) {
        for (const char *w = tok_get(&cmd_tok, tok_delims); !is_word(w, ")");
             w = tok_get(&cmd_tok, tok_delims)) {
            if (w[0] == 0) return 1;
            std::string piece;
            int n = 0;
            if (abbrev_match(w, "default", 3)) {
                if (!is_word(tok_get(&cmd_tok, tok_delims), "=")) return 1;
                const std::string v = tok_get(&cmd_tok, tok_delims);
                if (v == "none" || v == "empty") piece = " none";
                else if (v != "all") return 1;
            } else if (is_word(w, "min") || is_word(w, "max")) {
                const std::string word = w;
                if (!read_eq_int(&n)) return 1;
                piece = " " + word + "(" + std::to_string(n) + ")";
            } else if (abbrev_match(w, "numeric", 3) || abbrev_match(w, "string", 3) ||
                       abbrev_match(w, "generate", 3) || is_word(w, "ts") || is_word(w, "fv") ||
                       is_word(w, "fvanova") || is_word(w, "lv")) {
                piece = std::string(" ") + w;
            } else {
                return 1;
            }
            // The element words must fit the clause buffer.
            if (!append_bounded(&text, piece, size)) return 1;
        }
    } else {
        tok_unget(&cmd_tok);
    }
    if (optional && !is_word(tok_get(&cmd_tok, tok_delims), "]")) return 1;
    std::snprintf(spec, size, "%s", text.c_str());
    return 0;
}

int syntax_name_element() {
    SyntaxNameSpec &s = syntax_name_spec;
    s.kind = 1;
    s.required = 1;
    s.min_count = 1;
    s.max_count = maxvar;
    s.equalok = s.everything = s.local = 0;
    std::snprintf(s.word, sizeof s.word, "something");
    std::snprintf(s.target, sizeof s.target, "_anything");
    const char *t = tok_get(&cmd_tok, tok_delims);
    if (is_word(t, "[")) {
        s.required = 0;
        t = tok_get(&cmd_tok, tok_delims);
    }
    const std::string element = t;
    if (element == "name" || element == "namelist") {
        s.kind = 2;
        if (element == "name") s.max_count = 1;
        std::snprintf(s.word, sizeof s.word, "%s", element.c_str());
        std::snprintf(s.target, sizeof s.target, "_namelist");
    }
    if (is_word(tok_get(&cmd_tok, tok_delims), "(")) {
        for (const char *w = tok_get(&cmd_tok, tok_delims); !is_word(w, ")");
             w = tok_get(&cmd_tok, tok_delims)) {
            if (w[0] == 0) return 1;
            int n = 0;
            if (is_word(w, "id")) {
                if (!is_word(tok_get(&cmd_tok, tok_delims), "=")) return 1;
                const char *v = tok_get(&cmd_tok, tok_delims);
                if (v[0] == '"') ++v;
                if (std::strlen(v) > SYNTAX_WORD_MAX) return 1;
                std::snprintf(s.word, sizeof s.word, "%s", v);
            } else if (is_word(w, "name")) {
                if (!is_word(tok_get(&cmd_tok, tok_delims), "=")) return 1;
                const std::string v = tok_get(&cmd_tok, tok_delims);
                if (!valid_local_name(v)) return 1;
                std::snprintf(s.target, sizeof s.target, "_%s", v.c_str());
            } else if (is_word(w, "equalok") && s.kind == 1) {
                s.equalok = 1;
            } else if (is_word(w, "everything") && s.kind == 1) {
                s.everything = 1;
            } else if ((is_word(w, "min") || is_word(w, "max")) && element == "namelist") {
                const bool is_min = is_word(w, "min");
                if (!read_eq_int(&n) || n < 1 || n > maxvar) return 1;
                (is_min ? s.min_count : s.max_count) = n;
            } else if (is_word(w, "local") && s.kind == 2) {
                s.local = 1;
            } else {
                return 1;
            }
        }
        if (s.min_count > s.max_count) return 1;
    } else {
        tok_unget(&cmd_tok);
    }
    if (!s.required && !is_word(tok_get(&cmd_tok, tok_delims), "]")) return 1;
    return 0;
}

int syntax_compile_template() {
    syntax_name_spec.kind = 0;
    std::string varlist, in, ifc, exp, weight, usingc, options;
    char element[SYNTAX_CLAUSE_SPEC_SIZE] = "";

    const std::string first = peek_word();
    if (first == "varlist" || first == "varname" || first == "newvarlist" ||
        first == "newvarname") {
        if (syntax_varlist_element(element)) return error(197);
        varlist = element;
    } else if (first == "anything" || first == "name" || first == "namelist") {
        if (syntax_name_element()) return error(197);
    }

    bool have_in = false, have_if = false, have_exp = false, have_weight = false,
         have_using = false;
    for (;;) {
        const std::string w = peek_word();
        int rc = 0;
        if (w == "in" || w == "if" || w == "using") {
            bool &seen = w == "in" ? have_in : w == "if" ? have_if : have_using;
            if (seen) return error(197);
            seen = true;
            rc = read_clause(w == "in" ? &in : w == "if" ? &ifc : &usingc, false);
        } else if (w == "=") {
            if (have_exp) return error(197);
            have_exp = true;
            rc = read_clause(&exp, true);
        } else if (is_weight_word(w.c_str())) {
            if (have_weight || have_exp) return error(197);
            have_weight = true;
            rc = read_weights(&weight);
        } else {
            break;
        }
        if (rc) return error(197);
    }
    if (read_options(&options)) return error(197);

    const std::pair<const char *, const std::string *> stores[] = {
        {"_varlist", &varlist}, {"_in", &in},         {"_if", &ifc},         {"_exp", &exp},
        {"_weight", &weight},   {"_using", &usingc}, {"_options", &options}};
    for (const auto &st : stores)
        if (macro_set(st.first, st.second->c_str()) != 0) return 950;
    return out_break;
}

int syntax_take_names() {
    const SyntaxNameSpec &s = syntax_name_spec;
    macro_drop(s.target);
    tok_skip_blanks(&cmd_tok);
    const char *start = cmd_tok.c_ptr;
    const char *last_end = start;
    int n = 0;
    TokenPos before;
    for (;;) {
        tok_save_pos(&cmd_tok, &before);
        const char *t = tok_get(&cmd_tok, tok_delims);
        if (t[0] == 0 || is_varlist_end(t)) break;
        const int rc = s.local ? local_macro_key(nullptr, t) : name_check(t, true);
        if (rc) return rc;
        ++n;
        last_end = cmd_tok.c_ptr;
    }
    tok_restore_pos(&cmd_tok, &before);
    if (n == 0) return s.required ? err_required(s.word) : 0;
    if (n < s.min_count || n > s.max_count) {
        out_class = OUT_ERROR;
        out_text((std::string(s.word) + ":  too " + (n < s.min_count ? "few" : "many") +
                  " specified")
                     .c_str());
        out_newline();
        return n < s.min_count ? 102 : 103;
    }
    std::string text(start, last_end);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return macro_set(s.target, text.c_str()) != 0 ? 950 : 0;
}

int syntax_take_anything() {
    const SyntaxNameSpec &s = syntax_name_spec;
    macro_drop(s.target);
    tok_skip_blanks(&cmd_tok);
    const char *start = cmd_tok.c_ptr;
    const char *end = nullptr;
    char stack[SYNTAX_NEST_MAX];
    int depth = 0;
    TokenPos before;
    for (;;) {
        tok_save_pos(&cmd_tok, &before);
        // A copy: looking ahead for a weight reuses the token buffer.
        const std::string token = tok_get(&cmd_tok, tok_delims);
        const char *t = token.c_str();
        const char *at = cmd_tok.lc_ptr != nullptr ? cmd_tok.lc_ptr : before.c_ptr;
        if (t[0] == 0) {
            if (depth > 0) {
                invalid_text("unmatched open parenthesis or bracket");
                return 198;
            }
            end = cmd_tok.c_ptr;
            break;
        }
        if (t[0] == '"') {
            bool open = false;
            if (at[0] == '`') {
                int left = 0;
                skip_compound_quoted(at, &left);
                open = left > 0;
            } else {
                skip_dquoted(at, &open);
            }
            if (open) {
                invalid_text("quotes do not match");
                return 198;
            }
            continue;
        }
        if (depth == 0) {
            if (is_word(t, "[")) {
                TokenPos inside;
                tok_save_pos(&cmd_tok, &inside);
                const std::string w = tok_get(&cmd_tok, tok_delims);
                const bool weight =
                    (is_weight_word(w.c_str()) || abbrev_match(w.c_str(), "cellsize", 4) ||
                     abbrev_match(w.c_str(), "frequency", 4) ||
                     abbrev_match(w.c_str(), "weight", 1)) &&
                    is_word(tok_get(&cmd_tok, tok_delims), "=");
                tok_restore_pos(&cmd_tok, &inside);
                if (weight) {
                    end = at;
                    break;
                }
            }
            if ((!s.everything && (is_word(t, "if") || is_word(t, "in") || is_word(t, "using"))) ||
                (!s.equalok && is_word(t, "=")) || is_word(t, ",")) {
                end = at;
                break;
            }
        }
        if (is_word(t, "(") || is_word(t, "[")) {
            if (depth >= SYNTAX_NEST_MAX) {
                invalid_text("too many nested parentheses or brackets");
                return 198;
            }
            stack[depth++] = t[0];
        } else if (is_word(t, ")") || is_word(t, "]")) {
            if (depth == 0) {
                invalid_text("unmatched close parenthesis or bracket");
                return 198;
            }
            const char open = stack[depth - 1];
            if (t[0] == ']' && open == '(') {
                invalid_text("( closed by ]");
                return 198;
            }
            if (t[0] == ')' && open == '[') {
                invalid_text("[ closed by )");
                return 198;
            }
            --depth;
        }
    }
    tok_restore_pos(&cmd_tok, &before);
    std::string text(start, end);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
    if (text.empty()) return s.required ? err_required(s.word) : 0;
    return macro_set(s.target, text.c_str()) != 0 ? 950 : 0;
}

int syntax_cmd(int) {
    if (int rc = syntax_compile_template()) return rc;
    // The template is used up; parse then reads local 0.
    static char no_text[1] = "";
    tok_init(&cmd_tok, no_text);
    syntax_mode = 1;
    const int rc = parse_cmd(0);
    syntax_mode = 0;
    return rc;
}
