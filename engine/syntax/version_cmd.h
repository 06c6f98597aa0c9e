// The version command: shows the version in force, sets it for the rest of
// the running level, or runs one command under a version (`version #: cmd`).
// Levels save and restore the version themselves (exec_levels), so a change
// inside a do-file or program ends with it.
//
// Needs: the tokenizer, the dispatcher, the parse record and option readers,
// settings (version_in_force, userversion), the date parser, r() results.
#pragma once
#include <cstdint>

// Highest and lowest versions accepted, times 100.
constexpr int VERSION_HIGHEST = 1420;
constexpr int VERSION_LOWEST = 100;

// 1 when the version in force is 8.0 or later, unless `version ..., missing`
// kept an earlier value; the evaluator's treatment of missing values.
extern uint8_t version8;

// Dispatcher handler (full table and the scan-only set).
int version_cmd(int mode);
// The version text: 1420 -> "14.2", 1400 -> "14.0". out holds size bytes.
void version_text(int version, char *out, int size);
