#include "engine/interp/scope_guard.h"
#include "engine/syntax/option_spec.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/interp/dispatch.h"
#include "engine/interp/errors.h"
#include "engine/interp/macro_store.h"
#include "engine/interp/names.h"
#include "engine/interp/number_text.h"
#include "engine/interp/options.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/tokenizer.h"
#include "engine/output/number_format.h"
#include "engine/syntax/clause_engine.h"
#include "engine/syntax/numlist.h"
#include "engine/syntax/parse_record.h"
#include "engine/syntax/varlist.h"
#include "engine/system/numeric_limits.h"
#include "engine/system/settings.h"

namespace {

constexpr int OLD_NAME_MAX = 10;           // option names before version 6
constexpr int REST_NAME_MAX = 127;
constexpr int REST_OLD_NAME_MAX = 20;
constexpr int REQUIRED_WORDS_MAX = 199;

bool is_word(const char *a, const char *b) { return std::strcmp(a, b) == 0; }

// Leading underscores count; a run of capitals after them is lowered and
// counted; otherwise the whole name must be typed.
int min_abbrev_of(char *name) {
    int n = 0;
    while (name[n] == '_') ++n;
    if (!std::isupper(static_cast<unsigned char>(name[n]))) return static_cast<int>(std::strlen(name));
    while (std::isupper(static_cast<unsigned char>(name[n]))) {
        name[n] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[n])));
        ++n;
    }
    return n;
}

bool copy_name(OptionSpec *spec, const char *word) {
    size_t len = std::strlen(word);
    if (version_in_force < 600 && len > OLD_NAME_MAX) len = OLD_NAME_MAX;
    if (len == 0 || len > OPTION_NAME_MAX) return false;
    std::memcpy(spec->name, word, len);
    spec->name[len] = 0;
    spec->min_abbrev = min_abbrev_of(spec->name);
    return true;
}

// "=#" after a word: an integer.
bool read_eq_int(Tokenizer *tok, int *out) {
    if (!is_word(tok_get(tok, tok_delims), "=")) return false;
    return text_to_int_strict(tok_get(tok, tok_delims_nopm), out) == 0;
}

bool read_number(Tokenizer *tok, double *out) {
    return text_to_double(tok_get(tok, tok_delims_nopm), out, false) == 0;
}

void error_tagl(const std::string &text) {
    out_class = OUT_ERROR;
    out_apply_class();
    out_tagl(text.c_str());
}

// Braces in names would be read as markup.
std::string esc(const char *s) {
    std::string out;
    for (; *s; ++s) {
        if (*s == '{') out += "{c -(}";
        else if (*s == '}') out += "{c )-}";
        else out += *s;
    }
    return out;
}

int err_option_required(const char *name, bool paren) {
    error_tagl(std::string("option {bf}") + esc(name) + (paren ? "()" : "") + "{sf} required\n");
    return 198;
}

// The argument text of the first typed option that abbreviates name with an
// argument, whatever its marks ("" when none).
std::string typed_argument(ParseRecord *rec, const OptionSpec &spec) {
    Tokenizer tok;
    for (int i = 0; i < rec->noptions; ++i) {
        tok_init(&tok, rec->options[i]);
        if (!abbrev_match(tok_get(&tok, tok_delims_nopm), spec.name, spec.min_abbrev)) continue;
        if (!is_word(tok_get(&tok, tok_delims_nopm), "(")) continue;
        const char *start = tok.c_ptr;
        if (opt_skip_paren_arg(&tok) != 0) return std::string(start);
        const char *close = tok.lc_ptr != nullptr ? tok.lc_ptr : tok.c_ptr;
        return std::string(start, close);
    }
    return std::string();
}

bool all_blank(const std::string &s) {
    for (char c : s)
        if (c != ' ' && c != '\t') return false;
    return true;
}

// The argument as typed, from "(" to its matching ")": parentheses count
// outside quotes; simple quotes toggle, compound quotes nest.
const char *end_of_argument(const char *p) {
    int depth = 0;
    bool in_simple = false;
    for (; *p; ++p) {
        if (p[0] == '`' && p[1] == '"') {
            int left = 0;
            p = skip_compound_quoted(p, &left);
            if (left > 0) return p;
            --p;  // the loop steps past the closing quote
            continue;
        }
        if (*p == '"') {
            in_simple = !in_simple;
            continue;
        }
        if (in_simple) continue;
        if (*p == '(') ++depth;
        else if (*p == ')' && --depth == 0) return p + 1;
    }
    return p;
}

int store(const char *name, const std::string &value) {
    char key[RESULT_KEY_SIZE];
    result_macro_key(key, name);
    return macro_set(key, value.c_str()) != 0 ? 950 : 0;
}

std::string format_real(double x) {
    char buf[FMT_RESULT_MAX + 1];
    const uint8_t saved = dp_comma;
    dp_comma = 0;
    format_number_to(buf, version_in_force >= 1000 ? "%18.0g" : "%9.0g", x);
    dp_comma = saved;
    const char *p = buf;
    while (*p == ' ') ++p;
    return p;
}

// The expanded list goes straight to the option's local.
int match_numlist(Tokenizer *tok, ParseRecord *rec, const OptionSpec &spec) {
    std::vector<char> text(static_cast<size_t>(line_max > 0 ? line_max : 1));
    opt_words(tok, rec, spec.name, spec.min_abbrev, text.data(), static_cast<int>(text.size()),
              line_max);
    if (text[0] == 0) return spec.required ? err_option_required(spec.name, true) : 0;
    char key[RESULT_KEY_SIZE];
    result_macro_key(key, spec.name);
    Tokenizer t;
    const int rc = numlist_expand_text(&t, text.data(), key, spec.value_a, spec.value_b,
                                       spec.value_c, spec.default_number, spec.upper_bound);
    if (rc == 0 || rc == 950) return rc;
    out_class = OUT_ERROR;
    out_text((std::string(spec.name) + "() invalid -- ").c_str());
    numlist_error(rc, spec.value_b == 1);
    return rc;
}

int match_varlist(Tokenizer *tok, ParseRecord *rec, const OptionSpec &spec, char *work,
                  const char *sortindex, const char *byindex, std::string *value) {
    std::vector<char> text(static_cast<size_t>(line_max > 0 ? line_max : 1));
    opt_words(tok, rec, spec.name, spec.min_abbrev, text.data(), static_cast<int>(text.size()),
              line_max);
    if (text[0] == 0) return spec.required ? err_option_required(spec.name, true) : 0;
    ParseRecord &r = cmd_parse;
    r.vl_existing = 1;
    r.tsop_spec = spec.asis_or_ts ? CLAUSE_OPTIONAL : CLAUSE_NOT_ALLOWED;
    r.fv_spec = spec.fv ? 1 : CLAUSE_NOT_ALLOWED;
    r.fv_anova = spec.fvanova;
    r.lv_allowed = spec.lv;
    r.varlist_spec = CLAUSE_OPTIONAL;
    Tokenizer t;
    tok_init(&t, text.data());
    if (int rc = varlist_parse(&t, &r)) {
        error_tagl(std::string("(error in option {bf:") + esc(spec.name) + "()})\n");
        return rc;
    }
    if (tok_get(&t, tok_delims)[0] != 0) {
        out_class = OUT_ERROR;
        out_text((std::string(spec.name) + "() does not contain a valid " +
                  (spec.value_b == 1 ? "varname" : "varlist"))
                     .c_str());
        out_newline();
        return 198;
    }
    if (r.nvars < spec.value_a || r.nvars > spec.value_b) {
        out_class = OUT_ERROR;
        out_text((std::string(spec.name) + "():  ").c_str());
        return error(r.nvars < spec.value_a ? 102 : 103);
    }
    if (int rc = varlist_result_text(work, static_cast<TypeRestriction>(spec.value_c), spec.name,
                                     true, sortindex, byindex))
        return rc;
    *value = work;
    return 0;
}

int match_namelist(Tokenizer *tok, ParseRecord *rec, const OptionSpec &spec, std::string *value) {
    std::vector<char> text(static_cast<size_t>(line_max > 0 ? line_max : 1));
    opt_words(tok, rec, spec.name, spec.min_abbrev, text.data(), static_cast<int>(text.size()),
              line_max);
    if (text[0] == 0) return spec.required ? err_option_required(spec.name, true) : 0;
    Tokenizer t;
    tok_init(&t, text.data());
    int n = 0;
    for (const char *word = tok_get(&t, " "); word[0] != 0; word = tok_get(&t, " ")) {
        const int rc = spec.value_c ? local_macro_key(nullptr, word) : name_check(word, true);
        if (rc) return rc;
        ++n;
    }
    if (n < spec.value_a || n > spec.value_b) {
        out_class = OUT_ERROR;
        out_text((std::string("option ") + spec.name + "():  too " +
                  (n < spec.value_a ? "few" : "many") + " names specified")
                     .c_str());
        out_newline();
        return n < spec.value_a ? 102 : 103;
    }
    *value = text.data();
    return 0;
}

// Appends the options nobody matched to local options.
int collect_rest(Tokenizer *tok, ParseRecord *rec) {
    std::string value;
    for (int i = 0; i < rec->noptions; ++i) {
        if (rec->option_marks[i] & OPT_CONSUMED) continue;
        tok_init(tok, rec->options[i]);
        std::string name = tok_get(tok, tok_delims_nopm);
        const size_t cut = version_in_force < 600 ? REST_OLD_NAME_MAX : REST_NAME_MAX;
        if (name.size() > cut) name.resize(cut);
        std::string arg;
        const char *after_name = tok->c_ptr;
        if (is_word(tok_get(tok, tok_delims_nopm), "(")) {
            if (version_in_force >= 600) {
                const char *open = tok->lc_ptr != nullptr ? tok->lc_ptr : after_name;
                arg.assign(open, end_of_argument(open));
            } else {
                // Old programs got the words, blanks collapsed.
                const char *open = tok->lc_ptr != nullptr ? tok->lc_ptr : after_name;
                const char *close = end_of_argument(open);
                std::string inner(open + 1, close > open + 1 && close[-1] == ')' ? close - 1 : close);
                std::string words;
                Tokenizer t;
                tok_init(&t, inner.data());
                for (const char *w = tok_get(&t, " "); w[0] != 0; w = tok_get(&t, " ")) {
                    if (!words.empty()) words += ' ';
                    words += w;
                }
                arg = "(" + words;
                if (!words.empty() && words[0] == '"') arg += '"';
                arg += ')';
            }
            if (static_cast<long>(value.size() + 1 + name.size() + arg.size()) + 4 > line_max)
                return error(1003);
        }
        value += ' ';
        value += name;
        value += arg;
        rec->option_marks[i] = OPT_PARSED;
    }
    if (value.empty()) return 0;
    return store("options", value.substr(1));
}

}  // namespace

int err_option_invalid(const char *name) {
    error_tagl(std::string("option {bf}") + esc(name) + "(){sf} invalid\n");
    return 198;
}

namespace {

int varlist_words(Tokenizer *tok, OptionSpec *spec, bool is_varname) {
    spec->value_a = 1;
    spec->value_b = is_varname ? 1 : maxvar;
    spec->value_c = 0;
    spec->asis_or_ts = spec->fv = spec->fvanova = spec->lv = 0;
    for (;;) {
        const char *w = tok_get(tok, tok_delims_nohash);
        if (is_word(w, ")")) {
            tok_unget(tok);
            return 0;
        }
        int n = 0;
        if (is_word(w, "min")) {
            if (!read_eq_int(tok, &n) || n < 1 || n > spec->value_b) return 197;
            spec->value_a = n;
        } else if (is_word(w, "max")) {
            if (!read_eq_int(tok, &n) || n < spec->value_a || n > maxvar) return 197;
            spec->value_b = n;
        } else if (abbrev_match(w, "numeric", 3)) {
            spec->value_c = TYPE_NUMERIC;
        } else if (abbrev_match(w, "string", 3)) {
            spec->value_c = TYPE_STRING;
        } else if (abbrev_match(w, "str#", 4)) {
            spec->value_c = TYPE_STR_FIXED;
        } else if (abbrev_match(w, "strL", 4)) {
            spec->value_c = TYPE_STRL;
        } else if (is_word(w, "ts")) {
            spec->asis_or_ts = 1;
        } else if (is_word(w, "fv")) {
            spec->fv = 1;
        } else if (is_word(w, "fvanova")) {
            spec->fv = spec->fvanova = 1;
        } else if (is_word(w, "lv")) {
            spec->fv = spec->lv = 1;
        } else {
            return 197;
        }
    }
}

int numlist_words(Tokenizer *tok, OptionSpec *spec) {
    spec->value_a = 1;
    spec->value_b = OPTION_NUMLIST_MAX;
    spec->value_c = 0;
    spec->default_number = system_missing;
    spec->upper_bound = system_missing;
    for (;;) {
        const char *w = tok_get(tok, tok_delims);
        if (is_word(w, ")")) {
            tok_unget(tok);
            break;
        }
        int n = 0;
        if (abbrev_match(w, "ascending", 3)) {
            spec->value_c |= NL_ASCENDING;
        } else if (abbrev_match(w, "descending", 4)) {
            spec->value_c |= NL_DESCENDING;
        } else if (abbrev_match(w, "integer", 3)) {
            spec->value_c |= NL_INTEGER;
        } else if (abbrev_match(w, "missingokay", 4)) {
            spec->value_c |= NL_MISSING_OK;
        } else if (abbrev_match(w, "sort", 4)) {
            spec->value_c |= NL_SORT;
        } else if (is_word(w, "min")) {
            if (!read_eq_int(tok, &n) || n < 0 || n > spec->value_b) return 197;
            spec->value_a = n;
        } else if (is_word(w, "max")) {
            if (!read_eq_int(tok, &n) || n < spec->value_a || n > OPTION_NUMLIST_MAX) return 197;
            spec->value_b = n;
        } else if (is_word(w, ">") || is_word(w, ">=")) {
            const bool excl = is_word(w, ">");
            if (!read_number(tok, &spec->default_number)) return 197;
            spec->value_c = (spec->value_c & ~(NL_MIN | NL_MIN_EXCL)) | (excl ? NL_MIN_EXCL : NL_MIN);
        } else if (is_word(w, "<") || is_word(w, "<=")) {
            const bool excl = is_word(w, "<");
            if (!read_number(tok, &spec->upper_bound)) return 197;
            spec->value_c = (spec->value_c & ~(NL_MAX | NL_MAX_EXCL)) | (excl ? NL_MAX_EXCL : NL_MAX);
        } else {
            return 197;
        }
    }
    if ((spec->value_c & NL_ASCENDING) && (spec->value_c & NL_DESCENDING)) return 197;
    return 0;
}

int namelist_words(Tokenizer *tok, OptionSpec *spec, bool single) {
    spec->value_a = 1;
    spec->value_b = single ? 1 : maxvar;
    spec->value_c = 0;
    for (;;) {
        const char *w = tok_get(tok, tok_delims);
        if (is_word(w, ")")) {
            tok_unget(tok);
            return 0;
        }
        int n = 0;
        if (is_word(w, "min")) {
            if (!read_eq_int(tok, &n) || n < 1 || n > spec->value_b) return 197;
            spec->value_a = n;
        } else if (is_word(w, "max")) {
            if (!read_eq_int(tok, &n) || n < spec->value_a || n > maxvar) return 197;
            spec->value_b = n;
        } else if (is_word(w, "local")) {
            spec->value_c = 1;
        } else {
            return 197;
        }
    }
}

// After "(" (and an optional "+"): the kind word and its further words.
int read_kind(Tokenizer *tok, OptionSpec *spec) {
    const char *w = tok_get(tok, tok_delims);
    if (abbrev_match(w, "string", 3)) {
        spec->kind = OPTK_STRING;
        if (is_word(tok_get(tok, tok_delims), "asis")) spec->asis_or_ts = 1;
        else tok_unget(tok);
    } else if (abbrev_match(w, "real", 3)) {
        spec->kind = OPTK_REAL;
        if (spec->required) spec->default_number = system_missing;
        else if (!read_number(tok, &spec->default_number)) return 197;
    } else if (is_word(w, "cilevel")) {
        spec->kind = OPTK_CILEVEL;
    } else if (is_word(w, "crlevel")) {
        spec->kind = OPTK_CRLEVEL;
    } else if (abbrev_match(w, "integer", 3)) {
        spec->kind = OPTK_INTEGER;
        if (spec->required) {
            spec->value_a = OPTION_INT_ABSENT;
        } else {
            int n = 0;
            if (text_to_int_strict(tok_get(tok, tok_delims_nopm), &n) != 0) return 197;
            spec->value_a = n;
        }
    } else if (is_word(w, "numlist")) {
        spec->kind = OPTK_NUMLIST;
        if (option_numlist_spec(spec)) return 197;
    } else if (is_word(w, "varlist") || is_word(w, "varname")) {
        spec->kind = OPTK_VARLIST;
        if (option_varlist_spec(spec, is_word(w, "varname"))) return 197;
    } else if (abbrev_match(w, "passthru", 4)) {
        spec->kind = OPTK_PASSTHRU;
    } else if (is_word(w, "namelist") || is_word(w, "name")) {
        const bool single = is_word(w, "name");
        spec->kind = OPTK_NAMELIST;
        if (namelist_words(tok, spec, single)) return 197;
    } else {
        return 197;
    }
    return is_word(tok_get(tok, tok_delims), ")") ? 0 : 197;
}

// The tokenizer over the option specifications being read.
Tokenizer *spec_tok = nullptr;

}  // namespace

int option_varlist_spec(OptionSpec *spec, int is_varname) {
    return spec_tok != nullptr ? varlist_words(spec_tok, spec, is_varname != 0) : 197;
}

int option_numlist_spec(OptionSpec *spec) {
    return spec_tok != nullptr ? numlist_words(spec_tok, spec) : 197;
}

int option_specs_read(OptionSpecList *list) {
    list->count = 0;
    const char *value = macro_value("_options");
    if (value == nullptr) return 0;
    std::string text(value, strnlen(value, CLAUSE_SPEC_READ_MAX));
    macro_drop("_options");
    Tokenizer tok;
    tok_init(&tok, text.data());
    spec_tok = &tok;
    auto reset = on_scope_exit([] { spec_tok = nullptr; });
    for (const char *w = tok_get(&tok, tok_delims); w[0] != 0; w = tok_get(&tok, tok_delims)) {
        if (list->count >= OPTION_SPEC_MAX) return 197;
        OptionSpec *spec = &list->specs[list->count];
        std::memset(static_cast<void *>(spec), 0, sizeof *spec);
        spec->kind = OPTK_SWITCH;
        spec->default_number = system_missing;
        spec->upper_bound = system_missing;
        if (is_word(w, "*")) {
            spec->kind = OPTK_REST;
            ++list->count;
            continue;
        }
        const std::string token = w;
        const bool no_form = token.size() > 2 && token[0] == 'n' && token[1] == 'o';
        if (no_form) spec->value_a = 1;
        if (!copy_name(spec, token.c_str() + (no_form ? 2 : 0))) return 197;
        const char *next = tok_get(&tok, tok_delims);
        if (is_word(next, "+")) {
            spec->required = 1;
        } else if (is_word(next, "(")) {
            if (no_form && version_in_force >= 600) {
                spec->value_a = 0;
                if (!copy_name(spec, token.c_str())) return 197;
            }
            if (is_word(tok_get(&tok, tok_delims), "+")) spec->required = 1;
            else tok_unget(&tok);
            if (read_kind(&tok, spec)) return 197;
        } else {
            tok_unget(&tok);
        }
        ++list->count;
    }
    return 0;
}

int options_match(OptionSpecList *list, char *work, const char *sortindex, const char *byindex) {
    if (list->count == 0) return 0;
    ParseRecord *rec = &cmd_parse;
    Tokenizer tok;
    bool rest = false;
    for (int k = 0; k < list->count; ++k) {
        const OptionSpec &spec = list->specs[k];
        if (spec.kind == OPTK_REST) {
            rest = true;
            continue;
        }
        char key[RESULT_KEY_SIZE];
        macro_drop(result_macro_key(key, spec.name));
        std::string value;
        int rc = 0;
        switch (spec.kind) {
        case OPTK_SWITCH: {
            const int r = opt_switch(&tok, rec, spec.name, spec.min_abbrev, spec.value_a);
            if (r == spec.value_a) {
                if (spec.required) return err_option_required(spec.name, false);
            } else {
                value = r == 1 ? std::string(spec.name) : std::string("no") + spec.name;
            }
            break;
        }
        case OPTK_STRING: {
            const int size = line_max > 0 ? line_max : 1;
            if (spec.asis_or_ts)
                opt_text(&tok, rec, spec.name, spec.min_abbrev, work, size);
            else
                opt_words(&tok, rec, spec.name, spec.min_abbrev, work, size, line_max);
            if (work[0] == 0 && spec.required) return err_option_required(spec.name, true);
            value = work;
            break;
        }
        case OPTK_INTEGER: {
            const int r = opt_int(&tok, rec, spec.name, spec.min_abbrev, spec.value_a);
            if (spec.required && r == spec.value_a) {
                std::string typed = typed_argument(rec, spec);
                if (typed.size() > REQUIRED_WORDS_MAX) typed.resize(REQUIRED_WORDS_MAX);
                if (all_blank(typed)) return err_option_required(spec.name, true);
                return err_option_invalid(spec.name);
            }
            value = std::to_string(r);
            break;
        }
        case OPTK_REAL: {
            double x = spec.default_number;
            const int n = opt_numlist(&tok, rec, spec.name, spec.min_abbrev, &x, 1, false);
            if (spec.required && n == 0) {
                if (all_blank(typed_argument(rec, spec))) return err_option_required(spec.name, true);
                return err_option_invalid(spec.name);
            }
            if (n == 0) x = spec.default_number;
            value = format_real(x);
            break;
        }
        case OPTK_NUMLIST:
            rc = match_numlist(&tok, rec, spec);
            break;
        case OPTK_VARLIST:
            rc = match_varlist(&tok, rec, spec, work, sortindex, byindex, &value);
            break;
        case OPTK_PASSTHRU: {
            const int size = line_max > 0 ? line_max : 1;
            opt_text(&tok, rec, spec.name, spec.min_abbrev, work, size);
            if (work[0] == 0) {
                if (spec.required) return err_option_required(spec.name, true);
            } else {
                value = std::string(spec.name) + "(" + work + ")";
            }
            break;
        }
        case OPTK_NAMELIST:
            rc = match_namelist(&tok, rec, spec, &value);
            break;
        case OPTK_CILEVEL:
        case OPTK_CRLEVEL: {
            const bool cr = spec.kind == OPTK_CRLEVEL;
            rc = cr ? opt_clevel_named(&tok, rec, spec.name, spec.min_abbrev)
                    : opt_level_named(&tok, rec, spec.name, spec.min_abbrev);
            if (rc == 0) {
                char text[LEVEL_TEXT_SIZE];
                value = level_text(text, cr ? clevel_in_force : level_in_force);
            }
            break;
        }
        default:
            break;
        }
        if (rc) return rc;
        if (!value.empty())
            if (int s = store(spec.name, value)) return s;
    }
    if (rest)
        if (int rc = collect_rest(&tok, rec)) return rc;
    return opt_check_leftover(&tok, rec);
}
