// Settings and process-wide values of the engine, in their least form.
//
// Owns the global settings that the interpreter, the parsers and the output
// read (version in force, line limits, poll rate, maxvar, trace settings,
// confidence levels, ...), the start-up state (`startup_stage`,
// `batch_mode`, `nokbrd`), the current dataset's file name, the settings that
// each execution level saves and restores, and the least c() lookup. The set
// and query commands that change and list them are built elsewhere later;
// until then the values stay at their start-up defaults unless code assigns
// them.
//
// Needs: numeric limits and temporary files of engine/system, TimeStamp of
// engine/interp/execute.h.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/data/storage_type.h"
#include "engine/interp/execute.h"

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
constexpr int DEBUG_FLAG_COUNT = 64;
extern uint8_t debug_flags[DEBUG_FLAG_COUNT];

// Trace settings.
constexpr int TRACEDEPTH_DEFAULT = 32000;
// The tracehilite pattern, with its terminator.
constexpr int TRACEHILITE_SIZE = 81;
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
// Random-number generator setting: 0 default, 1 kiss32, 2 mt64.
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
constexpr int DATASET_FILENAME_MAX = 5286;
extern char dataset_filename[DATASET_FILENAME_MAX + 1];
extern uint8_t dataset_filename_changed;
extern TimeStamp dataset_filename_stamp;
// Records a file name (cut at DATASET_FILENAME_MAX) and marks it changed.
void dataset_filename_set(const char *name);

// c() values. cvalue_get: 0 no such name, 1 a number in *num, 2 a string in
// *str (owned by the engine, valid until the next lookup).
enum CValueKind { CVALUE_NONE = 0, CVALUE_NUMBER = 1, CVALUE_STRING = 2 };
int cvalue_get(const char *name, const char **str, double *num);
// The value as text in buffer (size bytes, at least 3): an over-long text
// ends in ".."; an unknown name gives "". Returns buffer.
char *cvalue_text(const char *name, char *buffer, size_t size);
