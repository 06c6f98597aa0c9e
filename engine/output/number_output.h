// Numbers written to the results: thin entries over format_number and the
// output primitives (engine/interp/output_prims.h), under the current output
// class.
#pragma once

struct ValueLabel;

int out_number(const char *fmt, double x);
// The formatted number in the result class (which stays set afterwards).
int out_result_number(const char *fmt, double x);
int out_value_labeled(const char *fmt, double x, const ValueLabel *vlabel);
int out_int(int n);
// The same text as out_int, made through int_text_right with width 0.
int out_int_right(int n);
int out_uint(unsigned n);
int out_hex(unsigned n);
