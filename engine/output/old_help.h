// Old-format help lines: plain text with '^' pairs around highlighted text
// and '@' pairs around links ("@summarize@", "@net:pkg!the package@").
//
// old_help_render_line puts one line (without its line end) on the current
// output line: a line of "." is empty, ".-" draws a rule across the width,
// tabs stop every 8 columns; a segment that is not a valid highlight or link
// shows with its marks.
//
// Needs: the layout engine and the link records of the line (tagl_layout.h),
// the rules (tagl_position.h).
#pragma once

struct OutputStream;

void old_help_render_line(OutputStream *s, const char *start, const char *end);
