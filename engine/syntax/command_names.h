// The commands that tell which command a word stands for and show files:
//
//   unabcmd word              r(cmd) = the full name of a built-in or the
//                             word itself when word.ado is on the ado path
//   which name [, all]        where a command or ado-path file comes from
//   type|cat file [, asis showtabs tagl starbang lines(#)]
//
// Resolution is `cmd_canonical_name` of the by prefix, which scans the
// dispatcher's own table, so an abbreviation selects exactly what the
// dispatcher would run.
//
// Needs: the command table and abbreviation rule, the parse record and option
// readers, the ado-path lookups of engine/data, r() results, the output
// stream (tagl files), the event pump.
#pragma once

// Longest suffix that which and type look at, in characters.
constexpr int CMDNAME_SUFFIX_MAX = 12;
constexpr int TYPE_SUFFIX_MAX = 8;
// Pieces in which files are read, and the width at which list_file_lines
// breaks a long line into pieces.
constexpr int FILE_LIST_PIECE = 512;
constexpr int FILE_LIST_WIDTH = 80;

// Dispatcher handlers.
int unabcmd_cmd(int mode);
int which_cmd(int mode);
int type_cmd(int mode);

// Shows a text file's lines: all of them, or only "*!" lines ("{* *!" lines
// for help files); max_lines <= 0 shows every line. 0, the pending Break
// code, or the open failure's code (reported).
int list_file_lines(const char *path, bool all, bool showtabs, bool help_kind,
                    int max_lines);
// Shows the version lines a plug-in file carries. 0, Break, or the open
// failure's code.
int show_plugin_version(const char *path);
