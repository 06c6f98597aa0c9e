#include "engine/system/settings.h"

#include <charconv>
#include <cstdio>
#include <cstring>

#include "engine/system/numeric_limits.h"
#include "engine/system/temp_files.h"

int16_t version_in_force = KELVO_VERSION;
int16_t userversion = KELVO_VERSION;
int32_t line_max = LINE_MAX_DEFAULT;
int32_t line_len_max = LINE_LEN_MAX_DEFAULT;
int pollrate = POLLRATE_DEFAULT;
int polltime = POLLTIME_DEFAULT;
int pollrate_coarse = 10 * POLLRATE_DEFAULT;
int32_t maxvar = MAXVAR_DEFAULT;
int32_t varlist_capacity = MAXVAR_DEFAULT + 1;
int32_t matsize = MATSIZE_DEFAULT;
uint8_t varabbrev = 1;
uint16_t default_storage_type = ST_FLOAT;
int linesize = LINESIZE_DEFAULT;
double level_in_force = 95;
double clevel_in_force = 95;
uint8_t debug_flags[DEBUG_FLAG_COUNT] = {};

uint8_t trace = 0;
int32_t tracedepth = TRACEDEPTH_DEFAULT;
uint8_t traceexpand = 1;
uint8_t tracesep = 1;
uint8_t traceindent = 1;
uint8_t tracenumber = 0;
uint8_t tracetime = 0;
uint8_t tracecode = 1;
char tracehilite[TRACEHILITE_SIZE] = "";
uint8_t tracehilite_word = 0;

uint8_t rmsg = 0;
int adosize = ADOSIZE_DEFAULT;
uint8_t debug = 0;
uint8_t netdebug = 0;
uint8_t loghelp = 0;
uint8_t profiling = 0;
uint8_t more_setting = 1;
int32_t rng_setting = 0;
uint8_t buildfvinfo = 1;
uint8_t coeftabresults = 1;
uint8_t marginscmd = 0;
std::string prefix_setting;
std::string marginsatvars;
std::string marginsdxvars;
std::string marginsmvars;
std::string marginsrevars;

uint8_t httpproxy = 0;
std::string httpproxyhost;
int httpproxyport = HTTPPROXYPORT_INITIAL;
uint8_t httpproxyauth = 0;
std::string httpproxyuser;
std::string httpproxypw;

int startup_stage = 0;
int batch_mode = 0;
uint8_t nokbrd = 0;

char dataset_filename[DATASET_FILENAME_MAX + 1] = "";
uint8_t dataset_filename_changed = 0;
TimeStamp dataset_filename_stamp = {-1, 0, 0, 0, 0, 0, 0, 0};

namespace {

char locale_functions[LOCALE_FUNCTIONS_MAX + 1] = "";

void copy_cut(char *dst, size_t size, const char *src) {
    std::snprintf(dst, size, "%s", src ? src : "");
}

// The shared result buffer of c() lookups.
constexpr size_t CVALUE_BUF_SIZE = 5400;
char cvalue_buf[CVALUE_BUF_SIZE];

const char *onoff(bool on) { return on ? "on" : "off"; }

struct CNumber {
    const char *name;
    double (*get)();
};
struct CString {
    const char *name;
    const char *(*get)();
};

constexpr CNumber C_NUMBERS[] = {
    {"version", [] { return version_in_force / 100.0; }},
    {"userversion", [] { return userversion / 100.0; }},
    {"kelvo_version", [] { return KELVO_VERSION / 100.0; }},
    {"maxvar", [] { return double(maxvar); }},
    {"max_k_theory", [] { return double(maxvar); }},
    {"matsize", [] { return double(matsize); }},
    {"macrolen", [] { return double(macrolen); }},
    {"cmdlen", [] { return double(cmdlen); }},
    {"max_macrolen", [] { return double(macrolen); }},
    {"linesize", [] { return double(linesize); }},
    {"level", [] { return level_in_force; }},
    {"clevel", [] { return clevel_in_force; }},
    {"adosize", [] { return double(adosize); }},
    {"tracedepth", [] { return double(tracedepth); }},
    // The console program has no event pump to tune.
    {"pollrate", [] { return system_missing; }},
    {"polltime", [] { return system_missing; }},
    {"mindouble", [] { return num_mindouble; }},
    {"maxdouble", [] { return num_maxdouble; }},
    {"epsdouble", [] { return num_epsdouble; }},
    {"smallestdouble", [] { return num_smallestdouble; }},
    {"minfloat", [] { return num_minfloat; }},
    {"maxfloat", [] { return num_maxfloat; }},
    {"epsfloat", [] { return num_epsfloat; }},
    {"minbyte", [] { return double(MissingValue::BYTE_MIN_VALUE); }},
    {"maxbyte", [] { return double(MissingValue::BYTE_MAX_VALUE); }},
    {"minint", [] { return double(MissingValue::INT_MIN_VALUE); }},
    {"maxint", [] { return double(MissingValue::INT_MAX_VALUE); }},
    {"minlong", [] { return double(MissingValue::LONG_MIN_VALUE); }},
    {"maxlong", [] { return double(MissingValue::LONG_MAX_VALUE); }},
    {"pi", [] { return 3.141592653589793; }},
};

constexpr CString C_STRINGS[] = {
    {"filename", [] { return static_cast<const char *>(dataset_filename); }},
    {"tmpdir", [] { return tmpdir_name(); }},
    {"rmsg", [] { return onoff(rmsg); }},
    {"varabbrev", [] { return onoff(varabbrev); }},
    {"trace", [] { return onoff(trace); }},
    {"traceexpand", [] { return onoff(traceexpand); }},
    {"tracesep", [] { return onoff(tracesep); }},
    {"traceindent", [] { return onoff(traceindent); }},
    {"tracenumber", [] { return onoff(tracenumber); }},
    {"tracehilite", [] { return static_cast<const char *>(tracehilite); }},
    {"more", [] { return onoff(more_setting); }},
    {"loghelp", [] { return onoff(loghelp); }},
    {"locale_functions", [] { return static_cast<const char *>(locale_functions); }},
    {"flavor", [] { return "Bantam"; }},
    {"type", [] { return "float"; }},
    {"dirsep", [] { return "/"; }},
    {"os", [] { return "Unix"; }},
};

// Numbers as the shortest text that reads back to the same double.
void number_text(double x, char *out, size_t size) {
    if (MissingValue::is_missing(x)) {
        int k = MissingValue::code_of(x);
        if (k == 0) std::snprintf(out, size, ".");
        else std::snprintf(out, size, ".%c", 'a' + k - 1);
        return;
    }
    auto r = std::to_chars(out, out + size - 1, x);
    *r.ptr = '\0';
}

}  // namespace

char *locale_functions_get(char *name) {
    copy_cut(name, LOCALE_FUNCTIONS_MAX + 1, locale_functions);
    return name;
}

void locale_functions_set(const char *name) {
    copy_cut(locale_functions, sizeof locale_functions, name);
}

void level_settings_save(LevelSettings *s) {
    s->trace = trace;
    s->tracedepth = tracedepth;
    s->rmsg = rmsg;
    s->more = more_setting;
    s->version = version_in_force;
    s->userversion = userversion;
    s->rng = rng_setting;
    s->buildfvinfo = buildfvinfo;
    s->coeftabresults = coeftabresults;
    s->marginscmd = marginscmd;
    s->prefix = prefix_setting;
    s->marginsatvars = marginsatvars;
    s->marginsdxvars = marginsdxvars;
    s->marginsmvars = marginsmvars;
    s->marginsrevars = marginsrevars;
    copy_cut(s->locale_functions, sizeof s->locale_functions, locale_functions);
}

void level_settings_restore(const LevelSettings *s) {
    trace = s->trace;
    tracedepth = s->tracedepth;
    rmsg = s->rmsg;
    more_setting = s->more;
    version_in_force = s->version;
    userversion = s->userversion;
    rng_setting = s->rng;
    buildfvinfo = s->buildfvinfo;
    coeftabresults = s->coeftabresults;
    marginscmd = s->marginscmd;
    prefix_setting = s->prefix;
    marginsatvars = s->marginsatvars;
    marginsdxvars = s->marginsdxvars;
    marginsmvars = s->marginsmvars;
    marginsrevars = s->marginsrevars;
    copy_cut(locale_functions, sizeof locale_functions, s->locale_functions);
}

void dataset_filename_set(const char *name) {
    copy_cut(dataset_filename, sizeof dataset_filename, name);
    if (dataset_filename_stamp.hour == -1) timestamp_take(&dataset_filename_stamp, false);
    dataset_filename_changed = 1;
}

int cvalue_get(const char *name, const char **str, double *num) {
    cvalue_buf[0] = '\0';
    if (str) *str = cvalue_buf;
    if (num) *num = 0;
    if (!name) return CVALUE_NONE;
    for (const CNumber &c : C_NUMBERS) {
        if (std::strcmp(c.name, name) == 0) {
            if (num) *num = c.get();
            return CVALUE_NUMBER;
        }
    }
    for (const CString &c : C_STRINGS) {
        if (std::strcmp(c.name, name) == 0) {
            if (str) *str = c.get();
            return CVALUE_STRING;
        }
    }
    return CVALUE_NONE;
}

char *cvalue_text(const char *name, char *buffer, size_t size) {
    if (!buffer || size == 0) return buffer;
    buffer[0] = '\0';
    const char *str = nullptr;
    double num = 0;
    int kind = cvalue_get(name, &str, &num);
    char numtext[64];
    if (kind == CVALUE_NONE) return buffer;
    if (kind == CVALUE_NUMBER) {
        number_text(num, numtext, sizeof numtext);
        str = numtext;
    }
    size_t len = std::strlen(str);
    if (len < size) {
        std::memcpy(buffer, str, len + 1);
    } else {
        // Cut to size - 1 bytes, the last two of them "..".
        std::memcpy(buffer, str, size - 1);
        buffer[size - 1] = '\0';
        if (size >= 3) {
            buffer[size - 3] = '.';
            buffer[size - 2] = '.';
        }
    }
    return buffer;
}
