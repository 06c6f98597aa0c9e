// The batch log: the log file a batch run writes its results to.
//
// `batch_log_open` names the log after the do-file of the first command
// ("do" or "run" followed by a file: the file's base name up to its first
// '.', plus ".log" or ".tagl"), else "kelvo.log" / "kelvo.tagl", in the
// working directory; creates it (truncating it, never through a symbolic
// link, permissions 0666 less the umask) and attaches it to the results
// stream as a text or tagl log. Failures are written to standard error.
//
// Needs: the results stream (engine/output/ostream.h), the path helpers.
#pragma once
#include <cstddef>

#include "engine/system/paths.h"

// Do-file names longer than this keep the default log name.
constexpr int BATCH_LOG_NAME_MAX = PATH_TEXT_MAX;

// The descriptor of the open batch log, -1 when none.
extern int batch_log_fd;

// The log's file name (not yet absolute) for the first command into out
// (size bytes). 1 when the first command is empty (out then holds the
// default name), else 0.
int batch_log_name(const char *first_command, bool tagl, char *out, size_t size);

// 0 opened and attached, 1 failed (message on standard error).
int batch_log_open(const char *first_command, bool tagl);
