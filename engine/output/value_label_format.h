// Value-labelled numbers: the label text of a value in place of the number,
// and the widening of variables' formats to fit their labels.
// Needs: the value labels and variable tables of engine/data.
#pragma once

struct ValueLabel;

// Into msgbuf (returned): the label text of x when vlabel has one, justified
// as a string of the format's width, else x formatted by fmt.
char *format_value_labeled(const char *fmt, double x, const ValueLabel *vlabel);
// The same into dst (room for FMT_RESULT_MAX + 1 bytes); msgbuf is kept.
char *format_value_labeled_to(char *dst, const char *fmt, double x,
                              const ValueLabel *vlabel);

// Widens the formats of the numeric variables first..last (from 1) that
// carry an existing value label to the label's longest text.
void fmt_widen_vars_for_labels(int first, int last);
