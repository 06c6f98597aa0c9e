// tagl links, markers and viewer events.
//
// A link directive marks its text as a link of a kind with a target; the
// layout engine records the byte range in the line's link table, reopening a
// wrapped link on the next line. Markers name jump targets and page breaks of
// a line; the viewer directives talk to the stream's event callback.
//
// Needs: the layout engine, tagl_text_width (ostream.h).
#pragma once

struct TaglCursor;

// Link kinds.
constexpr int TAGL_LINK_CLEARMORE = 8;
constexpr int TAGL_LINK_HELP = 12;
constexpr int TAGL_LINK_SEARCH = 14;
constexpr int TAGL_LINK_CMD_DEFAULT = 21;
constexpr int TAGL_LINK_TOLVA_DEFAULT = 23;

// One handler serves every link directive (and one the three viewer
// directives); they find their kind by the directive's name.
int tagl_dir_link(TaglCursor *c);
int tagl_dir_marker(TaglCursor *c);
int tagl_dir_newpage(TaglCursor *c);
int tagl_dir_viewer(TaglCursor *c);
