#include "engine/system/creturn_list.h"

#include <cstring>
#include <string>

#include "engine/interp/command_table.h"
#include "engine/interp/dispatch.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/scope_guard.h"
#include "engine/interp/tokenizer.h"
#include "engine/system/cvalues.h"
#include "engine/system/settings.h"

namespace {

// Each value is shown cut to this buffer (19 bytes and the terminator).
constexpr size_t CRETURN_VALUE_SIZE = 20;
constexpr int CRETURN_NAME_COLUMNS = 20;

int rule() {
    out_class = OUT_TEXT;
    return out_tagl("    {hline}\n");
}

// One row of a section table: the c() name and its note (null for none).
struct Row {
    const char *name;
    const char *note;
};
// A null name separates groups with the rule.
constexpr Row SEP = {nullptr, nullptr};

int rows(const Row *r, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        if (!r[i].name) rule();
        else if (r[i].note) creturn_row_note(r[i].name, r[i].note);
        else creturn_row(r[i].name);
    }
    return out_break;
}

template <size_t N>
int section(const char *title, const Row (&r)[N], bool close = true) {
    creturn_title(title);
    rows(r, N);
    if (close) rule();
    return out_break;
}

constexpr Row SYSTEM_VALUES[] = {
    {"current_date", nullptr}, {"current_time", nullptr},
    {"rmsg_time", "seconds, from {help rmsg:set rmsg}"}, SEP,
    {"kelvo_version", nullptr}, {"version", "{help version}"}, {"userversion", "{help version}"}, SEP,
    {"born_date", nullptr}, {"flavor", nullptr}, {"bit", nullptr}, {"VZ", nullptr}, {"QX", nullptr},
    {"processors", "{help kelvo/qx:Kelvo/QX}, {help set processors}"},
    {"processors_mach", nullptr}, {"processors_max", nullptr}, {"mode", nullptr},
    {"console", nullptr}, SEP,
    {"os", nullptr}, {"osdtl", nullptr}, {"hostname", nullptr}, {"machine_type", nullptr},
    {"byteorder", nullptr}, {"username", nullptr},
};

constexpr Row DIRECTORIES[] = {
    {"sysdir_kelvo", "{help sysdir}"}, {"sysdir_base", "{help sysdir}"},
    {"sysdir_site", "{help sysdir}"}, {"sysdir_plus", "{help sysdir}"},
    {"sysdir_personal", "{help sysdir}"}, {"sysdir_oldplace", "{help sysdir}"},
    {"tmpdir", nullptr}, SEP,
    {"adopath", "{help adopath}"}, {"pwd", "{help cd}"}, {"dirsep", nullptr},
};

constexpr Row SYSTEM_LIMITS[] = {
    {"max_N_theory", nullptr}, {"max_k_theory", nullptr}, {"max_width_theory", nullptr}, SEP,
    {"max_matsize", nullptr}, {"min_matsize", nullptr}, SEP,
    {"max_macrolen", nullptr}, {"macrolen", nullptr}, {"charlen", nullptr},
    {"max_cmdlen", nullptr}, {"cmdlen", nullptr}, {"namelenbyte", nullptr},
    {"namelenchar", nullptr}, {"eqlen", nullptr},
};

constexpr Row NUMERICAL_LIMITS[] = {
    {"mindouble", nullptr}, {"maxdouble", nullptr}, {"epsdouble", nullptr},
    {"smallestdouble", nullptr}, SEP,
    {"minfloat", nullptr}, {"maxfloat", nullptr}, {"epsfloat", nullptr}, SEP,
    {"minlong", nullptr}, {"maxlong", nullptr}, SEP,
    {"minint", nullptr}, {"maxint", nullptr}, SEP,
    {"minbyte", nullptr}, {"maxbyte", nullptr}, SEP,
    {"maxstrvarlen", nullptr}, {"maxstrlvarlen", nullptr}, {"maxvlabellen", nullptr},
};

constexpr Row CURRENT_DATASET[] = {
    {"N", nullptr}, {"k", nullptr}, {"width", nullptr}, {"changed", nullptr},
    {"filename", nullptr}, {"filedate", nullptr},
};

constexpr Row MEMORY_SETTINGS[] = {
    {"memory", nullptr}, {"maxvar", nullptr}, {"matsize", "{help matsize:set matsize}"},
    {"niceness", nullptr}, {"min_memory", nullptr}, {"max_memory", nullptr},
    {"segmentsize", nullptr},
};

constexpr Row OUTPUT_SETTINGS[] = {
    {"more", "{help more:set more}"}, {"rmsg", "{help rmsg:set rmsg}"},
    {"dp", "{help dp:set dp}"}, {"linesize", "{help linesize:set linesize}"},
    {"pagesize", "{help pagesize:set pagesize}"}, {"logtype", "{help logtype:set logtype}"},
    {"noisily", nullptr}, SEP,
    {"level", "{help level:set level}"}, {"clevel", "{help clevel:set clevel}"}, SEP,
    {"showbaselevels", "{help set showbaselevels}"},
    {"showemptycells", "{help set showemptycells}"}, {"showomitted", "{help set showomitted}"},
    {"fvlabel", "{help set fvlabel}"}, {"fvwrap", "{help set fvwrap}"},
    {"fvwrapon", "{help set fvwrapon}"}, {"lstretch", "{help set lstretch}"}, SEP,
    {"cformat", "{help set cformat}"}, {"sformat", "{help set sformat}"},
    {"pformat", "{help set pformat}"}, SEP,
    {"coeftabresults", "{help coeftabresults:set coeftabresults}"},
};

constexpr Row INTERFACE_SETTINGS[] = {
    {"reventries", "{help reventries:set reventries}"},
    {"fastscroll", "{help fastscroll:set fastscroll}"},
    {"linegap", "{help linegap:set linegap}"},
    {"scrollbufsize", "{help scrollbufsize:set scrollbufsize}"},
    {"maxdb", "{help maxdb:set maxdb}"},
};

constexpr Row GRAPHICS_SETTINGS[] = {
    {"graphics", "{help set_graphics:set graphics}"},
    {"scheme", "{help set_scheme:set scheme}"},
    {"printcolor", "{help set_printcolor:set printcolor}"},
};

constexpr Row EFFICIENCY_SETTINGS[] = {{"adosize", "{help adosize:set adosize}"}};

constexpr Row NETWORK_SETTINGS[] = {
    {"checksum", "{help checksum:set checksum}"}, {"timeout1", "{help timeout1:set timeout1}"},
    {"timeout2", "{help timeout2:set timeout2}"}, SEP,
    {"httpproxy", "{help httpproxy:set httpproxy}"},
    {"httpproxyhost", "{help httpproxyhost:set httpproxyhost}"},
    {"httpproxyport", "{help httpproxyport:set httpproxyport}"}, SEP,
    {"httpproxyauth", "{help httpproxyauth:set httpproxyauth}"},
    {"httpproxyuser", "{help httpproxyuser:set httpproxyuser}"},
    {"httpproxypw", "{help httpproxypw:set httpproxypw}"},
};

constexpr Row TRACE_SETTINGS[] = {
    {"trace", "{help trace:set trace}"}, {"tracedepth", "{help trace:set tracedepth}"},
    {"tracesep", "{help trace:set tracesep}"}, {"traceindent", "{help trace:set traceindent}"},
    {"traceexpand", "{help trace:set traceexpand}"},
    {"tracenumber", "{help trace:set tracenumber}"},
    {"tracehilite", "{help trace:set tracehilite}"},
};

constexpr Row TOLVA_SETTINGS[] = {
    {"tolvastrict", "{help tolva_set:set tolvastrict}"},
    {"tolvalnum", "{help tolva_set:set tolvalnum}"},
    {"tolvaoptimize", "{help tolva_set:set tolvaoptimize}"},
    {"tolvafavor", "{help tolva_set:set tolvafavor}"},
    {"tolvacache", "{help tolva_set:set tolvacache}"},
    {"tolvalibs", "{help tolva_set:set tolvalibs}"},
    {"tolvatvofirst", "{help tolva_set:set tolvatvofirst}"},
};

constexpr Row UNICODE_SETTINGS[] = {
    {"locale_ui", "{help set locale_ui:set locale_ui}"},
    {"locale_functions", "{help set locale_functions:set locale_functions}"},
    {"locale_icudflt", "{help unicode_locale:unicode locale}"},
};

constexpr Row OTHER_SETTINGS[] = {
    {"type", "{help generate:set type}"}, {"maxiter", "{help maxiter:set maxiter}"},
    {"searchdefault", "{help searchdefault:set searchdefault}"}, {"rng", "{help rng:set rng}"},
    {"rng_current", nullptr}, {"rngstate", "{help rngstate:set rngstate}"},
    {"varabbrev", "{help varabbrev:set varabbrev}"},
    {"emptycells", "{help emptycells:set emptycells}"},
    {"odbcmgr", "{help odbc:set odbcmgr}"}, {"odbcdriver", "{help odbc:set odbcdriver}"},
};

constexpr Row OTHER[] = {
    {"pi", nullptr}, {"alpha", nullptr}, {"ALPHA", nullptr}, {"Mons", nullptr},
    {"Months", nullptr}, {"Wdays", nullptr}, {"Weekdays", nullptr}, {"rc", "{help capture}"},
};

constexpr Row DEBUG_SETTINGS[] = {
    {"compile_number", nullptr}, {"debug", "set debug"}, {"guixeqcmd", "set guixeqcmd"},
    {"di_g", "set di_g"}, {"loghelp", "set loghelp"}, {"update_oride", "set update_oride"},
    {"charset", nullptr}, {"profiling", "set profiling"}, {"netdebug", "set netdebug"},
    {"pollrate", "set pollrate"}, {"polltime", "set polltime"},
    {"getsockopt", "set getsockopt"}, {"cmdtitle", "set cmdtitle"},
    {"unlinktimeout", "set unlinktimeout"}, {"postunlinktimeout", "set postunlinktimeout"},
    {"helpcolor", "set helpcolor"}, {"tracecode", "set tracecode"},
    {"tracetime", "set tracetime"}, SEP,
    {"tol_0", "set tol 0"}, {"tol_1", "set tol 1"}, {"tol_2", "set tol 2"},
    {"tol_r", "set tol r"}, SEP,
    {"tokenlen", nullptr}, {"filenamelen", nullptr}, {"maxoptions", nullptr},
    {"jitterseed", nullptr}, SEP,
    {"curscm", "set curscm"},
};

// The console program has no windows: only the line gap, the scroll buffer
// and the dialog count are shown.
constexpr Row INTERFACE_CONSOLE[] = {
    {"linegap", "{help linegap:set linegap}"},
    {"scrollbufsize", "{help scrollbufsize:set scrollbufsize}"},
    {"maxdb", "{help maxdb:set maxdb}"},
};

int creturn_list() {
    if (section("System values", SYSTEM_VALUES)) return out_break;
    if (section("Directories and paths", DIRECTORIES)) return out_break;
    if (section("System limits", SYSTEM_LIMITS)) return out_break;
    if (section("Numerical and string limits", NUMERICAL_LIMITS)) return out_break;
    if (section("Current dataset", CURRENT_DATASET)) return out_break;
    if (section("Memory settings", MEMORY_SETTINGS)) return out_break;
    // Output settings has no closing rule, so no break check either.
    section("Output settings", OUTPUT_SETTINGS, false);
    if (cmd_table_windowed) {
        if (section("Interface settings", INTERFACE_SETTINGS)) return out_break;
    } else if (section("Interface settings", INTERFACE_CONSOLE)) {
        return out_break;
    }
    creturn_title("Graphics settings");
    rows(GRAPHICS_SETTINGS, sizeof GRAPHICS_SETTINGS / sizeof GRAPHICS_SETTINGS[0]);
    if (version_in_force < 800) creturn_row_note("textsize", "{help textsize:set textsize}");
    if (rule()) return out_break;
    if (section("Efficiency settings", EFFICIENCY_SETTINGS)) return out_break;
    if (section("Network settings", NETWORK_SETTINGS)) return out_break;
    if (section("Trace (program debugging) settings", TRACE_SETTINGS)) return out_break;
    if (section("Tolva settings", TOLVA_SETTINGS)) return out_break;
    if (section("Unicode settings", UNICODE_SETTINGS)) return out_break;
    if (section("Other settings", OTHER_SETTINGS)) return out_break;
    section("Other", OTHER);
    if (!debug) return out_break;
    if (out_break) return out_break;
    section("Debug settings", DEBUG_SETTINGS);
    return out_break;
}

}  // namespace

int creturn_title(const char *title) {
    out_class = OUT_TEXT;
    out_newline();
    std::string head = std::string("{title:") + title + "}\n";
    out_tagl(head.c_str());
    out_newline();
    return rule();
}

int creturn_row_note(const char *name, const char *note) {
    int kind = name ? cvalue_lookup(name, nullptr, nullptr) : CVALUE_NONE;
    if (kind == CVALUE_NONE) return out_break;
    // cvalue_text looks the name up again: that second value is the one shown
    // (jitterseed shows its second draw).
    char value[CRETURN_VALUE_SIZE];
    cvalue_text(name, value, sizeof value);
    out_class = OUT_TEXT;
    int pad = CRETURN_NAME_COLUMNS - static_cast<int>(std::strlen(name));
    if (pad > 0) out_spaces(pad);
    out_text("c(");
    out_text(name);
    out_text(") = ");
    bool quoted = kind == CVALUE_STRING;
    if (quoted) out_char('"');
    out_class = OUT_RESULT;
    out_text(value);
    out_class = OUT_TEXT;
    if (quoted) out_char('"');
    if (note) {
        std::string n = std::string("{col 54}(") + note + ")";
        out_tagl(n.c_str());
    }
    return out_newline();
}

int creturn_row(const char *name) { return creturn_row_note(name, nullptr); }

int creturn_cmd(int) {
    // The listing switches classes row by row; the caller gets its own back.
    OutputStateGuard guard;
    char *word = tok_get(&cmd_tok, tok_delims);
    if (!word || !word[0] || !abbrev_match(word, "list", 1)) return error(198);
    char *more = tok_get(&cmd_tok, tok_delims);
    if (more && more[0]) return error(198);
    return creturn_list();
}
