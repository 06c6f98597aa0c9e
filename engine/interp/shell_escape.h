// The shell-escape commands: shell (and "!"), xshell and winexec. Each reads
// the rest of the command line from `cmd_tok` and refuses to run under by.
//
// Needs: the tokenizer, `error`, the output primitives, the by state, and the
// operating-system side of engine/system (shell_run, xshell_run, winexec_run).
#pragma once

// Dispatcher handlers (the mode is unused).
int cmd_shell(int mode);
int cmd_xshell(int mode);
int cmd_winexec(int mode);
