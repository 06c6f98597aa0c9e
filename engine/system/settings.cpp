#include "engine/interp/str_copy.h"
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
int32_t rng_setting = RNG_DEFAULT;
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

int tolvacache = TOLVACACHE_DEFAULT;
int maxiter = MAXITER_DEFAULT;
int maxdb = MAXDB_DEFAULT;
int linegap = LINEGAP_DEFAULT;
int reventries = REVENTRIES_DEFAULT;
int scrollbufsize = SCROLLBUFSIZE_DEFAULT;
int textsize_setting = TEXTSIZE_DEFAULT;
int pagesize = PAGESIZE_DEFAULT;
int seed0_value = SEED0_DEFAULT;
int more_flag = 0;
int timeout1 = TIMEOUT1_DEFAULT;
int timeout2 = TIMEOUT2_DEFAULT;

uint8_t beep_setting = 0;
uint8_t bmat = 0;
uint8_t rssmat = 0;
uint8_t checksum_setting = 0;
uint8_t di_g = 0;
uint8_t dlgcert = 0;
uint8_t excelxlsxlargefile = 0;
uint8_t fastscroll = 1;
uint8_t getsockopt_setting = 1;
uint8_t guixeqcmd = 1;
uint8_t graphexttext = 1;
uint8_t helpcolor = 0;
uint8_t mapsymbols = 0;
uint8_t plot_setting = 1;
uint8_t tolvalnum = 0;
uint8_t tolvadebug = 0;
uint8_t tolvastrict = 0;
uint8_t tolvatvofirst = 0;
uint8_t tolvaoptimize = 1;
uint8_t usecharalignment = 1;
uint8_t ubuntu_13_10 = 0;
uint8_t httpsendport = 0;

int logtype = LOGTYPE_TAGL;
uint8_t emptycells = 1;
int importcase = 3;
uint8_t tolvafavor = 0;
int odbcmgr = 1;
int odbcdriver = 2;
int searchdefault = 3;
int printcolor = 0;
int output_setting = 0;

char showbaselevels[FV_DISPLAY_SIZE] = "";
char showemptycells[FV_DISPLAY_SIZE] = "";
char showomitted[FV_DISPLAY_SIZE] = "";
char lstretch[FV_DISPLAY_SIZE] = "";
int fvwrap = 1;
uint8_t fvwrapon = 0;
uint8_t fvlabel = 1;

char cformat[NUMBER_FORMAT_MAX + 1] = "";
char pformat[NUMBER_FORMAT_MAX + 1] = "";
char sformat[NUMBER_FORMAT_MAX + 1] = "";
char locale_ui[LOCALE_UI_MAX + 1] = "";
char scheme_name[SCHEME_NAME_MAX + 1] = "s2color";
char curscm[SCHEME_NAME_MAX + 1] = "";
std::string tolvalibs;
std::string uncompress_path = "gunzip";
std::string path_prefix;

double tol_0 = 1e-19;
double tol_1 = 1e-9;
double tol_2 = 1e-8;
int tol_r = 1;
uint8_t update_oride = 0;
uint8_t java_debugger = 0;
uint8_t java_jconsole = 0;

int startup_stage = 0;
int batch_mode = 0;
uint8_t nokbrd = 0;

char dataset_filename[DATASET_FILENAME_MAX + 1] = "";
uint8_t dataset_filename_changed = 0;
TimeStamp dataset_filename_stamp = {-1, 0, 0, 0, 0, 0, 0, 0};

namespace {

char locale_functions[LOCALE_FUNCTIONS_MAX + 1] = "";

}  // namespace

char *locale_functions_get(char *name) {
    str_copy_bounded(name, locale_functions, LOCALE_FUNCTIONS_MAX + 1);
    return name;
}

void locale_functions_set(const char *name) {
    str_copy_bounded(locale_functions, name ? name : "", sizeof locale_functions);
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
    str_copy_bounded(s->locale_functions, locale_functions, sizeof s->locale_functions);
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
    str_copy_bounded(locale_functions, s->locale_functions, sizeof locale_functions);
}

void dataset_filename_set(const char *name) {
    str_copy_bounded(dataset_filename, name ? name : "", sizeof dataset_filename);
    if (dataset_filename_stamp.hour == -1) timestamp_take(&dataset_filename_stamp, false);
    dataset_filename_changed = 1;
}
