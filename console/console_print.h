// Printing from the console: a finished PostScript file is handed to the
// print command of the printer definition in force. The file's name takes
// the place of the command's first "@", single-quoted for the shell so that
// no file name can become shell syntax; a command without "@" gets the
// quoted name as its last word. The command runs through the shell with its
// output copied into the results, and the file (a temporary one) is removed
// whatever the command returned.
//
// Needs: the shell runner with captured output (engine/system).
#pragma once
#include <string>

// The print command of a printer definition that names none.
constexpr const char *CONSOLE_PRINT_COMMAND_DEFAULT = "lpr < @";

// The shell text that prints path with command (null: the default).
std::string console_print_command_text(const char *command, const char *path);
// Runs it and removes path; the command's return code (704 for an empty
// command, 702/703 when it cannot be started, 1 after a Break).
int console_print_file(const char *command, const char *path);
