// error exp: ends a command with the return code the expression gives,
// printing that code's standard message (a few codes print the message of
// a neighbouring code, as listed in error_cmd.cpp).
//
// Needs: the standard parse and evaluator, the error routines, strL
// storage errors, the by prefix state.
#pragma once

int error_cmd(int mode);
// The rounding, clamping and reporting of the command for a value already
// computed; returns the code.
int error_by_code(double x);
