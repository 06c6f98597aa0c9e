// The creturn list command: every c() value a user is meant to see, in
// titled sections, one "c(name) = value" line each (values cut to 19 bytes,
// the closing parenthesis of names up to 20 bytes in column 23), with a
// link to the help of the setting that changes it.
#pragma once

// Handler of "creturn": 0 listed, 1 stopped at --more--, 198 bad syntax
// (anything but an abbreviation of "list").
int creturn_cmd(int mode);
// Row printers: a line for the c() name (nothing when it is no c() name),
// with an optional note (tagl text), and a section head.
int creturn_row(const char *name);
int creturn_row_note(const char *name, const char *note);
int creturn_title(const char *title);
