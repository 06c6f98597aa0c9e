// set handlers for switches with their own rules and for word choices.
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/data/ds_changes.h"
#include "engine/data/storage_type.h"
#include "engine/interp/dispatch.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/number_text.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/tokenizer.h"
#include "engine/output/number_format.h"
#include "engine/system/prefs_store.h"
#include "engine/system/profiler.h"
#include "engine/system/set_cmd.h"
#include "engine/system/settings.h"
#include "engine/system/startup.h"

namespace {

void note_recorded_plain(const char *name) {
    // This note spells the command style as a bare {cmd} directive.
    std::string t = std::string("({cmd}set ") + name + " preference recorded)";
    out_class = OUT_TEXT;
    out_tagl(t.c_str());
    out_newline();
}

// A word choice: its words with codes, minimum lengths (0 whole), the
// failure, and where the code goes.
struct Word {
    const char *word;
    int min;
    int code;
};

enum Failure { F_ERROR198, F_REQUIRED, F_FOUND, F_LOGTYPE };

struct WordChoice {
    const char *name;
    Word words[4];
    int nwords;
    Failure failure;
    const char *expected;
};

const WordChoice WORD_CHOICES[] = {
    {"dp", {{"period", 3, 0}, {"comma", 3, 1}}, 2, F_ERROR198, nullptr},
    {"emptycells", {{"drop", 0, 0}, {"keep", 0, 1}}, 2, F_REQUIRED, "keep or drop"},
    {"importcase",
     {{"preserve", 0, 0}, {"lower", 0, 1}, {"upper", 0, 2}, {"cmddefault", 0, 3}},
     4, F_FOUND, "{cmd:preserve}, {cmd:lower}, {cmd:upper} or {cmd:cmddefault}"},
    {"logtype", {{"text", 1, 1}, {"tagl", 1, 2}}, 2, F_LOGTYPE, nullptr},
    {"tolvafavor", {{"space", 0, 0}, {"speed", 0, 1}}, 2, F_ERROR198, nullptr},
    {"odbcmgr", {{"iodbc", 0, 1}, {"unixodbc", 0, 2}}, 2, F_FOUND, "{cmd:iodbc} or {cmd:unixodbc}"},
    {"odbcdriver", {{"ansi", 0, 1}, {"unicode", 0, 2}, {"default", 0, 3}}, 3, F_FOUND,
     "{cmd:unicode}, {cmd:ansi}, or {cmd:default}"},
    {"searchdefault", {{"local", 0, 1}, {"net", 0, 2}, {"all", 0, 3}}, 3, F_FOUND,
     "{cmd:local}, {cmd:net}, or {cmd:all}"},
};

bool word_matches(const Word &w, const char *t) {
    if (w.min == 0) return std::strcmp(t, w.word) == 0;
    return abbrev_match(t, w.word, w.min) != 0;
}

void store_choice(const char *name, int code) {
    if (std::strcmp(name, "dp") == 0) {
        dp_comma = static_cast<uint8_t>(code);
        // The data windows redraw their numbers.
        ds_format_count++;
    } else if (std::strcmp(name, "emptycells") == 0) {
        emptycells = static_cast<uint8_t>(code);
    } else if (std::strcmp(name, "importcase") == 0) {
        importcase = code;
    } else if (std::strcmp(name, "logtype") == 0) {
        logtype = code;
    } else if (std::strcmp(name, "tolvafavor") == 0) {
        tolvafavor = static_cast<uint8_t>(code);
    } else if (std::strcmp(name, "odbcmgr") == 0) {
        odbcmgr = code;
    } else if (std::strcmp(name, "odbcdriver") == 0) {
        odbcdriver = code;
    } else if (std::strcmp(name, "searchdefault") == 0) {
        searchdefault = code;
    }
}

}  // namespace

int set_word_choice(const char *name) {
    const WordChoice *wc = nullptr;
    for (const WordChoice &c : WORD_CHOICES)
        if (std::strcmp(c.name, name) == 0) wc = &c;
    if (!wc) return error(9000);
    std::string t = tok_get(&cmd_tok, tok_delims);
    int code = -1;
    for (int i = 0; i < wc->nwords && code < 0; i++)
        if (!t.empty() && word_matches(wc->words[i], t.c_str())) code = wc->words[i].code;
    if (code < 0) {
        switch (wc->failure) {
        case F_ERROR198: return error(198);
        case F_REQUIRED: return err_required(wc->expected);
        case F_FOUND: return err_found_where_expected(t.c_str(), 1, wc->expected, 0);
        case F_LOGTYPE:
            out_error("syntax error:  the valid valid default logtypes are ");
            out_tagl("{wh:text} and {wh:tagl}");
            out_newline();
            return 198;
        }
    }
    int perm = 0;
    int rc = set_read_rest(true, &perm);
    if (rc != 0) return rc;
    store_choice(name, code);
    if (perm) {
        pref_set_int(SET_PREF_SECTION, name, code);
        if (std::strcmp(name, "emptycells") == 0) {
            out_class = OUT_TEXT;
            out_tagl("({bf:set emptycells} preference recorded)");
            out_newline();
        } else {
            set_note_recorded(name);
        }
    }
    return out_break;
}

int set_rng() {
    std::string t = tok_get(&cmd_tok, tok_delims);
    int code = 0;
    if (t == "default") code = RNG_DEFAULT;
    else if (t == "kiss32") code = RNG_KISS32;
    else if (t == "mt64") code = RNG_MT64;
    else return err_found_where_expected(t.c_str(), 1, "{cmd:default}, {cmd:mt64}, or {cmd:kiss32}", 0);
    int rc = set_read_rest(false, nullptr);
    if (rc != 0) return rc;
    rng_setting = code;
    return out_break;
}

int set_fv_display(char which) {
    char *setting;
    const char *name;
    switch (which) {
    case 'b': setting = showbaselevels; name = "showbaselevels"; break;
    case 'e': setting = showemptycells; name = "showemptycells"; break;
    case 'o': setting = showomitted; name = "showomitted"; break;
    case 'l': setting = lstretch; name = "lstretch"; break;
    default: return 9000;
    }
    std::string t = tok_get(&cmd_tok, tok_delims);
    const char *value;
    if (t == "off") value = "off";
    else if (t == "on") value = "on";
    else if (which == 'b' && t == "all") value = "all";
    else if (t == ",") {
        tok_unget(&cmd_tok);
        value = "";
    } else if (t.empty()) value = "";
    else return err_required(which == 'b' ? "on, off, or all" : "on or off");
    int perm = 0;
    int rc = set_read_rest(true, &perm);
    if (rc != 0) return rc;
    if (perm) {
        if (value[0]) pref_set(pref_current, SET_PREF_SECTION, name, value);
        else pref_delete(pref_current, SET_PREF_SECTION, name);
        note_recorded_plain(name);
    }
    std::snprintf(setting, FV_DISPLAY_SIZE, "%s", value);
    return out_break;
}

int set_fv_wrap(const char *word) {
    int perm = 0;
    int rc;
    if (std::strcmp(word, "fvwrap") == 0) {
        const char *t = tok_get(&cmd_tok, tok_delims_nopm);
        if (t[0] == '\0') return err_found_where_expected("", 0, "number", 0);
        int32_t v;
        if (text_to_long(t, &v) != 0) return err_found_where_expected(t, 0, "number", 0);
        fvwrap = v < 2 ? 1 : v;
        rc = set_read_rest(true, &perm);
        if (rc != 0) return rc;
        if (perm) {
            pref_set_int(SET_PREF_SECTION, "fvwrap", fvwrap);
            set_note_recorded("fvwrap");
        }
        return out_break;
    }
    if (std::strcmp(word, "fvwrapon") == 0) {
        for (;;) {
            std::string t = tok_get(&cmd_tok, tok_delims);
            if (t.empty()) {
                err_line("word or width required");
                return 198;
            }
            if (t == "width") {
                fvwrapon = 1;
                break;
            }
            if (t == "word") {
                fvwrapon = 0;
                break;
            }
        }
        rc = set_read_rest(true, &perm);
        if (rc != 0) return rc;
        if (perm) {
            pref_set_int(SET_PREF_SECTION, "fvwrapon", fvwrapon);
            set_note_recorded("fvwrapon");
        }
        return out_break;
    }
    if (std::strcmp(word, "fvlabel") == 0) {
        std::string t = tok_get(&cmd_tok, tok_delims);
        if (t == "off") fvlabel = 0;
        else if (t == "on") fvlabel = 1;
        else if (t == ",") tok_unget(&cmd_tok);
        else return err_required("on or off");
        rc = set_read_rest(true, &perm);
        if (rc != 0) return rc;
        if (perm) {
            pref_set_int(SET_PREF_SECTION, "fvlabel", fvlabel ? 1 : 0);
            note_recorded_plain("fvlabel");
        }
        return out_break;
    }
    return err_not_allowed(word);
}

int set_usecharalignment() {
    std::string t = tok_get(&cmd_tok, tok_delims);
    uint8_t v;
    if (t.empty()) {
        out_class = OUT_TEXT;
        out_tagl(usecharalignment ? "({cmd:usecharalignment} is currently on)"
                                  : "({cmd:usecharalignment} is currently off)");
        out_newline();
        return err_required("on or off");
    }
    if (t == "on") v = 1;
    else if (t == "off") v = 0;
    else return err_required("on or off");
    int perm = 0;
    int rc = set_read_rest(true, &perm);
    if (rc != 0) return rc;
    usecharalignment = v;
    if (perm) {
        pref_set_int(SET_PREF_SECTION, "usecharalignment", v);
        set_note_recorded("usecharalignment");
    }
    return 0;
}

int set_graphics() {
    uint8_t v;
    int rc = set_read_onoff(&v);
    if (rc != 0) return rc;
    rc = set_read_rest(false, nullptr);
    if (rc != 0) return rc;
    // The console program has no graph window to close.
    graphics = v;
    return 0;
}

int set_dlgcert() {
    uint8_t v;
    int rc = set_read_onoff(&v);
    if (rc != 0) return rc;
    dlgcert = v;
    return 0;
}

int set_profiling() {
    int rc = parse_on_off(&cmd_tok, &profiling, true);
    if (rc != 0 || !profiling) return rc;
    return profiler_start();
}

int set_printcolor(const char *name, int *setting) {
    std::string t = tok_get(&cmd_tok, tok_delims);
    if (t.empty()) return error(198);
    int code = -1;
    if (abbrev_match(t.c_str(), "automatic", 4)) code = 0;
    else if (t == "asis") code = 1;
    else if (t == "gs1") code = 2;
    else if (t == "gs2") code = 3;
    else if (t == "gs3") code = 4;
    if (code < 0) {
        std::string l1 = std::string("invalid ") + name + " value";
        std::string l2 = std::string("    ") + name + " may be -automatic-, -asis-, -gs1-, -gs2-, or -gs3-";
        err_line(l1.c_str());
        err_line(l2.c_str());
        return 198;
    }
    int perm = 0;
    int rc = set_read_rest(true, &perm);
    if (rc != 0) return rc;
    if (perm) {
        pref_set_int(SET_PREF_SECTION, name, code);
        set_note_recorded(name);
    }
    *setting = code;
    return out_break;
}

int set_output() {
    const char *tok = tok_get(&cmd_tok, tok_delims);
    if (tok[0] == '\0') return error(198);
    char t[8];
    std::snprintf(t, sizeof t, "%s", tok);
    int rc = set_read_rest(false, nullptr);
    if (rc != 0) return rc;
    if (abbrev_match(t, "proc", 1)) output_setting = 0;
    else if (abbrev_match(t, "inform", 1)) output_setting = 2;
    else if (abbrev_match(t, "error", 1)) output_setting = 3;
    else return err_not_allowed(t);
    return out_break;
}

int set_type() {
    std::string t = tok_get(&cmd_tok, tok_delims);
    StorageType st = t.empty() ? ST_NONE : vartype_from_name(t.c_str());
    if (st == ST_NONE) return err_found_where_expected(t.c_str(), 1, "'float' or 'double'", 0);
    int perm = 0;
    int rc = set_read_rest(true, &perm);
    if (rc != 0) return rc;
    if (version_in_force >= 800 && st != ST_FLOAT && st != ST_DOUBLE) {
        std::string msg = std::string("-set type- may not be set to ") + vartype_name(st) +
                          "; float and double are allowed";
        err_line(msg.c_str());
        return 198;
    }
    default_storage_type = st;
    if (perm) {
        pref_set_int(SET_PREF_SECTION, "type", st);
        set_note_recorded("type");
    }
    return out_break;
}
