// set handlers whose value is a text: number formats, locales, scheme,
// library list, paths, prefix and margins lists.
#include <unicode/locid.h>
#include <unicode/uloc.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/data/file_services.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/names.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/tokenizer.h"
#include "engine/output/display_format.h"
#include "engine/output/text_ops.h"
#include "engine/system/prefs_store.h"
#include "engine/system/set_cmd.h"
#include "engine/system/settings.h"
#include "engine/system/sort_tiebreak.h"
#include "engine/system/ui_resources.h"

namespace {

// Delimiters of path-like texts.
constexpr char PATH_DELIMS[] = " \"'`;,<>()=[]{}|";
constexpr char CURSCM_DELIMS[] = " \"'`:;,={}";
constexpr char FORMAT_DELIMS[] = ", ";

void note_recorded_plain(const char *name) {
    std::string t = std::string("({cmd}set ") + name + " preference recorded)";
    out_class = OUT_TEXT;
    out_tagl(t.c_str());
    out_newline();
}

int invalid_format() {
    err_line("invalid numeric format");
    return 7;
}

// The three-letter language code of a locale name ("" when none).
std::string iso3_language(const char *name) {
    icu::Locale loc(name);
    const char *l = loc.getISO3Language();
    return l ? l : "";
}

std::string locale_default_name() {
    const char *d = uloc_getDefault();
    return d ? d : "";
}

// The locale token: a comma is put back and gives ""; at most 199 bytes,
// without a leading double quote.
std::string read_locale_token() {
    std::string t = tok_get(&cmd_tok, tok_delims_nopm);
    if (t == ",") {
        tok_unget(&cmd_tok);
        return "";
    }
    if (!t.empty() && t[0] == '"') t.erase(0, 1);
    if (t.size() > static_cast<size_t>(LOCALE_UI_MAX)) t.resize(LOCALE_UI_MAX);
    return t;
}

bool locale_valid(const std::string &t) {
    std::string l = iso3_language(t.c_str());
    return !l.empty() && l.size() < 80;
}

int invalid_locale(const std::string &t) {
    std::string m = "invalid locale {bf:" + t + "}";
    out_class = OUT_ERROR;
    out_tagl(m.c_str());
    out_newline();
    return 198;
}

// A text token read with the path delimiters, leading double quote dropped.
int read_path_token(std::string *out) {
    std::string t = tok_get(&cmd_tok, PATH_DELIMS);
    if (!t.empty() && t[0] == '"') t.erase(0, 1);
    if (t.size() > static_cast<size_t>(PATH_SETTING_MAX)) return error(198);
    *out = t;
    return 0;
}

}  // namespace

int set_number_format(char which) {
    char *setting;
    const char *name;
    int widest;
    switch (which) {
    case 'c': setting = cformat; name = "cformat"; widest = 9; break;
    case 'p': setting = pformat; name = "pformat"; widest = 5; break;
    case 's': setting = sformat; name = "sformat"; widest = 8; break;
    default: return 9000;
    }
    std::string fmt = tok_get(&cmd_tok, FORMAT_DELIMS);
    if (fmt == ",") {
        tok_unget(&cmd_tok);
        fmt.clear();
    } else if (!fmt.empty()) {
        if (fmt.size() > static_cast<size_t>(NUMBER_FORMAT_MAX)) return invalid_format();
        if (fmt.find('.') == std::string::npos) {
            std::string next = tok_get(&cmd_tok, FORMAT_DELIMS);
            if (next == ",") {
                fmt += ",";
                fmt += tok_get(&cmd_tok, FORMAT_DELIMS);
                if (fmt.size() > static_cast<size_t>(NUMBER_FORMAT_MAX)) return invalid_format();
            }
        }
    }
    if (!fmt.empty()) {
        if (fmt_parse(fmt.c_str(), FMT_MODE_NUMERIC, nullptr) != 0) return invalid_format();
        if (fmt_width(fmt.c_str()) > widest) {
            std::string m = std::string("invalid ") + name + ";";
            err_line(m.c_str());
            err_line("width too large");
            return 198;
        }
    }
    std::snprintf(setting, NUMBER_FORMAT_MAX + 1, "%s", fmt.c_str());
    int perm = 0;
    int rc = set_read_rest(true, &perm);
    if (rc != 0) return rc;
    if (perm) {
        if (!fmt.empty()) pref_set(pref_current, SET_PREF_SECTION, name, fmt.c_str());
        else pref_delete(pref_current, SET_PREF_SECTION, name);
        note_recorded_plain(name);
    }
    return out_break;
}

int set_locale_ui() {
    std::string t = read_locale_token();
    bool asked_default = false;
    if (t == "default") {
        t = locale_default_name();
        asked_default = true;
    }
    // permanently is in force unless its negative form is given.
    int perm = 0;
    int rc = set_read_rest(true, &perm, 1);
    if (rc != 0) return rc;
    if (!locale_valid(t)) return invalid_locale(t);
    std::snprintf(locale_ui, sizeof locale_ui, "%s", t.c_str());
    ui_locale_set(locale_ui);
    if (perm) {
        pref_set(pref_current, "localization", "locale_ui", asked_default ? "" : t.c_str());
        out_class = OUT_TEXT;
        out_tagl("({cmd:locale_ui} preference recorded; restart required to take effect)");
        out_newline();
    }
    return 0;
}

int set_locale_functions() {
    std::string t = read_locale_token();
    int perm = 0;
    int rc = set_read_rest(true, &perm);
    if (rc != 0) return rc;
    for (char &c : t)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    bool asked_default = false;
    if (t == "default") {
        t = locale_default_name();
        asked_default = true;
    } else if (!locale_valid(t)) {
        return invalid_locale(t);
    }
    if (t.size() > static_cast<size_t>(LOCALE_FUNCTIONS_MAX)) {
        err_line("failed to update the function locale setting");
        return 198;
    }
    locale_functions_set(t.c_str());
    if (perm) {
        pref_set(pref_current, "icu", "locale_functions", asked_default ? "" : t.c_str());
        set_note_recorded("locale_functions");
    }
    return 0;
}

int set_scheme() {
    std::string t = tok_get(&cmd_tok, tok_delims);
    if (t.empty()) return error(198);
    int rc = name_check(t.c_str(), true);
    if (rc != 0) return rc;
    char found[PATH_SERVICE_BUF];
    std::string stem = "scheme-" + t;
    if (!adopath_find_file(stem.c_str(), "scheme", 1, found) &&
        !adopath_find_file(t.c_str(), "scheme", 1, found)) {
        std::string m = "scheme " + t + " not found";
        err_line(m.c_str());
        return 111;
    }
    int perm = 0;
    rc = set_read_rest(true, &perm);
    if (rc != 0) return rc;
    std::snprintf(scheme_name, sizeof scheme_name, "%s", t.c_str());
    if (perm) {
        pref_set(pref_current, SET_PREF_SECTION, "scheme", scheme_name);
        set_note_recorded("scheme");
    }
    return 0;
}

int set_curscm() {
    std::string t = tok_get(&cmd_tok, CURSCM_DELIMS);
    if (t.size() > static_cast<size_t>(SCHEME_NAME_MAX)) return error(198);
    int rc = set_read_rest(false, nullptr);
    if (rc != 0) return rc;
    std::snprintf(curscm, sizeof curscm, "%s", t.c_str());
    return 0;
}

int set_tolvalibs() {
    char *start = nullptr, *end = nullptr, *after = nullptr;
    tok_skip_blanks(&cmd_tok);
    if (tok_quoted_extent(&cmd_tok, cmd_tok.c_ptr, &start, &end, &after) != 0 || !start)
        return error(198);
    // The text between the quotes.
    std::string text(start, static_cast<size_t>(end - start));
    cmd_tok.c_ptr = after;
    if (tok_get(&cmd_tok, tok_delims)[0] != '\0') return error(198);
    size_t b = text.find_first_not_of(' ');
    size_t e = text.find_last_not_of(' ');
    text = b == std::string::npos ? "" : text.substr(b, e - b + 1);
    if (text.size() > static_cast<size_t>(TOLVALIBS_MAX)) return error(198);
    // An empty list is rebuilt from the ado path by the Tolva library search.
    tolvalibs = text;
    return 0;
}

int set_uncompress() {
    std::string path;
    int rc = read_path_token(&path);
    if (rc != 0) return rc;
    rc = set_read_rest(false, nullptr);
    if (rc != 0) return rc;
    if (!file_exists(path.c_str())) {
        out_class = OUT_ERROR;
        out_newline();
        out_text((path + " is not a valid path.").c_str());
        out_newline();
        return 601;
    }
    uncompress_path = path;
    set_note_recorded("uncompress");
    return 0;
}

int set_sortseed() {
    // A sign belongs to the number.
    std::string t = tok_get(&cmd_tok, tok_delims_nopm);
    if (t.empty()) return error(198);
    if (tok_get(&cmd_tok, tok_delims)[0] != '\0') return error(198);
    return sortseed_parse(t.c_str());
}

int set_prefix(bool old_form) {
    if (old_form) {
        char name[TOK_FILENAME_MAX + 1];
        int rc = tok_get_filename(&cmd_tok, name);
        if (rc != 0) {
            if (name[0] != '\0') return error(rc);
            name[0] = '\0';
        }
        rc = set_read_rest(false, nullptr);
        if (rc != 0) return rc;
        path_prefix = name;
        return 0;
    }
    tok_skip_blanks(&cmd_tok);
    std::string rest = cmd_tok.c_ptr;
    while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t')) rest.pop_back();
    if (rest.empty()) return err_found_where_expected("", 0, "prefix name", 0);
    if (rest.size() > 128) {
        err_line("invalid prefix name");
        return 198;
    }
    int rc = name_check(rest.c_str(), true);
    if (rc != 0) return rc;
    cmd_tok.c_ptr += std::strlen(cmd_tok.c_ptr);
    prefix_setting = prefix_setting.empty() ? rest : prefix_setting + " " + rest;
    return 0;
}

// Matrix-stripe parsing is not built: the element is taken as one plain
// name, and the forms the lists refuse are recognised by their marks.
int set_margins_list(int which) {
    static const char *const expected[] = {"atvar name", "dxvar name", "mvar name", "revar name"};
    std::string *lists[] = {&marginsatvars, &marginsdxvars, &marginsmvars, &marginsrevars};
    if (which < 0 || which > 3) return 9000;
    tok_skip_blanks(&cmd_tok);
    std::string rest = cmd_tok.c_ptr;
    while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t')) rest.pop_back();
    if (rest.empty()) return err_found_where_expected("", 0, expected[which], 0);
    const char *refusal = nullptr;
    if (rest.compare(0, 2, "e.") == 0) refusal = "e. operator not allowed";
    else if (rest.find('#') != std::string::npos) refusal = "interactions not allowed";
    else if (rest.find('*') != std::string::npos) refusal = "products not allowed";
    if (refusal) {
        err_line(refusal);
        return 198;
    }
    std::string name = tok_get(&cmd_tok, tok_delims);
    if (tok_get(&cmd_tok, tok_delims)[0] != '\0') return error(198);
    int rc = name_check(name.c_str(), true);
    if (rc != 0) return rc;
    if (name.size() > 150) name.resize(150);
    std::string &list = *lists[which];
    list = list.empty() ? name : list + " " + name;
    return 0;
}
