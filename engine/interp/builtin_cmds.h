// The least forms of a few built-in commands, enough to drive the interpreter
// by hand and from do-files until their full versions exist:
//   global name text / local name text   (no "= exp", no ":" functions yet)
//   exit [[=]exp] [, clear KELVO noprefs]
// and the dispatcher of extended macro functions, which knows none yet.
#pragma once

// scope 1 local, 2 global, 7 c_local.
int macro_define_cmd(int scope);
int exit_cmd(int mode);

// `:function args': cmd_tok stands after the colon; the result goes to out
// (line_max bytes). Every word is unknown so far: "<word> not allowed", 101.
int ext_macro_fn(char *out);
