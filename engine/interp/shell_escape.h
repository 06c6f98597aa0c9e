// The shell-escape commands: shell (and "!"), xshell and winexec. Each reads
// the rest of the command line from `cmd_tok` and refuses to run under by.
//
// Needs: the tokenizer, `error`, the output primitives, the by state, and the
// operating-system side of engine/system (shell_run, xshell_run, winexec_run).
#pragma once

// Dispatcher handlers (the mode is unused).
int shell_cmd(int mode);
int xshell_cmd(int mode);
int winexec_cmd(int mode);
