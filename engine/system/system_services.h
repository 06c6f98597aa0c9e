// Operating-system services of the least form: shell escapes and the end of
// the program.
//
// `shell_run` runs a command through the user's shell (global macro S_SHELL,
// else $SHELL, else /bin/sh) with "-c" and copies what it writes on its
// standard output and error into the results: 0, 1 after a Break, 702 (no
// process), 703 (no pipe) or 704 (empty command, no message).
// `exit_program` (the staged exit) is in engine/system/exit.h.
//
// Needs: the output primitives and error routines, the macro store, the
// front end's event drain, the temporary files.
#pragma once

#include "engine/system/exit.h"

int shell_run(const char *command);
