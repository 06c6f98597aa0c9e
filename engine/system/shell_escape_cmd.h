// The operating-system side of the xshell and winexec commands, the child
// runner they share with the shell command, and two small services of the
// same layer.
//
// `os_run_copy_output` runs a program with its standard input from
// /dev/null and copies everything it writes on standard output and error
// into the results until it ends; after a Break the rest is read and dropped.
// `xshell_run` runs a command in a terminal program (S_XSHELL2, default
// "xterm -e", when the command is not empty; else S_XSHELL, default "xterm")
// that way. `winexec_run` starts a program detached and waits only for the
// intermediate child. Both split their text at blanks into at most
// SHELL_ARGV_MAX words; no text passes through a shell.
//
// Needs: the macro store, the output primitives and `error`, the system
// directory (engine/interp/ado_path.h), the front end's event drain.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

constexpr int SHELL_ARGV_MAX = 100;
// Global macros naming programs are read up to this many characters.
constexpr int SHELL_MACRO_MAX = 4999;

// argv[0] is looked up along PATH. 0, 1 after a Break, 702 or 703 (both
// through error).
int os_run_copy_output(const std::vector<std::string> &argv);

// Appends the blank-separated words of text to words; false when that makes
// more than SHELL_ARGV_MAX.
bool shell_words_split(const char *text, std::vector<std::string> *words);

// 0, 1 after a Break, 702, 703 or 1004 (through error).
int xshell_run(const char *cmd);
// The Break flag after the child was reaped, 9763 when waiting for it
// failed, 198 for an empty text, 702 or 1004 (through error).
int winexec_run(const char *cmd);

// The system directory joined with name into out (size bytes); out.
char *path_in_sysdir(const char *name, char *out, size_t size);

// One key for a --more-- prompt that the results stream asks the front end
// for: the console program reads a byte of standard input ('\n' at its end).
int more_getkey();
