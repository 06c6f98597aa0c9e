#include "engine/system/cvalues.h"

#include <unicode/uloc.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "engine/data/ds_changes.h"
#include "engine/data/dsa_cells.h"
#include "engine/data/dsa_memory.h"
#include "engine/data/dsa_store.h"
#include "engine/data/storage_type.h"
#include "engine/expr/rng_kiss32.h"
#include "engine/interp/ado_path.h"
#include "engine/interp/command_table.h"
#include "engine/interp/execute.h"
#include "engine/interp/macro_store.h"
#include "engine/interp/names.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/var_lookup.h"
#include "engine/output/number_format.h"
#include "engine/output/text_ops.h"
#include "engine/system/mt64.h"
#include "engine/system/numeric_limits.h"
#include "engine/system/paths.h"
#include "engine/system/prefs_store.h"
#include "engine/system/settings.h"
#include "engine/system/startup.h"
#include "engine/system/temp_files.h"

#include "engine/system/user_name.h"
#include "graphics/graph_jitter.h"

namespace {

// Edition constants.
constexpr double MAX_N_THEORY = DSA_OBS_MAX;
constexpr int MATSIZE_LIMIT = 100;
constexpr int CHARLEN_LIMIT = 67784;
constexpr int NAMELENBYTE = NAME_MAX_BYTES;
constexpr int NAMELENCHAR = 32;
constexpr int EQLEN = 1337;
constexpr int MAXSTRVARLEN = ST_STR_MAX;
constexpr double MAXSTRLVARLEN = 2000000000.0;
constexpr int MAXVLABELLEN = 32000;
constexpr int TOKENLEN = 5292;
constexpr int FILENAMELEN = PATH_SIZE;
constexpr int MAXOPTIONS = 70;
constexpr int MAX_INTPOINTS = 195;
constexpr int HOSTNAME_MAX = 5287;
// Character-set code of the debug listing: 1 latin1.
constexpr int CHARSET_CODE = 1;
// The MT64 generator's version and the user version from which the default
// generator is MT64.
constexpr int MT64_VERSION = 1400;

char cvalue_buf[CVALUE_BUF_SIZE];
char username_buf[USER_NAME_MAX + 1];
// Made on first use, of a kind of its own so that the general temporary
// names keep their numbers; it names the file, nothing creates it.
constexpr char BAYESMH_KIND = 'b';
char bayesmh_name[TMPNAME_SIZE];

const char *onoff(bool on) { return on ? "on" : "off"; }

bool console_program() { return !cmd_table_windowed; }

// A global macro's value into the shared buffer ("" when undefined).
const char *global_text(const char *name) {
    const char *v = macro_value(name);
    return v ? v : cvalue_buf;
}

const char *buf_text(const char *text) {
    std::snprintf(cvalue_buf, sizeof cvalue_buf, "%s", text ? text : "");
    return cvalue_buf;
}

bool rng_uses_mt64() {
    if (rng_setting == RNG_MT64) return true;
    if (rng_setting == RNG_KISS32) return false;
    return userversion >= MT64_VERSION;
}

static_assert(CVALUE_BUF_SIZE >= MT64_STATE_SIZE, "c() buffer holds an mt64 state");

const char *kiss32_state_value() { return kiss32_state_text(cvalue_buf); }
const char *mt64_state_value() { return mt64_state_text(cvalue_buf); }

double kiss32_version() {
    int v = userversion;
    if (v <= 1110) return 11.1;
    if (v == 1120) return 11.2;
    if (v == 1200) return 12.0;
    if (v < 1400) return 12.1;
    return 14.0;
}

const char *rng_name() {
    switch (rng_setting) {
    case RNG_DEFAULT: return "default";
    case RNG_KISS32: return "kiss32";
    case RNG_MT64: return "mt64";
    default: return "unknown";
    }
}

const char *rng_current() {
    if (rng_setting != RNG_DEFAULT && rng_setting != RNG_KISS32 && rng_setting != RNG_MT64)
        return "unknown";
    return rng_uses_mt64() ? "mt64" : "kiss32";
}

const char *pwd_text() {
    if (!cwd_get(cvalue_buf)) {
        cvalue_buf[0] = '\0';
        return cvalue_buf;
    }
    size_t n = std::strlen(cvalue_buf);
    while (n > 1 && cvalue_buf[n - 1] == '/') cvalue_buf[--n] = '\0';
    return cvalue_buf;
}

const char *hostname_text() {
    char host[HOSTNAME_MAX + 1];
    if (gethostname(host, sizeof host) != 0) host[0] = '\0';
    host[HOSTNAME_MAX] = '\0';
    return buf_text(host);
}

const char *tracehilite_text() {
    if (!tracehilite_word) return tracehilite;
    std::snprintf(cvalue_buf, sizeof cvalue_buf, "%s, word", tracehilite);
    return cvalue_buf;
}

const char *printcolor_text() {
    switch (printcolor) {
    case 0: return "automatic";
    case 1: return "asis";
    case 3: return "gs2";
    case 4: return "gs3";
    default: return "gs1";
    }
}

const char *obs_t_text() {
    double n = cur_N;
    if (version_in_force < 320) return n <= 2147483620.0 ? "long" : "double";
    if (n <= 100) return "byte";
    if (n <= 32740) return "int";
    if (n <= 2147483620.0) return "long";
    return "double";
}

double data_memory() {
    const DsaStore *s = dsa_current;
    return s ? double(s->S) * double(s->segment_size) : 0.0;
}

double k_value() {
    double k = cur_K;
    if (k > 0 && var_find("(e)") > 0) k -= 1;
    return k;
}

double max_n_current() {
    const DsaStore *s = dsa_current;
    if (!s) return 0;
    double rows = double(s->ln_per_S) * double(s->S);
    if (s->N_max > 0 && rows > s->N_max) rows = s->N_max;
    return rows > 0 ? rows - 1 : 0;
}

// Numbers and strings of the lookup table. A row has exactly one getter.
using NumFn = double (*)();
using StrFn = const char *(*)();
struct CRow {
    const char *name;
    NumFn num;
    StrFn str;
    uint8_t console_absent;  // no c() name in the console program
};

constexpr CRow N(const char *name, NumFn f) { return {name, f, nullptr, 0}; }
constexpr CRow S(const char *name, StrFn f) { return {name, nullptr, f, 0}; }
constexpr CRow NW(const char *name, NumFn f) { return {name, f, nullptr, 1}; }
constexpr CRow SW(const char *name, StrFn f) { return {name, nullptr, f, 1}; }

constexpr CRow C_ROWS[] = {
    // System values.
    S("current_date", [] { return static_cast<const char *>(date_time_text(cvalue_buf, 0)); }),
    S("current_time", [] { return static_cast<const char *>(date_time_text(cvalue_buf, 1)); }),
    N("rmsg_time", [] { return rmsg_time_value; }),
    N("kelvo_version", [] { return KELVO_VERSION / 100.0; }),
    N("version", [] { return version_in_force / 100.0; }),
    N("userversion", [] { return userversion / 100.0; }),
    S("born_date", [] { return "19 Dec 2017"; }),
    S("flavor", [] { return "Bantam"; }),  // under every version in force
    N("bit", [] { return 32.0; }),
    N("VZ", [] { return 0.0; }),
    N("QX", [] { return 0.0; }),
    N("processors", [] { return 1.0; }),
    N("processors_mach", [] { return system_missing; }),
    N("processors_max", [] { return 1.0; }),
    S("mode", [] { return global_text("S_MODE"); }),
    S("console", [] { return global_text("S_CONSOLE"); }),
    S("os", [] { return global_text("S_OS"); }),
    S("osdtl", [] { return global_text("S_OSDTL"); }),
    S("hostname", hostname_text),
    S("machine_type", [] { return global_text("S_MACH"); }),
    S("byteorder", [] { return "lohi"; }),
    S("username", [] { return static_cast<const char *>(user_name(username_buf)); }),
    // Directories and paths.
    S("sysdir_kelvo", [] { return static_cast<const char *>(sysdir_path); }),
    S("sysdir_base", [] { return static_cast<const char *>(sysdir_base); }),
    S("sysdir_site", [] { return static_cast<const char *>(sysdir_site); }),
    S("sysdir_plus", [] { return static_cast<const char *>(sysdir_plus); }),
    S("sysdir_personal", [] { return static_cast<const char *>(sysdir_personal); }),
    S("sysdir_oldplace", [] { return static_cast<const char *>(sysdir_oldplace); }),
    S("tmpdir", [] { return tmpdir_name(); }),
    S("adopath", [] { return global_text("S_ADO"); }),
    S("pwd", pwd_text),
    S("dirsep", [] { return buf_text("/"); }),
    // System limits.
    N("max_N_theory", [] { return MAX_N_THEORY; }),
    N("max_k_theory", [] { return double(maxvar); }),
    N("max_width_theory", [] { return dsa_current ? double(dsa_current->width_max) : 0.0; }),
    N("max_matsize", [] { return double(MATSIZE_LIMIT); }),
    N("min_matsize", [] { return double(MATSIZE_LIMIT); }),
    N("max_macrolen", [] { return double(LINE_MAX_DEFAULT); }),
    N("macrolen", [] { return double(macrolen); }),
    N("charlen", [] { return double((macrolen < CHARLEN_LIMIT ? macrolen : CHARLEN_LIMIT) - 1); }),
    N("max_cmdlen", [] { return double(LINE_LEN_MAX_DEFAULT); }),
    N("cmdlen", [] { return double(cmdlen); }),
    N("namelenbyte", [] { return double(NAMELENBYTE); }),
    N("namelenchar", [] { return double(NAMELENCHAR); }),
    N("eqlen", [] { return double(EQLEN); }),
    // Numerical and string limits.
    N("mindouble", [] { return num_mindouble; }),
    N("maxdouble", [] { return num_maxdouble; }),
    N("epsdouble", [] { return num_epsdouble; }),
    N("smallestdouble", [] { return num_smallestdouble; }),
    N("minfloat", [] { return num_minfloat; }),
    N("maxfloat", [] { return num_maxfloat; }),
    N("epsfloat", [] { return num_epsfloat; }),
    N("minlong", [] { return double(MissingValue::LONG_MIN_VALUE); }),
    N("maxlong", [] { return double(MissingValue::LONG_MAX_VALUE); }),
    N("minint", [] { return double(MissingValue::INT_MIN_VALUE); }),
    N("maxint", [] { return double(MissingValue::INT_MAX_VALUE); }),
    N("minbyte", [] { return double(MissingValue::BYTE_MIN_VALUE); }),
    N("maxbyte", [] { return double(MissingValue::BYTE_MAX_VALUE); }),
    N("maxstrvarlen", [] { return double(MAXSTRVARLEN); }),
    N("maxstrlvarlen", [] { return MAXSTRLVARLEN; }),
    N("maxvlabellen", [] { return double(MAXVLABELLEN); }),
    // Current dataset.
    N("N", [] { return double(cur_N); }),
    N("k", k_value),
    N("width", [] { return dsa_current ? double(dsa_lrec(dsa_current)) : 0.0; }),
    N("changed", [] { return ds_changed > 0 ? 1.0 : 0.0; }),
    S("filename", [] { return global_text("S_FN"); }),
    S("filedate", [] { return global_text("S_FNDATE"); }),
    // Memory settings.
    N("memory", data_memory),
    N("maxvar", [] { return double(maxvar); }),
    N("matsize", [] { return double(matsize); }),
    N("niceness", [] { return dsa_current ? double(dsa_current->niceness) : 0.0; }),
    N("min_memory", [] { return dsa_current ? double(dsa_current->memory_min) : 0.0; }),
    N("max_memory", [] { return dsa_max_memory ? double(dsa_max_memory) : system_missing; }),
    N("segmentsize", [] { return dsa_current ? double(dsa_current->segment_size) : 0.0; }),
    // Output settings.
    S("more", [] { return more_flag == 0 ? "on" : "off"; }),
    S("rmsg", [] { return onoff(rmsg); }),
    S("dp", [] { return dp_comma ? "comma" : "period"; }),
    N("linesize", [] { return double(linesize); }),
    N("pagesize", [] { return double(pagesize); }),
    S("logtype", [] { return logtype == LOGTYPE_TEXT ? "text" : "tagl"; }),
    N("noisily", [] { return out_quiet_level < QUIET_QUIETLY ? 1.0 : 0.0; }),
    N("level", [] { return level_in_force; }),
    N("clevel", [] { return clevel_in_force; }),
    S("showbaselevels", [] { return static_cast<const char *>(showbaselevels); }),
    S("showemptycells", [] { return static_cast<const char *>(showemptycells); }),
    S("showomitted", [] { return static_cast<const char *>(showomitted); }),
    S("fvlabel", [] { return onoff(fvlabel); }),
    N("fvwrap", [] { return double(fvwrap); }),
    S("fvwrapon", [] { return fvwrapon ? "width" : "word"; }),
    S("lstretch", [] { return static_cast<const char *>(lstretch); }),
    S("cformat", [] { return static_cast<const char *>(cformat); }),
    S("sformat", [] { return static_cast<const char *>(sformat); }),
    S("pformat", [] { return static_cast<const char *>(pformat); }),
    S("coeftabresults", [] { return coeftabresults == 1 ? "on" : "off"; }),
    // Interface settings; the console program has no windows to tune.
    NW("reventries", [] { return double(reventries); }),
    SW("fastscroll", [] { return onoff(fastscroll); }),
    N("linegap", [] { return console_program() ? system_missing : double(linegap); }),
    N("scrollbufsize", [] { return console_program() ? system_missing : double(scrollbufsize); }),
    N("maxdb", [] { return double(maxdb); }),
    // Graphics settings.
    S("graphics", [] { return onoff(graphics); }),
    S("scheme", [] { return static_cast<const char *>(scheme_name); }),
    S("printcolor", printcolor_text),
    N("textsize", [] { return double(textsize_setting); }),
    // Efficiency settings.
    N("adosize", [] { return double(adosize); }),
    // Network settings. The proxy password itself never leaves the settings.
    S("checksum", [] { return onoff(checksum_setting); }),
    N("timeout1", [] { return double(timeout1); }),
    N("timeout2", [] { return double(timeout2); }),
    S("httpproxy", [] { return onoff(httpproxy); }),
    S("httpproxyhost", [] { return httpproxyhost.c_str(); }),
    N("httpproxyport", [] { return double(httpproxyport); }),
    S("httpproxyauth", [] { return onoff(httpproxyauth); }),
    S("httpproxyuser", [] { return httpproxyuser.c_str(); }),
    S("httpproxypw", [] { return httpproxypw.empty() ? "" : "*"; }),
    // Trace settings.
    S("trace", [] { return onoff(trace); }),
    N("tracedepth", [] { return double(tracedepth); }),
    S("tracesep", [] { return onoff(tracesep); }),
    S("traceindent", [] { return onoff(traceindent); }),
    S("traceexpand", [] { return onoff(traceexpand); }),
    S("tracenumber", [] { return onoff(tracenumber); }),
    S("tracehilite", tracehilite_text),
    // Tolva settings.
    S("tolvastrict", [] { return onoff(tolvastrict); }),
    S("tolvalnum", [] { return onoff(tolvalnum); }),
    S("tolvaoptimize", [] { return onoff(tolvaoptimize); }),
    S("tolvafavor", [] { return tolvafavor ? "speed" : "space"; }),
    N("tolvacache", [] { return double(tolvacache); }),
    S("tolvalibs", [] { return tolvalibs.c_str(); }),
    S("tolvatvofirst", [] { return onoff(tolvatvofirst); }),
    // Unicode settings.
    S("locale_ui", [] { return static_cast<const char *>(locale_ui); }),
    S("locale_functions", [] { return static_cast<const char *>(locale_functions_get(cvalue_buf)); }),
    S("locale_icudflt", [] { return uloc_getDefault(); }),
    // Other settings.
    S("type", [] { return vartype_name(default_storage_type); }),
    N("maxiter", [] { return double(maxiter); }),
    S("searchdefault", [] { return searchdefault == 1 ? "local" : searchdefault == 2 ? "net" : "all"; }),
    S("rng", rng_name),
    S("rng_current", rng_current),
    S("rngstate", [] { return rng_uses_mt64() ? mt64_state_value() : kiss32_state_value(); }),
    S("varabbrev", [] { return onoff(varabbrev); }),
    S("emptycells", [] { return emptycells ? "keep" : "drop"; }),
    S("odbcmgr", [] { return odbcmgr == 1 ? "iodbc" : "unixodbc"; }),
    S("odbcdriver", [] { return odbcdriver == 1 ? "ansi" : odbcdriver == 2 ? "unicode" : "default"; }),
    // Other.
    N("pi", [] { return 3.141592653589793; }),
    S("alpha", [] { return "a b c d e f g h i j k l m n o p q r s t u v w x y z"; }),
    S("ALPHA", [] { return "A B C D E F G H I J K L M N O P Q R S T U V W X Y Z"; }),
    S("Mons", [] { return "Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec"; }),
    S("Months", [] {
        return "January February March April May June July August September October November "
               "December";
    }),
    S("Wdays", [] { return "Sun Mon Tue Wed Thu Fri Sat"; }),
    S("Weekdays", [] { return "Sunday Monday Tuesday Wednesday Thursday Friday Saturday"; }),
    N("rc", [] { return double(rc_captured); }),
    // Debug settings.
    S("compile_number", [] { return "Compile number 431"; }),
    S("debug", [] { return onoff(debug); }),
    S("guixeqcmd", [] { return onoff(guixeqcmd); }),
    S("di_g", [] { return onoff(di_g); }),
    S("loghelp", [] { return onoff(loghelp); }),
    S("update_oride", [] { return onoff(update_oride); }),
    S("profiling", [] { return onoff(profiling); }),
    S("netdebug", [] { return onoff(netdebug); }),
    S("getsockopt", [] { return onoff(getsockopt_setting); }),
    S("helpcolor", [] { return onoff(helpcolor); }),
    S("tracecode", [] { return onoff(tracecode); }),
    S("tracetime", [] { return onoff(tracetime); }),
    S("charset", [] { return CHARSET_CODE == 1 ? "latin1" : "mac"; }),
    N("pollrate", [] { return console_program() ? system_missing : double(pollrate); }),
    N("polltime", [] { return console_program() ? system_missing : double(polltime); }),
    S("cmdtitle", [] { return "on"; }),
    N("unlinktimeout", [] { return 0.0; }),
    N("postunlinktimeout", [] { return 0.0; }),
    N("tol_0", [] { return tol_0; }),
    N("tol_1", [] { return tol_1; }),
    N("tol_2", [] { return tol_2; }),
    N("tol_r", [] { return double(tol_r); }),
    N("tokenlen", [] { return double(TOKENLEN); }),
    N("filenamelen", [] { return double(FILENAMELEN); }),
    N("maxoptions", [] { return double(MAXOPTIONS); }),
    N("jitterseed", [] { return double(jitterseed_get()); }),
    S("curscm", [] { return static_cast<const char *>(curscm); }),
    // Known to c() but not listed.
    S("bayesmhtmpfn", [] {
        if (!bayesmh_name[0]) tmpname_make(bayesmh_name, BAYESMH_KIND, 1);
        return static_cast<const char *>(bayesmh_name);
    }),
    S("buildfvinfo", [] { return buildfvinfo == 1 ? "on" : "off"; }),
    S("copycolor", [] { return ""; }),
    S("staticlink", [] { return ""; }),
    N("excelsupport", [] { return 1.0; }),
    N("hasharu", [] { return 1.0; }),
    N("hasicu", [] { return 1.0; }),
    N("java", [] { return 1.0; }),
    S("flavor_real", [] { return "BANTAM"; }),
    NW("graph2pdf_windowfont", [] { return double(graph2pdf_windowfont_get()); }),
    S("graphexttext", [] { return onoff(graphexttext); }),
    S("httpsendport", [] { return onoff(httpsendport); }),
    S("mapsymbols", [] { return onoff(mapsymbols); }),
    S("tolvadebug", [] { return onoff(tolvadebug); }),
    SW("ubuntu_13_10", [] { return onoff(ubuntu_13_10); }),
    S("importcase", [] {
        switch (importcase) {
        case 0: return "preserve";
        case 1: return "lower";
        case 2: return "upper";
        default: return "cmddefault";
        }
    }),
    // The Java machine is never started in this build.
    N("java_init", [] { return 0.0; }),
    S("java_debugger", [] { return onoff(java_debugger); }),
    S("java_jconsole", [] { return onoff(java_jconsole); }),
    S("marginscmd", [] { return marginscmd == 1 ? "on" : "off"; }),
    S("marginsatvars", [] { return marginsatvars.c_str(); }),
    S("marginsdxvars", [] { return marginsdxvars.c_str(); }),
    S("marginsmvars", [] { return marginsmvars.c_str(); }),
    S("marginsrevars", [] { return marginsrevars.c_str(); }),
    N("max_intpoints", [] { return double(MAX_INTPOINTS); }),
    N("max_N_current", max_n_current),
    N("max_k_current", [] { return double(cur_K_max); }),
    N("max_width_current", [] { return dsa_current ? double(dsa_current->width_max) : 0.0; }),
    N("min_k", [] { return double(MAXVAR_DEFAULT); }),
    N("namelen", [] { return double(NAMELENCHAR); }),
    S("obs_t", obs_t_text),
    S("osclass", [] { return "LINUX"; }),
    S("prefix", [] { return prefix_setting.c_str(); }),
    N("procs_use", [] { return 1.0; }),
    N("procs_mach", [] { return system_missing; }),
    S("seed", [] { return rng_uses_mt64() ? mt64_state_value() : kiss32_state_value(); }),
    S("rngstate_kiss32", kiss32_state_value),
    S("seed_kiss32", kiss32_state_value),
    S("rngstate_mt64", mt64_state_value),
    S("seed_mt64", mt64_state_value),
    S("sysdir_updates", [] { return static_cast<const char *>(sysdir_updates); }),
    S("sysdir_ktbplus", [] { return static_cast<const char *>(sysdir_plus); }),
    S("sysdir_kjplus", [] { return static_cast<const char *>(sysdir_plus); }),
    N("unicode", [] { return 0.0; }),
    N("varlabelpos", [] { return system_missing; }),
    N("varlabellen", [] { return 80.0; }),
    N("varlabellenbyte", [] { return 320.0; }),
    N("version_rng", [] { return rng_uses_mt64() ? MT64_VERSION / 100.0 : kiss32_version(); }),
    N("version_rng_kiss32", kiss32_version),
    N("version_rng_mt64", [] { return MT64_VERSION / 100.0; }),
    S("virtual", [] { return "off"; }),
};

constexpr int C_ROW_COUNT = static_cast<int>(sizeof C_ROWS / sizeof C_ROWS[0]);

// Rows chained by first byte, so a lookup compares only names that share it.
struct FirstByteIndex {
    std::array<int16_t, 256> head{};
    std::array<int16_t, C_ROW_COUNT> next{};
    constexpr FirstByteIndex() {
        for (auto &h : head) h = -1;
        for (int i = C_ROW_COUNT - 1; i >= 0; --i) {
            auto b = static_cast<unsigned char>(C_ROWS[i].name[0]);
            next[i] = head[b];
            head[b] = static_cast<int16_t>(i);
        }
    }
};
constexpr FirstByteIndex C_INDEX;

const CRow *find_row(const char *name) {
    auto b = static_cast<unsigned char>(name[0]);
    for (int i = C_INDEX.head[b]; i >= 0; i = C_INDEX.next[i]) {
        const CRow &r = C_ROWS[i];
        if (std::strcmp(r.name, name) == 0) {
            if (r.console_absent && console_program()) return nullptr;
            return &r;
        }
    }
    return nullptr;
}

bool is_version_name(const char *name) {
    return std::strcmp(name, "version") == 0 || std::strcmp(name, "userversion") == 0 ||
           std::strcmp(name, "kelvo_version") == 0;
}

}  // namespace

int cvalue_lookup(const char *name, const char **str, double *num) {
    cvalue_buf[0] = '\0';
    if (str) *str = cvalue_buf;
    if (num) *num = 0;
    if (!name || !name[0]) return CVALUE_NONE;
    const CRow *r = find_row(name);
    if (!r) return CVALUE_NONE;
    if (r->num) {
        double x = r->num();
        if (num) *num = x;
        return CVALUE_NUMBER;
    }
    const char *s = r->str();
    if (str) *str = s ? s : cvalue_buf;
    return CVALUE_STRING;
}

int cvalue_get(const char *name, const char **str, double *num) {
    return cvalue_lookup(name, str, num);
}

char *cvalue_text(const char *name, char *buffer, size_t size) {
    if (!buffer || size == 0) return buffer;
    buffer[0] = '\0';
    const char *str = nullptr;
    double num = 0;
    int kind = cvalue_lookup(name, &str, &num);
    if (kind == CVALUE_NONE) return buffer;
    char numtext[FMT_RESULT_MAX + 1];
    if (kind == CVALUE_NUMBER) {
        // Programs read these texts back as numbers: always a decimal point.
        uint8_t saved_dp = dp_comma;
        dp_comma = 0;
        format_number_to(numtext, is_version_name(name) ? "%11.0g" : "%18.0g", num);
        dp_comma = saved_dp;
        str = skip_blanks(static_cast<const char *>(numtext));
    }
    size_t len = std::strlen(str);
    if (len < size || size == static_cast<size_t>(macrolen)) {
        if (len >= size) len = size - 1;  // the buffer is the bound in any case
        std::memcpy(buffer, str, len);
        buffer[len] = '\0';
        return buffer;
    }
    // Cut to size - 1 bytes, the last two of them "..".
    std::memcpy(buffer, str, size - 1);
    buffer[size - 1] = '\0';
    if (size >= 3) {
        buffer[size - 3] = '.';
        buffer[size - 2] = '.';
    }
    return buffer;
}

char *locale_ui_pref_get(char *buffer, size_t size) {
    if (!buffer || size == 0) return buffer;
    buffer[0] = '\0';
    if (pref_current)
        pref_get(pref_current, "localization", "locale_ui", "", buffer, static_cast<int>(size));
    return buffer;
}
