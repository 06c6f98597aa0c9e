// Character names of {c name} and the width of graph text.
//
// The name table (accented letters, currency signs, box pieces) is shared by
// the tagl renderer and the plain conversion here; a name gives a
// windows-1252 code, put as UTF-8 from 128 up. Graph text is measured in
// hundredths of the font size from a table of advance widths close to a
// sans-serif face (the console program has no font layout).
//
// Needs: UTF-8 decoding (engine/system/utf8.h), windows1252_to_utf8
// (engine/system/encoding.h), ICU's printable-character class.
#pragma once

// Output of c_directives_to_text: at least this many bytes; the text stops
// one byte short of it.
constexpr int C_TEXT_OUT_MIN = 5292;

// The code a {c} argument names: a table name, "0x" and two hexadecimal
// digits, or a decimal number from 1 to 255; 0 when there is none. The
// line-drawing names give the characters '-', '|' and '+'.
int c_name_code(const char *name);

// Copies text into out with each {c name} directive replaced by its
// character; returns a pointer to the terminating NUL of out.
char *c_directives_to_text(char *out, const char *text);

// Width of a text as a graph draws it, in hundredths of the font size.
int text_width_estimate(const char *text);
double tagl_text_graph_width(const char *text);
// The _length extended function's measure: the same as tagl_text_graph_width.
inline double tagl_text_length(const char *text) { return tagl_text_graph_width(text); }
