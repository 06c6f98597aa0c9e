// The SIGINT and SIGFPE handlers that start-up installs and exit removes.
//
// SIGINT sets the output-interrupted code to Break, so that every output
// primitive and polling loop stops the running command; the program goes
// on. While the console's line editor reads a line the terminal is in raw
// mode and Ctrl-C arrives as a key instead, so the terminal's modes stay
// with the console's terminal module. SIGFPE only sets a flag that numeric
// routines read and clear.
//
// Needs: out_break, nokbrd, the floating-point-exception flag of the
// numeric kernels (engine/expr/math_kernels.h).
#pragma once
#include <csignal>

// Installs the handlers once (SIGINT not under nokbrd).
void signals_init();
// Back to the default actions, when installed.
void signals_restore();
