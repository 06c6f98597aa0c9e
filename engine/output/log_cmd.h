// The log and cmdlog commands.
//
// A log records the results of a run in a file: the unnamed log and any
// number of named logs (kept in the named-object pool under their name, kind
// LOG_POOL_KIND), each a tagl log (markup as written) or a text log (the
// rendered lines), attached to `main_stream` as a log descriptor. The command
// log is one plain text file to which the command-line reader appends each
// command line while it is on (`cmdlog_write`).
//
// Needs: the results stream (engine/output/ostream.h), the output
// primitives, option parsing, the named-object pool, stored results r().
#pragma once
#include <cstdint>

#include "engine/system/paths.h"

constexpr int LOG_PATH_SIZE = PATH_SIZE;
constexpr int LOG_NAME_SIZE = 33;
// Pool kind of a named log's record.
constexpr int LOG_POOL_KIND = 48;

struct LogRecord {
    int fd;            // 0 when closed
    uint8_t tagl;      // 1 tagl log, 0 text log
    uint8_t on;        // 1 logging, 0 paused
    char path[LOG_PATH_SIZE];
    char name[LOG_NAME_SIZE];
};

// The unnamed log.
extern LogRecord log_unnamed;

// The command log: descriptor (0 closed), file name, status and the flag
// that a failed write clears.
extern int cmdlog_fd;
extern char cmdlog_path[LOG_PATH_SIZE];
extern uint8_t cmdlog_on;
extern uint8_t cmdlog_writable;

// Open modes of log_open.
constexpr int LOG_MODE_NEW = 1;
constexpr int LOG_MODE_REPLACE = 2;
constexpr int LOG_MODE_APPEND = 3;

// Opens path and attaches it to main_stream; fills rec. 0 or a return code.
int log_open(const char *path, int mode, LogRecord *rec, bool tagl, bool type_given, bool quiet);
// Flushes, detaches and closes; clears rec. 0 or 606.
int log_close(LogRecord *rec, bool quiet);
// Pauses (on false) or resumes the log. 0 or 606.
int log_set_on(LogRecord *rec, bool on);
// The header block; event NULL for none. mode -1 opens with a rule, 1 ends
// with one.
void log_print_header(const LogRecord *rec, const char *event, int mode);
// r(filename), r(status), r(type) and, for a log, r(name); the names get the
// index appended when it is above 0.
void log_post_results(const LogRecord *rec, bool is_cmdlog, int index);
// Appends a command line to the command log (the line reader calls it).
void cmdlog_write(const char *line);

// The commands: mode 0 log, 1 cmdlog.
int log_cmd(int mode);
