// The query command: the settings that set changes, as tagl rows grouped in
// sections ("{col 7}set name{col 28}value{col 39}note"); with one word it
// shows one section or answers one special question, without a word every
// section. The proxy password shows only as one "*" per byte.
#pragma once

struct Tokenizer;

// Handler of "query" (also run by set without arguments): 0, 1 (Break),
// 198 bad syntax, 909 no memory for sortseed.
int query_cmd(int mode);
int query_all();
// Sections: head and rows; each returns out_break (graphics and interface
// return 0).
int query_memory();
int query_output();
int query_interface();
int query_graphics();
int query_network();
int query_update();
int query_tolva();
int query_other();
int query_debug();
int query_java();
// Row printers: "%d" of value, or "on"/"off"; topic (may be null) is the help
// link, note (may be null) the text after the value, a note beginning "_"
// follows after one blank.
int query_row_int(const char *name, const char *topic, int value, const char *note);
int query_row_onoff(const char *name, const char *topic, int flag, const char *note);
// End-of-command check of commands without a variable list: with flag set,
// the standard parser with in/if/varlist/options not allowed; else 101 when a
// token is left (no message), 0 when none.
int parse_options_only(Tokenizer *tok, int flag);
