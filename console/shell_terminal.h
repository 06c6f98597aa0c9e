// Shell escapes on a terminal: the command (or, for an empty text, an
// interactive shell) gets the terminal itself. Keypad-transmit mode is left
// while it runs and taken back afterwards; standard output points at
// standard error in the child as the results would have it.
//
// Needs: the terminal (console/terminal.h), the output primitives, the
// global macro S_SHELL.
#pragma once

// 0 after the child ended; 8002 without terminal control; 702 when no
// child process can be started.
int console_shell_terminal(const char *command);
