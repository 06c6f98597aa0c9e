// tempvar, tempname, tempfile: fresh temporary names into local macros, and
// the working directory as text.
//
//   tempvar name [name ...]     tempname name [name ...]   (mode 1)
//   tempfile name [name ...]                               (mode 0)
//
// Names are only made, never reserved: nothing is created under them. The
// level that made them releases what they name when it ends (variables and
// objects numbered since its mark, files after its file counter mark).
//
// Needs: the tokenizer, the macro store, name checks, the temporary names of
// engine/system, the Break flag and the event pump.
#pragma once

#include "engine/system/paths.h"

// Size of the buffer cwd_text fills (a path of at most 5,286 characters).
constexpr int CWD_TEXT_SIZE = PATH_SIZE;

// Dispatcher handler: mode 1 object names (tempvar, tempname), 0 files.
int tempnames_cmd(int mode);

// The current working directory without a trailing slash, into buffer
// (CWD_TEXT_SIZE bytes). Returns buffer.
char *cwd_text(char *buffer);
