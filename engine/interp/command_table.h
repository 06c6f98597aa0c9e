// The built-in command table: one chain of rows per first character, in scan
// order (the order decides which name an abbreviation selects), and the
// reduced set that runs while lines are read without being executed.
//
// A row whose handler is null names a command that is not built yet; the
// dispatcher treats a word that selects it as unrecognized.
#pragma once
#include <cstdint>

// Every built-in handler: reads its arguments from cmd_tok, gets the row's
// mode, returns the command's return code.
using CmdHandler = int (*)(int mode);

// Version condition of a row: it is skipped unless ver_min <= version in
// force < ver_below.
constexpr int16_t VER_ANY_MIN = 0;
constexpr int16_t VER_ANY_BELOW = 32767;

struct CmdRow {
    const char *name;
    int8_t min;            // minimum abbreviation
    int16_t ver_min;
    int16_t ver_below;
    CmdHandler handler;    // null: not built yet
    int8_t mode;
    bool win_only;         // windowed program only
};

struct CmdChain {
    const CmdRow *rows;
    int count;
};

// The chain of first character c ('_' and 'a' to 'x'); an empty chain else.
CmdChain cmd_chain_full(unsigned char c);
// The reduced set's chain of first character c (the block command "{" is
// handled by the dispatcher).
CmdChain cmd_chain_reduced(unsigned char c);

// The commands of the base ado library with their minimum abbreviations
// (handlers null: the ado-file lookup runs them).
CmdChain cmd_chain_ado_library();

// The handlers of "!" (the shell escape) and "{" (the block command); null
// while not built.
extern const CmdHandler cmd_shell_escape_handler;
extern const CmdHandler cmd_block_handler;

// Set by the windowed program at start-up; the console program leaves it
// false and skips win_only rows.
extern bool cmd_table_windowed;
