// set handlers whose value is a number: bounded integers, levels, the
// output width and page length, --more--, and the generator seeds.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/expr/math_kernels.h"
#include "engine/expr/rng_functions.h"
#include "engine/expr/rng_kiss32.h"
#include "engine/interp/dispatch.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/macro_store.h"
#include "engine/interp/names.h"
#include "engine/interp/number_text.h"
#include "engine/interp/options.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/tokenizer.h"
#include "engine/output/more_switch.h"
#include "engine/output/ostream.h"
#include "engine/system/mt64.h"
#include "engine/system/prefs_store.h"
#include "engine/system/set_cmd.h"
#include "engine/system/settings.h"

namespace {

struct IntOption {
    const char *name;
    int lo, hi;
    bool options;  // permanently accepted
    int *setting;
};

const IntOption INT_OPTIONS[] = {
    {"adosize", 10, 10000, true, &adosize},
    {"tolvacache", 10, 5000, true, &tolvacache},
    {"maxiter", 0, 16000, true, &maxiter},
    {"maxdb", 5, 500, true, &maxdb},
    {"linegap", 0, 10, false, &linegap},
    {"scrollbufsize", 10000, 2048000, false, &scrollbufsize},
};

// Dialog boxes are not built; none is ever loaded.
int dialogs_loaded() { return 0; }

// The number token; 198 with the found-where-expected message.
int read_number_token(int32_t *out) {
    const char *t = tok_get(&cmd_tok, tok_delims_nopm);
    if (t[0] == '\0') return err_found_where_expected("", 0, "number", 0);
    if (text_to_long(t, out) != 0) return err_found_where_expected(t, 0, "number", 0);
    return 0;
}

int found_integer(const char *t) {
    char msg[TOK_BUF_SIZE + 64];
    std::snprintf(msg, sizeof msg, "'%s' found where %s expected", t, "integer");
    return err_line(msg, 198);
}

}  // namespace

int set_int_option(const char *name) {
    const IntOption *opt = nullptr;
    for (const IntOption &o : INT_OPTIONS)
        if (std::strcmp(o.name, name) == 0) opt = &o;
    if (!opt) return error(9000);
    int32_t v;
    int rc = read_number_token(&v);
    if (rc != 0) return rc;
    int perm = 0;
    rc = set_read_rest(opt->options, opt->options ? &perm : nullptr);
    if (rc != 0) return rc;
    rc = check_range_int(opt->name, v, opt->lo, opt->hi);
    if (rc != 0) return rc;
    if (opt->setting == &maxdb && dialogs_loaded() > 0) {
        err_line("all dialogs must be cleared before using -set maxdb-; type -discard-");
        return 110;
    }
    *opt->setting = v;
    if (opt->setting == &linegap) {
        set_note_recorded("linegap");
        return 0;
    }
    if (opt->setting == &scrollbufsize) {
        out_class = OUT_TEXT;
        out_tagl("({cmd:set scrollbufsize} will take effect the next time you launch Kelvo)");
        out_newline();
        return 0;
    }
    if (perm) {
        pref_set_int(SET_PREF_SECTION, opt->name, v);
        set_note_recorded(opt->name);
    }
    return 0;
}

int set_reventries() {
    const char *t = tok_get(&cmd_tok, tok_delims_nopm);
    if (t[0] == '\0') return error(198);
    int v;
    if (text_to_int(t, &v) != 0) return found_integer(t);
    if (v <= 0) return error(198);
    if (v < 5 || v > 32000) {
        err_line("-set reventries- must be between 5 and 32000");
        return 198;
    }
    int perm = 0;
    int rc = set_read_rest(true, &perm);
    if (rc != 0) return rc;
    reventries = v;
    // The Review window learns its capacity here once it exists.
    if (perm) {
        pref_set_int(SET_PREF_SECTION, "reventries", v);
        set_note_recorded("reventries");
    }
    return 0;
}

int set_parse_int(int *out, int *dst, int flags) {
    const char *t = tok_get(&cmd_tok, tok_delims_nopm);
    if (t[0] == '\0') return error(198);
    int v;
    if (text_to_int(t, &v) != 0) return found_integer(t);
    if (flags & 1) {
        int rc = set_read_rest(false, nullptr);
        if (rc != 0) return rc;
    }
    if ((v < 0 && !(flags & 2)) || (v == 0 && !(flags & 8))) return error(198);
    *out = v;
    if (!dst) return 0;
    if (!(flags & 16) && (v < -32768 || v > 32766)) return error(1000);
    *dst = v;
    return 0;
}

int set_textsize() {
    int v;
    int rc = set_parse_int(&v, nullptr, 1 | 2 | 8);
    if (rc != 0) return rc;
    rc = check_range_int("textsize", v, 1, 400);
    if (rc != 0) return rc;
    textsize_setting = v;
    return 0;
}

int set_pollrate(bool rate) {
    int v;
    int rc = set_parse_int(&v, nullptr, 1);
    if (rc != 0) return rc;
    if (rate) {
        pollrate = v;
        pollrate_coarse = v > 214748364 ? 2147483647 : 10 * v;
    } else {
        polltime = v;
    }
    return 0;
}

int set_seed0() {
    int v;
    int rc = set_parse_int(&v, nullptr, 1 | 2 | 8);
    if (rc != 0) return rc;
    if (v == 0) {
        seed0_value = SEED0_DEFAULT;
    } else {
        long m = v < 0 ? -static_cast<long>(v) : v;
        seed0_value = static_cast<int>((m & ~1L) + 1);
    }
    lcg_seed(seed0_value);
    return 0;
}

int set_linesize_pagesize(bool word_read, const char *word_in) {
    char word[10];
    if (word_read) {
        std::snprintf(word, sizeof word, "%s", word_in);
    } else {
        const char *t = tok_get(&cmd_tok, tok_delims);
        if (t[0] == '\0') return error(198);
        std::snprintf(word, sizeof word, "%s", t);
    }
    const char *t = tok_get(&cmd_tok, tok_delims_nopm);
    if (t[0] == '\0') return error(198);
    int v;
    if (text_to_int(t, &v) != 0) return found_integer(t);
    int rc = set_read_rest(false, nullptr);
    if (rc != 0) return rc;
    if (v < 0) return error(198);
    if (v >= 32767) return error(1000);
    if (abbrev_match(word, "linesize", 1)) {
        const bool old = version_in_force <= 600;
        rc = check_range_int("linesize", v, old ? 10 : 40, old ? 32000 : 255);
        if (rc != 0) return rc;
        if (main_results_stream) {
            ostream_set_width(main_results_stream, v);
            linesize = main_results_stream->width;
        } else {
            linesize = v < 40 ? 40 : (v > 255 ? 255 : v);
        }
        return 0;
    }
    if (abbrev_match(word, "pagesize", 1)) {
        rc = check_range_int("pagesize", v, 0, 32000);
        if (rc != 0) return rc;
        pagesize = v;
        if (main_results_stream) main_results_stream->page_len = v;
        return 0;
    }
    return err_not_allowed(word);
}

int set_more() {
    const char *t = tok_get(&cmd_tok, tok_delims_nopm);
    if (t[0] == '\0') return err_required("on or off");
    int v;
    if (std::strcmp(t, "on") == 0) {
        v = 0;
    } else if (std::strcmp(t, "off") == 0) {
        v = 1;
    } else {
        if (text_to_int(t, &v) != 0) return err_required("on or off");
        int rc = check_range_int("more", v, 0, 30000);
        if (rc != 0) return rc;
    }
    int perm = 0;
    int rc = set_read_rest(true, &perm);
    if (rc != 0) return rc;
    if (v != 0 && v != 1 && perm) {
        err_line("old syntax -set more #- may not be combined with permanent option");
        return 198;
    }
    more_flag = v;
    more_set_off(v == 1 ? 1 : 0);
    if (perm) {
        pref_set_int(SET_PREF_SECTION, "more", v);
        set_note_recorded("more");
    }
    return 0;
}

int set_level(bool credible) {
    const char *name = credible ? "clevel" : "level";
    const char *t = tok_get(&cmd_tok, tok_delims_nopm);
    if (t[0] == '\0') return err_found_where_expected("", 0, "number", 0);
    if (std::strlen(t) > 128) {
        err_line(credible ? "clevel too long" : "level too long");
        return 198;
    }
    std::string text = t;
    int perm = 0;
    int rc = set_read_rest(true, &perm);
    if (rc != 0) return rc;
    double v;
    rc = credible ? clevel_parse(&v, text.c_str(), true) : level_parse(&v, text.c_str(), true);
    if (rc != 0) return rc;
    double &in_force = credible ? clevel_in_force : level_in_force;
    if (v == in_force) return 0;
    in_force = v;
    if (credible) {
        clevel_default = v;
    } else {
        level_default = v;
        macro_set("S_level", text.c_str());
    }
    if (perm) {
        pref_set(pref_current, SET_PREF_SECTION, credible ? "credlevel" : "cilevel", text.c_str());
        set_note_recorded(name);
    }
    return 0;
}

// set seed and set rngstate go to the generator named, else to the one in
// force; before version 3.2 set seed seeds the old generator.
int set_seed_family(const char *name) {
    if (std::strcmp(name, "seed") == 0 && (version_in_force < 320 || userversion < 320))
        return set_seed0();
    const bool state = std::strncmp(name, "rngstate", 8) == 0;
    const bool mt64 = std::strstr(name, "mt64") ? true
                      : std::strstr(name, "kiss32") ? false
                                                    : rng_choose_mt64(RNG_BY_SETTING);
    if (mt64) return state ? mt64_set_rngstate() : mt64_set_seed();
    return state ? set_rngstate_kiss32() : set_seed_kiss32();
}
