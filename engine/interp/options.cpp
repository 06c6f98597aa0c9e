#include "engine/interp/options.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/interp/dispatch.h"
#include "engine/interp/errors.h"
#include "engine/interp/names.h"
#include "engine/interp/number_text.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/tokenizer.h"
#include "engine/interp/var_lookup.h"
#include "engine/output/int_text.h"
#include "engine/syntax/numlist.h"
#include "engine/syntax/parse_record.h"
#include "engine/syntax/varlist.h"
#include "engine/system/numeric_limits.h"
#include "engine/system/settings.h"

int32_t opt_last_index = 0;
double level_default = 95;
double clevel_default = 95;

namespace {

// Finds the first unconsumed option whose word abbreviates name (at least
// minabbrev characters) and whose form fits: with_arg needs "(" next, a
// switch anything else. A name in the wrong form is marked recognised and
// the search goes on. Returns the option's index, -1 when none; the
// tokenizer is left after the word (after "(" for an argument).
int find_option(Tokenizer *tok, ParseRecord *rec, const char *name, int minabbrev, bool with_arg,
                bool nocase) {
    opt_last_index = 0;
    for (int i = 0; i < rec->noptions; ++i) {
        if (rec->option_marks[i] & OPT_CONSUMED) continue;
        tok_init(tok, rec->options[i]);
        const char *word = tok_get(tok, tok_delims_nopm);
        const int match = nocase ? abbrev_match_nocase(word, name, minabbrev)
                                 : abbrev_match(word, name, minabbrev);
        if (!match) continue;
        rec->option_marks[i] |= OPT_RECOGNISED;
        const bool paren = std::strcmp(tok_get(tok, tok_delims_nopm), "(") == 0;
        if (paren != with_arg) continue;
        rec->option_marks[i] |= OPT_CONSUMED;
        opt_last_index = i + 1;
        return i;
    }
    return -1;
}

int switch_worker(Tokenizer *tok, ParseRecord *rec, const char *name, int minabbrev, int dflt,
                  bool nocase) {
    if (find_option(tok, rec, name, minabbrev, false, nocase) >= 0) return 1;
    char no_name[OPT_NO_NAME_MAX + 3];
    std::snprintf(no_name, sizeof no_name, "no%.*s", OPT_NO_NAME_MAX, name);
    if (find_option(tok, rec, no_name, minabbrev + 2, false, nocase) >= 0) return 0;
    return dflt;
}

// The raw argument of the option found at index i: from after "(" to the
// matching ")", cut to line_max - 1 characters. The tokenizer stands after
// the "(".
bool argument_text(Tokenizer *tok, std::string *out) {
    const char *start = tok->c_ptr;
    if (opt_skip_paren_arg(tok) != 0) return false;
    const char *close = tok->lc_ptr != nullptr ? tok->lc_ptr : tok->c_ptr;
    size_t len = static_cast<size_t>(close - start);
    if (line_max > 0 && len > static_cast<size_t>(line_max - 1)) len = static_cast<size_t>(line_max - 1);
    out->assign(start, len);
    return true;
}

int numbers_worker(Tokenizer *tok, ParseRecord *rec, const char *name, int minabbrev,
                   double *out, int maxcount, bool nocase) {
    const int i = find_option(tok, rec, name, minabbrev, true, nocase);
    if (i < 0) return 0;
    rec->option_marks[i] = OPT_RECOGNISED;
    int count = 0;
    for (;;) {
        double x;
        if (count >= maxcount || text_to_double(tok_get(tok, tok_delims_nopm), &x, true) != 0)
            return 0;
        out[count++] = x;
        const char *sep = tok_get(tok, tok_delims_nopm);
        if (std::strcmp(sep, ")") == 0) {
            rec->option_marks[i] = OPT_PARSED;
            return count;
        }
        if (std::strcmp(sep, ",") != 0) return 0;
    }
}

int integer_worker(Tokenizer *tok, ParseRecord *rec, const char *name, int minabbrev, int dflt,
                   double lo, double hi) {
    double x;
    if (numbers_worker(tok, rec, name, minabbrev, &x, 1, false) != 1) return dflt;
    if (std::floor(x) != x || x < lo || x > hi) {
        rec->option_marks[opt_last_index - 1] = OPT_RECOGNISED;
        return dflt;
    }
    return static_cast<int>(x);
}

int numlist_worker(Tokenizer *tok, ParseRecord *rec, const char *name, int minabbrev, double *out,
                   int maxcount, bool missing_ok, bool nocase) {
    if (maxcount <= 1) return numbers_worker(tok, rec, name, minabbrev, out, maxcount, nocase);
    const int i = find_option(tok, rec, name, minabbrev, true, nocase);
    if (i < 0) return 0;
    rec->option_marks[i] = OPT_RECOGNISED;
    const int n = numlist_parse_core(tok, out, 1, maxcount, missing_ok ? NL_MISSING_OK : 0,
                                     system_missing, system_missing, ")");
    if (n < 0) {
        numlist_error(-n, 0);
        return 0;
    }
    if (std::strcmp(tok_get(tok, tok_delims_nopm), ")") != 0) return 0;
    rec->option_marks[i] = OPT_PARSED;
    return n;
}

// Level texts: a valid one goes through the setter; an empty one (absent,
// or too long) restores the default.
int level_worker(Tokenizer *tok, ParseRecord *rec, const char *name, int minabbrev, bool credible) {
    double &in_force = credible ? clevel_in_force : level_in_force;
    const double dflt = credible ? clevel_default : level_default;
    std::string text;
    const int i = find_option(tok, rec, name, minabbrev, true, false);
    if (i >= 0) {
        rec->option_marks[i] = OPT_RECOGNISED;
        if (argument_text(tok, &text) && text.size() < OPT_LEVEL_TEXT_MAX)
            rec->option_marks[i] = OPT_PARSED;
        else
            text.clear();
    }
    if (text.empty()) {
        in_force = dflt;
        return 0;
    }
    double value = in_force;
    int rc = credible ? clevel_parse(&value, text.c_str(), true) : level_parse(&value, text.c_str(), true);
    if (rc == 0) in_force = value;
    return rc;
}

// Braces in an option word would be read as markup.
std::string tagl_escape(const char *s) {
    std::string out;
    for (; *s; ++s) {
        if (*s == '{')
            out += "{c -(}";
        else if (*s == '}')
            out += "{c )-}";
        else
            out += *s;
    }
    return out;
}

}  // namespace

int opt_switch(Tokenizer *tok, ParseRecord *rec, const char *name, int minabbrev, int dflt) {
    return switch_worker(tok, rec, name, minabbrev, dflt, false);
}

int opt_switch_nocase(Tokenizer *tok, const char *name, int minabbrev, int dflt) {
    return switch_worker(tok, &cmd_parse, name, minabbrev, dflt, true);
}

int opt_int(Tokenizer *tok, ParseRecord *rec, const char *name, int minabbrev, int dflt) {
    return integer_worker(tok, rec, name, minabbrev, dflt, -2147483648.0, 2147483647.0);
}

int opt_long(Tokenizer *tok, ParseRecord *rec, const char *name, int minabbrev, int dflt) {
    return integer_worker(tok, rec, name, minabbrev, dflt, -2147483647.0, 2147483620.0);
}

int opt_numbers(Tokenizer *tok, ParseRecord *rec, const char *name, int minabbrev, double *out,
                int maxcount, bool case_sensitive) {
    return numbers_worker(tok, rec, name, minabbrev, out, maxcount, !case_sensitive);
}

int opt_numlist(Tokenizer *tok, ParseRecord *rec, const char *name, int minabbrev, double *out,
                int maxcount, bool missing_ok) {
    return numlist_worker(tok, rec, name, minabbrev, out, maxcount, missing_ok, false);
}

int opt_numlist_nocase(Tokenizer *tok, const char *name, int minabbrev, double *out, int maxcount,
                       bool missing_ok) {
    return numlist_worker(tok, &cmd_parse, name, minabbrev, out, maxcount, missing_ok, true);
}

int opt_varlist(Tokenizer *tok, ParseRecord *rec, const char *name, int minabbrev,
                int32_t *vars_out, int max) {
    const int i = find_option(tok, rec, name, minabbrev, true, false);
    if (i < 0) return 0;
    rec->option_marks[i] = OPT_RECOGNISED;
    int32_t count = 0;
    if (varlist_parse_array(tok, vars_out, &count, max, ')') != 0) return 0;
    rec->option_marks[i] = OPT_PARSED;
    return count;
}

int opt_text(Tokenizer *tok, ParseRecord *rec, const char *name, int minabbrev, char *out,
             int outlen) {
    if (outlen > 0) out[0] = 0;
    const int i = find_option(tok, rec, name, minabbrev, true, false);
    if (i < 0) return 0;
    rec->option_marks[i] = OPT_RECOGNISED;
    std::string text;
    if (!argument_text(tok, &text) || text.size() >= static_cast<size_t>(outlen)) return 0;
    std::memcpy(out, text.c_str(), text.size() + 1);
    rec->option_marks[i] = OPT_PARSED;
    return 0;
}

int opt_words(Tokenizer *tok, ParseRecord *rec, const char *name, int minabbrev, char *out,
              int outlen, int maxwords) {
    if (outlen > 0) out[0] = 0;
    const int i = find_option(tok, rec, name, minabbrev, true, false);
    if (i < 0) return 0;
    rec->option_marks[i] = OPT_RECOGNISED;
    std::string text;
    if (!argument_text(tok, &text)) return 0;

    // Words split at blanks only; a quoted word gives its contents.
    std::string words;
    int nwords = 0;
    Tokenizer t;
    tok_init(&t, text.c_str());
    for (;;) {
        const char *at = tok_peek_nonblank(&t);
        if (*at == 0) break;
        std::string word;
        if (*at == '"' || (at[0] == '`' && at[1] == '"')) {
            char *start = nullptr, *end = nullptr, *after = nullptr;
            if (tok_quoted_extent(&t, at, &start, &end, &after) != 0) return 0;
            word.assign(start, end);
            tok_init(&t, after);
        } else {
            word = tok_get(&t, " ");
        }
        if (nwords == maxwords) return 0;
        const size_t next_len = words.size() + (nwords ? 1 : 0) + word.size();
        if (next_len >= static_cast<size_t>(outlen)) return 0;
        if (nwords) words += ' ';
        words += word;
        ++nwords;
    }
    std::memcpy(out, words.c_str(), words.size() + 1);
    rec->option_marks[i] = OPT_PARSED;
    return 0;
}

int opt_saving(Tokenizer *tok, ParseRecord *rec, int minabbrev, char *path_out, bool saving) {
    path_out[0] = 0;
    const int i = find_option(tok, rec, saving ? "saving" : "using", minabbrev, true, false);
    if (i < 0) return 0;
    rec->option_marks[i] = OPT_RECOGNISED;
    if (tok_get_filename(tok, path_out) != 0) {
        path_out[0] = 0;
        return 0;
    }
    const char *next = tok_get(tok, tok_delims);
    if (std::strcmp(next, ")") == 0) {
        rec->option_marks[i] = OPT_PARSED;
        return 1;
    }
    if (saving && std::strcmp(next, ",") == 0 &&
        std::strcmp(tok_get(tok, tok_delims), "replace") == 0 &&
        std::strcmp(tok_get(tok, tok_delims), ")") == 0) {
        rec->option_marks[i] = OPT_PARSED;
        return 2;
    }
    return 0;
}

int opt_clevel_named(Tokenizer *tok, ParseRecord *rec, const char *name, int minabbrev) {
    return level_worker(tok, rec, name, minabbrev, true);
}

int opt_clevel(Tokenizer *tok, ParseRecord *rec, int minabbrev) {
    return level_worker(tok, rec, "clevel", minabbrev, true);
}

int opt_level_named(Tokenizer *tok, ParseRecord *rec, const char *name, int minabbrev) {
    return level_worker(tok, rec, name, minabbrev, false);
}

int opt_level(Tokenizer *tok, ParseRecord *rec, int minabbrev) {
    return level_worker(tok, rec, "level", minabbrev, false);
}

int opt_scale(Tokenizer *tok, ParseRecord *rec, int default_kind, int minabbrev) {
    weight_assume_note(rec, default_kind);
    if (!rec->has_weight || !rec->old_weight) return rec->weight_kind == WEIGHT_AW;
    int result = 1;
    WeightType kind = WEIGHT_AW;
    if (find_option(tok, rec, "scale", minabbrev, false, false) < 0 &&
        find_option(tok, rec, "noscale", minabbrev + 2, false, false) >= 0) {
        kind = WEIGHT_FW;
        result = 0;
    }
    rec->weight_kind = kind;
    rec->weight_kind2 = kind;
    return result;
}

int opt_check_leftover(Tokenizer *tok, ParseRecord *rec) {
    for (int i = 0; i < rec->noptions; ++i) {
        const uint8_t mark = rec->option_marks[i];
        if (mark & OPT_CONSUMED) continue;
        tok_init(tok, rec->options[i]);
        std::string word = tok_get(tok, tok_delims_nopm);
        const bool paren = std::strcmp(tok_get(tok, tok_delims_nopm), "(") == 0;
        out_class = OUT_ERROR;
        out_apply_class();
        std::string text = "option {bf:" + tagl_escape(word.c_str()) + (paren ? "()" : "") + "} " +
                           ((mark & OPT_RECOGNISED) ? "incorrectly specified\n" : "not allowed\n");
        out_tagl(text.c_str());
        return 198;
    }
    return 0;
}

void opt_clear_marks(ParseRecord *rec) {
    for (int i = 0; i < PARSE_MAX_OPTIONS; ++i) rec->option_marks[i] = 0;
}

int check_range_int(const char *label, int n, int lo, int hi) {
    if (n >= lo && n <= hi) return 0;
    char text[256];
    std::snprintf(text, sizeof text, "%s must be between %d and %d", label ? label : "", lo, hi);
    out_class = OUT_ERROR;
    out_text(text);
    out_newline();
    return 198;
}

int check_range_real(const char *label, double x, double lo, double hi) {
    if (!(x < lo || x > hi)) return 0;
    char text[512];
    std::snprintf(text, sizeof text, "%s must be between %5.3f and %5.3f", label ? label : "", lo,
                  hi);
    out_class = OUT_ERROR;
    out_text(text);
    out_newline();
    return 198;
}

int check_obs_number(const char *optname, int n, int lo, int hi) {
    if (n >= lo && n <= hi) return 0;
    out_class = OUT_ERROR;
    out_apply_class();
    std::string text;
    if (optname != nullptr) text += "option {bf:" + tagl_escape(optname) + "()}, ";
    char lo_text[INT_TEXT_COMMAS_WIDTH_MAX + 1], hi_text[INT_TEXT_COMMAS_WIDTH_MAX + 1];
    int_text_commas(lo_text, 0, lo);
    int_text_commas(hi_text, 0, hi);
    text += "observation number out of range\n{p 4 4 2}\nObservation number must be between\n";
    text += std::string(lo_text) + "\nand\n" + hi_text + ".\n";
    if (std::strchr(lo_text, ',') || std::strchr(hi_text, ','))
        text += "(Observation numbers are typed\nwithout commas.)\n";
    text += "{p_end}\n";
    out_tagl(text.c_str());
    return 198;
}
