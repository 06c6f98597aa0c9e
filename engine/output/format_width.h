// Widths of display formats: a format's width, blanks as wide as it, a
// "%<n>s" of its width, one format in another's width, and a value written
// right-justified in a width.
//
// Needs: display formats and number formatting (engine/output), the value
// labels (engine/data), the output primitives and their message buffer.
#pragma once

struct ValueLabel;

// Width of a display format; 9 when invalid.
int fmt_display_width(const char *fmt);
// Fills the shared message buffer with as many blanks as the format is wide
// and returns it.
char *fmt_blank_width(const char *fmt);
char *fmt_blank_text(const char *fmt);
// "%<n>s" into dst (FMT_SLOT_SIZE bytes): n the width, negated for mode -1,
// signed by the justification for mode 0 (so "%-9s" for a left-justified
// format), unchanged otherwise; "%9s" for an invalid format. Returns dst.
char *fmt_as_string_format(const char *fmt, char *dst, int mode);
// The width of fmt with the decimals and kind of vfmt (a date vfmt whole),
// or fmt itself. dst holds FMT_SLOT_SIZE bytes. Returns dst.
char *fmt_with_width(const char *fmt, const char *vfmt, char *dst);
// As fmt_with_width, and a date vfmt wider than fmt is shortened to fit.
// 0, or 120 when fmt is no valid format (dst is then fmt).
int fmt_with_width_t(const char *fmt, const char *vfmt, char *dst);
// x's value label (when vl labels it) or x in fmt, right-justified in width
// display columns, written through the message buffer. Returns out_break.
int out_value_width(const char *fmt, double x, const ValueLabel *vl, int width);
