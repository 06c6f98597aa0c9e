// Built-in command dispatcher.
//
// `cmd_dispatch` runs the command whose word is in `cmd_word` with its
// arguments in `cmd_tok`: it resets the per-command state, picks the full
// table or (while `cmd_execute` is 0) the reduced set, and scans the chain of
// the word's first character in table order, each name with its minimum
// abbreviation (`abbrev_match`); the first match runs its handler. A word
// that matches no built-in, or a built-in whose handler does not exist yet,
// takes the unrecognized-command path (199).
//
// `abbrev_match` is the one abbreviation rule of the system: commands,
// subcommands and options all use it.
#pragma once
#include <cstdint>

#include "engine/interp/command_table.h"

// Counts dispatched commands; load and last-use stamps of programs.
extern int cmd_counter;
// cmd_counter starts again at 1 when it reaches this.
constexpr int CMD_COUNTER_WRAP = 2147483646;

int cmd_dispatch();

// Runs a built-in handler with its mode. This is the one place where the
// engine's out-of-memory policy is kept: containers throw when memory runs
// out, and the throw stops here as return code 909 with its message, so a
// command that cannot get memory fails like any other instead of ending the
// program. What the command changed before the failure stays changed.
int cmd_call(CmdHandler handler, int mode);

// The row a word selects under the version in force (the first match of its
// first character's chain), or null. reduced: the set that runs while lines
// are read without being executed. A row with a null handler is a command
// not built yet.
const CmdRow *cmd_row_find(const char *word, bool reduced);
// The full name of the base-library ado command that word abbreviates, or
// null.
const char *ado_library_name(const char *word);

// 1 when word is a prefix of name at least min long, else 0. Case-sensitive.
int abbrev_match(const char *word, const char *name, int min);
// The same with A-Z folded to lower case on both sides.
int abbrev_match_nocase(const char *word, const char *name, int min);
