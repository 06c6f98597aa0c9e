// Built-in commands whose handlers live apart from their subsystems:
//   global, local and c_local   (the command rows over macro_define of
//                                macro_cmd.h, which reads "= exp", ":" and
//                                plain values)
//   exit [[=]exp] [, clear KELVO noprefs]
// and the dispatcher of extended macro functions.
#pragma once

// scope 1 local, 2 global, 7 c_local.
int macro_define_cmd(int scope);
int exit_cmd(int mode);

// `:function args': cmd_tok stands after the colon; the result goes to out
// (line_max bytes). The list, set, log, char and display functions are
// served; any other word gives "<word> not allowed", 101.
int ext_macro_fn(char *out);
