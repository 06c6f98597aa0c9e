#include "engine/system/query_cmd.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/data/dsa_store.h"
#include "engine/data/storage_type.h"
#include "engine/interp/command_table.h"
#include "engine/interp/dispatch.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/macro_store.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/tokenizer.h"
#include "engine/matrix/stored_results.h"
#include "engine/output/number_format.h"
#include "engine/output/text_ops.h"
#include "engine/syntax/parse_record.h"
#include "engine/syntax/size_text.h"
#include "engine/system/cvalues.h"
#include "engine/system/numeric_limits.h"
#include "engine/system/set_cmd.h"
#include "engine/system/settings.h"
#include "engine/system/sort_tiebreak.h"
#include "engine/system/startup.h"

namespace {

constexpr int QUERY_WORD_MAX = 128;   // a word of 129 bytes or more is refused
constexpr int SIZE_TEXT_SIZE = 12;    // fmt_size_kmg's buffer
constexpr int MT64_SHOWN = 41;        // bytes of an MT64 state shown
constexpr int MT64_VERSION = 1400;
constexpr const char *NOT_SETTABLE = "(not settable in this version of Kelvo)";
constexpr const char *NOT_RELEVANT = "(not relevant)";
constexpr const char *BORN_DATE = "19 Dec 2017";
// The birth date as days since 01jan1960.
constexpr const char *BORN_DAYS = "21172";
constexpr int R_STAMP_NONE = 0;
constexpr int R_STAMP_12 = 1200;

const char *onoff(int flag) { return flag ? "on" : "off"; }

int head(const char *title) {
    out_class = OUT_TEXT;
    out_tagl("{hline}\n");
    out_tagl("    ");
    out_tagl(title);
    return out_newline();
}

int separator() {
    out_class = OUT_TEXT;
    return out_tagl("{col 7}{hline}\n");
}

// The common row layout; result selects the result class for the value.
int row(const char *name, const char *topic, const char *value, bool result, const char *note) {
    out_class = OUT_TEXT;
    std::string t = "{col 7}";
    if (topic) t += std::string("{help ") + topic + ":";
    t += std::string("set ") + name;
    if (topic) t += "}";
    t += "{col 28}";
    out_tagl(t.c_str());
    if (result) out_class = OUT_RESULT;
    out_tagl(value);
    if (note) {
        out_class = OUT_TEXT;
        if (note[0] == '_') {
            out_tagl(" ");
            out_tagl(note + 1);
        } else {
            out_tagl("{col 39}");
            out_tagl(note);
        }
    }
    return out_newline();
}

std::string int_text(int v) {
    char b[16];
    std::snprintf(b, sizeof b, "%d", v);
    return b;
}

int irrelevant(const char *name) { return row(name, name, "", false, NOT_RELEVANT); }

int query_efficiency() {
    head("Efficiency settings");
    return query_row_int("adosize", "adosize", adosize, "kilobytes");
}

int query_unicode() {
    head("Unicode");
    char loc[LOCALE_FUNCTIONS_MAX + 1];
    row("locale_ui", "set locale_ui", locale_ui, true, nullptr);
    return row("locale_functions", "set locale_functions", locale_functions_get(loc), true,
               nullptr);
}

void post_memory_results() {
    const DsaStore *s = dsa_current;
    double bytes = s ? double(s->S) * double(s->segment_size) : 0.0;
    rresult_clear();
    rresult_set_scalar("maxvar", maxvar, R_STAMP_NONE);
    rresult_set_scalar("memory", double(static_cast<uint64_t>(bytes) / 1024u), R_STAMP_12);
    rresult_set_scalar("matsize", matsize, R_STAMP_NONE);
    rresult_set_scalar("m_memory", bytes, R_STAMP_12);
    rresult_set_scalar("m_maxvar", 0, R_STAMP_12);
    rresult_set_scalar("m_matsize", 88.0 * matsize + 8.0 * matsize * matsize, R_STAMP_12);
    rresult_set_scalar("niceness", s ? s->niceness : 0, R_STAMP_NONE);
    rresult_set_scalar("min_memory", s ? s->memory_min : 0, R_STAMP_NONE);
    rresult_set_scalar("max_memory", dsa_max_memory ? double(dsa_max_memory) : system_missing,
                       R_STAMP_NONE);
    rresult_set_scalar("segmentsize", s ? s->segment_size : 0, R_STAMP_NONE);
}

// The state text of the generator in use. The generators do not publish
// their states yet; c() answers "" for them as well.
std::string rngstate_shown() {
    bool mt64 = rng_setting == RNG_MT64 ||
                (rng_setting != RNG_KISS32 && userversion >= MT64_VERSION);
    const char *state = nullptr;
    cvalue_lookup(mt64 ? "rngstate_mt64" : "rngstate_kiss32", &state, nullptr);
    std::string s = state ? state : "";
    if (mt64 && s.size() > static_cast<size_t>(MT64_SHOWN)) s = s.substr(0, MT64_SHOWN) + "...";
    return s;
}

struct OutputClassGuard {
    OutputState saved = out_state_save();
    OutputClassGuard() = default;
    OutputClassGuard(const OutputClassGuard &) = delete;
    OutputClassGuard &operator=(const OutputClassGuard &) = delete;
    ~OutputClassGuard() { out_state_restore(saved); }
};

}  // namespace

int query_row_int(const char *name, const char *topic, int value, const char *note) {
    return row(name, topic, int_text(value).c_str(), true, note);
}

int query_row_onoff(const char *name, const char *topic, int flag, const char *note) {
    return row(name, topic, onoff(flag), true, note);
}

int query_memory() {
    head("Memory settings");
    const DsaStore *s = dsa_current;
    char b[SIZE_TEXT_SIZE];
    row("maxvar", "maxvar", int_text(maxvar).c_str(), false, NOT_SETTABLE);
    row("matsize", "matsize", int_text(matsize).c_str(), false, "max. # vars in models");
    // set changes these four in this program, so no note says otherwise.
    row("niceness", "memory", int_text(s ? s->niceness : 0).c_str(), false, nullptr);
    row("min_memory", "memory", fmt_size_kmg(b, s ? s->memory_min : 0), false, nullptr);
    row("max_memory", "memory", dsa_max_memory ? fmt_size_kmg(b, dsa_max_memory) : ".", false,
        nullptr);
    row("segmentsize", "memory", fmt_size_kmg(b, s ? s->segment_size : 0), false, nullptr);
    return out_break;
}

int query_output() {
    head("Output settings");
    std::string more = more_flag == 0 ? "on" : more_flag == 1 ? "off" : int_text(more_flag);
    row("more", "more", more.c_str(), true, nullptr);
    query_row_onoff("rmsg", "rmsg", rmsg, nullptr);
    row("dp", "dp", dp_comma ? "comma" : "period", true, "may be {res:period} or {res:comma}");
    query_row_int("linesize", "linesize", linesize, "characters");
    query_row_int("pagesize", "pagesize", pagesize, "lines");
    separator();
    char lv[LEVEL_TEXT_SIZE];
    row("level", "level", level_text(lv, level_in_force), true, "percent confidence intervals");
    row("clevel", "clevel", level_text(lv, clevel_in_force), true, "percent credible intervals");
    separator();
    row("showbaselevels", "showbaselevels", showbaselevels, true,
        "may be empty, {res:off}, {res:on}, or {res:all}");
    row("showemptycells", "showemptycells", showemptycells, true,
        "may be empty, {res:off}, or {res:on}");
    row("showomitted", "showomitted", showomitted, true, "may be empty, {res:off}, or {res:on}");
    query_row_onoff("fvlabel", "fvlabel", fvlabel, nullptr);
    query_row_int("fvwrap", "fvwrap", fvwrap, "");
    row("fvwrapon", "fvwrapon", fvwrapon ? "width" : "word", true,
        "may be {res:word} or {res:width}");
    separator();
    row("lstretch", "lstretch", lstretch, true, "may be empty, {res:off}, or {res:on}");
    separator();
    row("cformat", "cformat", cformat, true, "may be empty or a numerical format");
    row("pformat", "pformat", pformat, true, "may be empty or a numerical format");
    row("sformat", "sformat", sformat, true, "may be empty or a numerical format");
    separator();
    query_row_onoff("coeftabresults", "coeftabresults", coeftabresults == 1, nullptr);
    out_class = OUT_TEXT;
    out_tagl("{txt}{col 7}{hline}\n");
    row("logtype", "logtype", logtype == LOGTYPE_TEXT ? "text" : "tagl", true,
        "may be {res:tagl} or {res:text}");
    return out_break;
}

int query_interface() {
    head("Interface settings");
    if (!cmd_table_windowed) {
        irrelevant("linegap");
        irrelevant("scrollbufsize");
        irrelevant("varlabelpos");
        separator();
        irrelevant("maxdb");
        return 0;
    }
    query_row_int("linegap", "linegap", linegap, "pixels");
    query_row_int("scrollbufsize", "scrollbufsize", scrollbufsize, "characters");
    query_row_onoff("fastscroll", "fastscroll", fastscroll, nullptr);
    row("varlabelpos", "varlabelpos", "", false, NOT_RELEVANT);
    query_row_int("reventries", "reventries", reventries, "lines");
    separator();
    query_row_int("maxdb", "maxdb", maxdb, "dialog boxes");
    return 0;
}

int query_graphics() {
    head("Graphics settings");
    query_row_onoff("graphics", "set_graphics", graphics, nullptr);
    row("scheme", "set_scheme", scheme_name, true, nullptr);
    const char *pc = printcolor == 0 ? "automatic"
                     : printcolor == 1 ? "asis"
                     : printcolor == 3 ? "gs2"
                     : printcolor == 4 ? "gs3"
                                       : "gs1";
    row("printcolor", "set_printcolor", pc, true,
        "may be {res:automatic}, {res:asis}, {res:gs1}, {res:gs2}, {res:gs3}");
    if (version_in_force < 800)
        query_row_int("textsize", "textsize", textsize_setting, "percent; graph7 command");
    if (debug) query_row_onoff("mapsymbols", nullptr, mapsymbols, nullptr);
    return 0;
}

int query_network() {
    head("Network settings");
    query_row_onoff("checksum", "checksum", checksum_setting, nullptr);
    query_row_int("timeout1", "timeout1", timeout1, "seconds");
    query_row_int("timeout2", "timeout2", timeout2, "seconds");
    separator();
    query_row_onoff("httpproxy", "httpproxy", httpproxy, nullptr);
    row("httpproxyhost", "httpproxyhost", httpproxyhost.c_str(), true, nullptr);
    query_row_int("httpproxyport", "httpproxyport", httpproxyport, nullptr);
    separator();
    query_row_onoff("httpproxyauth", "httpproxyauth", httpproxyauth, nullptr);
    row("httpproxyuser", "httpproxyuser", httpproxyuser.c_str(), true, nullptr);
    // Never the password itself: one "*" per byte.
    std::string masked(httpproxypw.size(), '*');
    row("httpproxypw", "httpproxypw", masked.c_str(), true, nullptr);
    return out_break;
}

int query_update() {
    head("Update settings");
    irrelevant("update_query");
    irrelevant("update_interval");
    irrelevant("update_prompt");
    return out_break;
}

int query_tolva() {
    head("Tolva settings");
    query_row_onoff("tolvastrict", "tolva_set", tolvastrict, nullptr);
    query_row_onoff("tolvalnum", "tolva_set", tolvalnum, nullptr);
    query_row_onoff("tolvaoptimize", "tolva_set", tolvaoptimize, nullptr);
    row("tolvafavor", "tolva_set", tolvafavor ? "speed" : "space", true,
        "may be {res:space} or {res:speed}");
    query_row_int("tolvacache", "tolva_set", tolvacache, "kilobytes");
    row("tolvalibs", "tolva_set", tolvalibs.c_str(), true, nullptr);
    query_row_onoff("tolvatvofirst", "tolva_set", tolvatvofirst, nullptr);
    return out_break;
}

int query_other() {
    head("Other settings");
    row("type", "generate", vartype_name(default_storage_type), true,
        "may be {res:float} or {res:double}");
    query_row_int("maxiter", "maxiter", maxiter, "max iterations for estimation commands");
    row("searchdefault", "searchdefault",
        searchdefault == 1 ? "local" : searchdefault == 2 ? "net" : "all", true,
        "may be {res:local}, {res:net}, or {res:all}");
    const char *rng = rng_setting == RNG_DEFAULT  ? "default"
                      : rng_setting == RNG_KISS32 ? "kiss32"
                      : rng_setting == RNG_MT64   ? "mt64"
                                                  : "";
    row("rng", "rng", rng, true, "may be {res:default}, {res:mt64}, or {res:kiss32}");
    row("rngstate", "rngstate", rngstate_shown().c_str(), true, nullptr);
    query_row_onoff("varabbrev", "varabbrev", varabbrev, nullptr);
    row("emptycells", "emptycells", emptycells ? "keep" : "drop", true,
        "may be {res:keep} or {res:drop}");
    row("processors", "kelvo/qx", "1", true, nullptr);
    row("odbcmgr", "odbc", odbcmgr == 1 ? "iodbc" : "unixodbc", true,
        "may be {res:iodbc} or {res:unixodbc}");
    row("odbcdriver", "odbc",
        odbcdriver == 1 ? "ansi" : odbcdriver == 2 ? "unicode" : "default", true,
        "may be {res:unicode}, {res:ansi}, or {res:default}");
    return out_break;
}

int query_debug() {
    head("Debug");
    query_row_onoff("debug", nullptr, debug, nullptr);
    query_row_onoff("tolvadebug", nullptr, tolvadebug, nullptr);
    query_row_onoff("guixeqcmd", nullptr, guixeqcmd, nullptr);
    query_row_onoff("di_g", nullptr, di_g, nullptr);
    query_row_onoff("loghelp", nullptr, loghelp, nullptr);
    const char *cs = nullptr;
    cvalue_lookup("charset", &cs, nullptr);
    row("charset", nullptr, cs, true, "may be {res:latin1} or {res:mac}");
    query_row_onoff("profiling", nullptr, profiling, nullptr);
    query_row_onoff("netdebug", nullptr, netdebug, nullptr);
    if (cmd_table_windowed) {
        query_row_int("pollrate", nullptr, pollrate, nullptr);
        query_row_int("polltime", nullptr, polltime, nullptr);
    } else {
        row("pollrate", nullptr, "", false, NOT_RELEVANT);
        row("polltime", nullptr, "", false, NOT_RELEVANT);
    }
    query_row_onoff("getsockopt", nullptr, getsockopt_setting, nullptr);
    row("cmdtitle", nullptr, "", false, NOT_RELEVANT);
    row("unlinktimeout", nullptr, "", false, NOT_RELEVANT);
    row("postunlinktimeout", nullptr, "", false, NOT_RELEVANT);
    query_row_onoff("helpcolor", nullptr, helpcolor, nullptr);
    row("curscm", nullptr, curscm, true, "");
    row("tracecode", nullptr, onoff(tracecode), false, nullptr);
    row("tracetime", nullptr, onoff(tracetime), false, nullptr);
    separator();
    const struct {
        const char *name;
        double value;
    } tols[] = {{"tol 0", tol_0}, {"tol 1", tol_1}, {"tol 2", tol_2}};
    for (const auto &t : tols) {
        char b[32];
        std::snprintf(b, sizeof b, "%12.5e", t.value);
        row(t.name, nullptr, skip_blanks(static_cast<const char *>(b)), true, nullptr);
    }
    query_row_int("tol r", nullptr, tol_r, nullptr);
    return out_break;
}

// The Java machine is never started in this build.
int query_java() {
    head("Java system information");
    out_class = OUT_TEXT;
    out_tagl("{col 7}Java initialized{col 28}");
    out_class = OUT_RESULT;
    out_tagl("no");
    out_newline();
    out_class = OUT_TEXT;
    out_tagl("    Advanced Java settings");
    out_newline();
    row("java_heapinit", nullptr, "", true, nullptr);
    row("java_heapmax", nullptr, "", true, nullptr);
    row("java_vmpath", nullptr, "", true, nullptr);
    return out_break;
}

int query_all() {
    out_class = OUT_TEXT;
    out_newline();
    if (query_memory()) return out_break;
    if (query_output()) return out_break;
    query_interface();
    query_graphics();
    query_efficiency();
    if (query_network()) return out_break;
    if (query_update()) return out_break;
    if (query_trace()) return out_break;
    if (query_tolva()) return out_break;
    query_unicode();
    if (out_break) return out_break;
    if (query_other()) return out_break;
    if (debug) query_debug();
    out_class = OUT_TEXT;
    out_tagl("{hline}\n");
    return out_break;
}

int query_cmd(int) {
    // The listing switches classes row by row; the caller gets its own back.
    OutputClassGuard guard;
    char *w = tok_get(&cmd_tok, tok_delims);
    if (!w || !w[0]) return query_all();
    if (std::strlen(w) > static_cast<size_t>(QUERY_WORD_MAX)) return error(198);
    char word[QUERY_WORD_MAX + 1];
    std::snprintf(word, sizeof word, "%s", w);
    char *next = tok_get(&cmd_tok, tok_delims);
    if (next && next[0]) return error(198);

    if (std::strcmp(word, "born") == 0) {
        macro_set("S_1", BORN_DAYS);
        out_class = OUT_TEXT;
        out_tagl(BORN_DATE);
        out_newline();
        return out_break;
    }
    if (std::strcmp(word, "compilenumber") == 0) {
        out_class = OUT_TEXT;
        out_tagl("Compile number 431");
        out_newline();
        return out_break;
    }
    if (abbrev_match(word, "efficiency", 3)) {
        query_efficiency();
        return 0;
    }
    if (abbrev_match(word, "interface", 5)) return query_interface();
    if (abbrev_match(word, "graphics", 5)) {
        rresult_reset();
        query_graphics();
        // The legacy numbered result 1 (graphics on) waits for the legacy
        // results of the stored-results owner.
        return 0;
    }
    if (std::strcmp(word, "tolva") == 0) return query_tolva();
    if (abbrev_match(word, "memory", 3)) {
        post_memory_results();
        return query_memory();
    }
    if (abbrev_match(word, "network", 3)) return query_network();
    if (abbrev_match(word, "update", 2)) return query_update();
    if (abbrev_match(word, "other", 3)) return query_other();
    if (abbrev_match(word, "output", 3)) return query_output();
    if (std::strcmp(word, "pagesize") == 0) {
        rresult_reset();
        return out_break;
    }
    if (std::strcmp(word, "sortseed") == 0) {
        rresult_clear();
        const std::string seed = std::to_string(sortseed_get());
        if (rresult_set_macro("sortseed", seed.c_str(), static_cast<int>(seed.size())) != 0)
            return error(909);
        return out_break;
    }
    if (std::strcmp(word, "trace") == 0) return query_trace();
    if (std::strcmp(word, "java") == 0) return query_java();
    if (std::strcmp(word, "unicode") == 0) {
        query_unicode();
        return out_break;
    }
    if (std::strcmp(word, "debug") == 0 && debug) {
        query_debug();
        return 0;
    }
    return error(198);
}

int parse_options_only(Tokenizer *tok, int flag) {
    if (flag) {
        cmd_parse.in_spec = CLAUSE_NOT_ALLOWED;
        cmd_parse.if_spec = CLAUSE_NOT_ALLOWED;
        cmd_parse.varlist_spec = CLAUSE_NOT_ALLOWED;
        cmd_parse.options_spec = CLAUSE_NOT_ALLOWED;
        return parse_std_syntax(tok, &cmd_parse);
    }
    char *t = tok_get(tok, tok_delims);
    return (t && t[0]) ? 101 : 0;
}
