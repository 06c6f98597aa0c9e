// Settings and process-wide values of the engine.
//
// Owns the global settings that the interpreter, the parsers and the output
// read (version in force, line limits, poll rate, maxvar, trace settings,
// confidence levels, ...), the start-up state (`startup_stage`,
// `batch_mode`, `nokbrd`), the current dataset's file name, the settings that
// each execution level saves and restores. c() lookups are in cvalues.h; the
// set command (set_cmd.h) and query (query_cmd.h) change and list them.
//
// Needs: numeric limits, temporary files and time stamps of engine/system.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/data/storage_type.h"
#include "engine/system/paths.h"
#include "engine/system/time_stamp.h"

// The version in force and the user version, times 100.
constexpr int16_t KELVO_VERSION = 1420;
extern int16_t version_in_force;
extern int16_t userversion;

// Longest macro value and size of line-sized work buffers.
constexpr int32_t LINE_MAX_DEFAULT = 51800;
// Size of the command-line buffer `line_buf`; also the input-line limit.
constexpr int32_t LINE_LEN_MAX_DEFAULT = 51816;
extern int32_t line_max;
extern int32_t line_len_max;
// The c() and memory-table names of the same two limits.
inline int32_t &macrolen = line_max;
inline int32_t &cmdlen = line_len_max;
inline int32_t &conslen = line_len_max;

// Steps between calls of the time-sliced event pump, its time slice in
// milliseconds, and the pump's coarse threshold (10 times the rate).
constexpr int POLLRATE_DEFAULT = 100;
constexpr int POLLTIME_DEFAULT = 10;
// The value the poll settings are raised to while polling is held off.
constexpr int POLL_SUSPENDED = 100000000;
extern int pollrate;
extern int polltime;
extern int pollrate_coarse;

// Variables: the maximum count, and the entries the variable arrays of every
// parse record are sized for (maxvar + 1; a varlist holds one less).
constexpr int32_t MAXVAR_DEFAULT = 120;
constexpr int32_t MATSIZE_DEFAULT = 100;
extern int32_t maxvar;
extern int32_t varlist_capacity;
extern int32_t matsize;

// 1: unique abbreviations of variable names are accepted.
extern uint8_t varabbrev;
// Storage type of new variables when no type word is given (float).
extern uint16_t default_storage_type;
constexpr int LINESIZE_DEFAULT = 79;
extern int linesize;
// Confidence and credible levels in force.
extern double level_in_force;
extern double clevel_in_force;

// Internal debug flags, all 0 by default; flag 0 makes the by prefix's index
// and marker variables double.
constexpr int DEBUG_FLAG_COUNT = 100;
extern uint8_t debug_flags[DEBUG_FLAG_COUNT];

// Trace settings.
constexpr int TRACEDEPTH_DEFAULT = 32000;
// The tracehilite pattern, with its terminator.
constexpr int TRACEHILITE_SIZE = 5287;
extern uint8_t trace;
extern int32_t tracedepth;
extern uint8_t traceexpand;
extern uint8_t tracesep;
extern uint8_t traceindent;
extern uint8_t tracenumber;
extern uint8_t tracetime;
extern uint8_t tracecode;
extern char tracehilite[TRACEHILITE_SIZE];
extern uint8_t tracehilite_word;

// Further settings.
constexpr int ADOSIZE_DEFAULT = 1000;  // kilobytes
extern uint8_t rmsg;
extern int adosize;
extern uint8_t debug;
extern uint8_t netdebug;
extern uint8_t loghelp;
extern uint8_t profiling;
extern uint8_t more_setting;  // 1: --more-- paging on
// Random-number generator setting (set rng): RNG_DEFAULT, RNG_KISS32,
// RNG_MT64.
constexpr int32_t RNG_DEFAULT = 1;
constexpr int32_t RNG_KISS32 = 2;
constexpr int32_t RNG_MT64 = 3;
extern int32_t rng_setting;
extern uint8_t buildfvinfo;
extern uint8_t coeftabresults;
extern uint8_t marginscmd;
extern std::string prefix_setting;
extern std::string marginsatvars;
extern std::string marginsdxvars;
extern std::string marginsmvars;
extern std::string marginsrevars;

// HTTP proxy settings of the network layer (set httpproxy...). The console
// start-up resets them (port 80).
constexpr int HTTPPROXY_TEXT_MAX = 5286;
constexpr int HTTPPROXYPORT_INITIAL = 8080;
extern uint8_t httpproxy;
extern std::string httpproxyhost;
extern int httpproxyport;
extern uint8_t httpproxyauth;
extern std::string httpproxyuser;
extern std::string httpproxypw;

// Locale of the Unicode string functions: at most this many bytes.
constexpr int LOCALE_FUNCTIONS_MAX = 156;
// Copies the setting into name (LOCALE_FUNCTIONS_MAX + 1 bytes); returns name.
char *locale_functions_get(char *name);
// Sets it; a longer name is cut at LOCALE_FUNCTIONS_MAX bytes.
void locale_functions_set(const char *name);

// ---- Settings of the set command --------------------------------------------
// Integers (defaults in the constants).
constexpr int TOLVACACHE_DEFAULT = 2000;   // kilobytes
constexpr int MAXITER_DEFAULT = 16000;
constexpr int MAXDB_DEFAULT = 50;
constexpr int LINEGAP_DEFAULT = 1;          // pixels
constexpr int REVENTRIES_DEFAULT = 5000;
constexpr int SCROLLBUFSIZE_DEFAULT = 200000;
constexpr int TEXTSIZE_DEFAULT = 100;       // percent
constexpr int PAGESIZE_DEFAULT = 23;
constexpr int SEED0_DEFAULT = 1001;
constexpr int TIMEOUT1_DEFAULT = 30;
constexpr int TIMEOUT2_DEFAULT = 180;
extern int tolvacache;
extern int maxiter;
extern int maxdb;
extern int linegap;
extern int reventries;
extern int scrollbufsize;
extern int textsize_setting;
extern int pagesize;
// Seed of the old congruential generator (always odd).
extern int seed0_value;
// The --more-- flag as set typed it: 0 paging on, 1 off, other numbers are
// old page settings that count as on.
extern int more_flag;
extern int timeout1;
extern int timeout2;

// Switches (1 on).
extern uint8_t beep_setting;
extern uint8_t bmat;
extern uint8_t rssmat;
extern uint8_t checksum_setting;
extern uint8_t di_g;
extern uint8_t dlgcert;
extern uint8_t excelxlsxlargefile;
extern uint8_t fastscroll;
extern uint8_t getsockopt_setting;
extern uint8_t guixeqcmd;
extern uint8_t graphexttext;
extern uint8_t helpcolor;
extern uint8_t mapsymbols;
extern uint8_t plot_setting;
extern uint8_t tolvalnum;
extern uint8_t tolvadebug;
extern uint8_t tolvastrict;
extern uint8_t tolvatvofirst;
extern uint8_t tolvaoptimize;
extern uint8_t usecharalignment;
extern uint8_t ubuntu_13_10;
extern uint8_t httpsendport;

// Word choices, as the codes the preferences record.
constexpr int LOGTYPE_TEXT = 1;
constexpr int LOGTYPE_TAGL = 2;
extern int logtype;            // LOGTYPE_TEXT or LOGTYPE_TAGL (default)
extern uint8_t emptycells;     // 1 keep, 0 drop
extern int importcase;         // 0 preserve, 1 lower, 2 upper, 3 cmddefault
extern uint8_t tolvafavor;     // 0 space, 1 speed
extern int odbcmgr;            // 1 iodbc, 2 unixodbc
extern int odbcdriver;         // 1 ansi, 2 unicode, 3 default
extern int searchdefault;      // 1 local, 2 net, 3 all
extern int printcolor;         // 0 automatic, 1 asis, 2 gs1, 3 gs2, 4 gs3
extern int output_setting;     // 0 proc, 2 inform, 3 error

// Factor-variable display: "", "on", "off" (and "all" for showbaselevels).
constexpr int FV_DISPLAY_SIZE = 5;
extern char showbaselevels[FV_DISPLAY_SIZE];
extern char showemptycells[FV_DISPLAY_SIZE];
extern char showomitted[FV_DISPLAY_SIZE];
extern char lstretch[FV_DISPLAY_SIZE];
extern int fvwrap;             // at least 1
extern uint8_t fvwrapon;       // 0 word, 1 width
extern uint8_t fvlabel;

// Texts.
constexpr int NUMBER_FORMAT_MAX = 56;
constexpr int LOCALE_UI_MAX = 199;
constexpr int SCHEME_NAME_MAX = 128;
constexpr int TOLVALIBS_MAX = 32349;
constexpr int PATH_SETTING_MAX = PATH_TEXT_MAX;
extern char cformat[NUMBER_FORMAT_MAX + 1];
extern char pformat[NUMBER_FORMAT_MAX + 1];
extern char sformat[NUMBER_FORMAT_MAX + 1];
extern char locale_ui[LOCALE_UI_MAX + 1];
extern char scheme_name[SCHEME_NAME_MAX + 1];   // "s2color"
extern char curscm[SCHEME_NAME_MAX + 1];
extern std::string tolvalibs;
extern std::string uncompress_path;             // "gunzip"
// File-name prefix of the old (before version 8) set prefix.
extern std::string path_prefix;
// The seed given to set sortseed (for the sort tie-break generator).

// Internal tolerances (set tol, debug on) and the switches the debug switch
// unlocks.
extern double tol_0;
extern double tol_1;
extern double tol_2;
extern int tol_r;
extern uint8_t update_oride;   // also set regress
extern uint8_t java_debugger;
extern uint8_t java_jconsole;

// The settings an execution level saves at its start and restores at its end.
struct LevelSettings {
    uint8_t trace;
    int32_t tracedepth;
    uint8_t rmsg;
    uint8_t more;
    int16_t version;
    int16_t userversion;
    int32_t rng;
    uint8_t buildfvinfo;
    uint8_t coeftabresults;
    uint8_t marginscmd;
    std::string prefix;
    std::string marginsatvars;
    std::string marginsdxvars;
    std::string marginsmvars;
    std::string marginsrevars;
    char locale_functions[LOCALE_FUNCTIONS_MAX + 1];
};
void level_settings_save(LevelSettings *saved);
void level_settings_restore(const LevelSettings *saved);

// Start-up state. The stage counter is written before each start-up step
// and read by the staged exit; batch_mode 0 interactive, 1 batch, 2 batch
// with quiet start-up; nokbrd 1 in batch mode without the keyboard.
extern int startup_stage;
extern int batch_mode;
extern uint8_t nokbrd;

// The current dataset's file name (c(filename)).
constexpr int DATASET_FILENAME_MAX = PATH_TEXT_MAX;
extern char dataset_filename[DATASET_FILENAME_MAX + 1];
extern uint8_t dataset_filename_changed;
extern TimeStamp dataset_filename_stamp;
// Records a file name (cut at DATASET_FILENAME_MAX) and marks it changed.
void dataset_filename_set(const char *name);

// c() values live in cvalues.h; included here for older includers.
#include "engine/system/cvalues.h"
