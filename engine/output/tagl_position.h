// tagl positioning and rule directives: columns, blanks, alignment in a
// field or on the line, repeated text and horizontal rules.
//
// Widths are display columns of text as rendered (tagl_text_width). Most of
// these act only in line mode; elsewhere they fall back to rendering their
// text or are not recognised.
//
// Needs: the layout engine, tagl_text_width (ostream.h).
#pragma once

struct OutputStream;
struct TaglCursor;

int tagl_dir_col(TaglCursor *c);
int tagl_dir_space(TaglCursor *c);
int tagl_dir_tab(TaglCursor *c);
int tagl_dir_dup(TaglCursor *c);
int tagl_dir_ralign(TaglCursor *c);
int tagl_dir_lalign(TaglCursor *c);
int tagl_dir_center(TaglCursor *c);
int tagl_dir_rcenter(TaglCursor *c);
int tagl_dir_right(TaglCursor *c);
int tagl_dir_hline(TaglCursor *c);
int tagl_dir_rule_line(TaglCursor *c);
int tagl_dir_title(TaglCursor *c);

// Blanks up to the next multiple of 8 columns (line mode); a tab in
// line-mode text does the same.
void tagl_put_tab(OutputStream *s);
// n horizontal-line pieces (n below 256).
void tagl_put_rule(OutputStream *s, int n);
