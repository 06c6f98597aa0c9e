// tagl layout engine: lines, paragraphs and wrapping.
//
// Turns the text that the directive scanner delivers into finished lines of
// at most the stream's width. Line mode puts text on the line as written and
// breaks an over-long line at the width, continuing it after "> ". Paragraph
// mode flows words with normalised blanks, indents and a right margin. Each
// finished line goes to the text logs and, as a RenderedLine, to the sink.
// Also here: links and markers of the line, and the paragraph directives.
//
// Needs: the stream (ostream.h), UTF-8 widths (engine/system/utf8.h).
#pragma once
#include <cstdint>

#include "engine/output/tagl_state.h"

struct OutputStream;
struct TaglCursor;

// Renderer defaults (line mode, style 2); called by ostream_init.
void tagl_state_init(OutputStream *s);

void tagl_put_text(OutputStream *s, const char *start, const char *end);
void tagl_append(OutputStream *s, const char *start, const char *end);
void tagl_para_text(OutputStream *s, const char *start, const char *end);
void tagl_word_commit(OutputStream *s);
void tagl_word_prepare(OutputStream *s, int w);
void tagl_reserve(OutputStream *s, int w);
void tagl_para_finish(OutputStream *s);
void tagl_line_emit(OutputStream *s);
void tagl_line_start(OutputStream *s, bool continuation);
void tagl_mode_set(OutputStream *s, int mode);
int tagl_para_start(OutputStream *s, int first, int next, int margin, int width);
// A line end in line mode: emits the line when the join flag is set, else
// sets the flag.
void tagl_line_end(OutputStream *s);

// Builds the record of the current line into s->r.record; returns it.
// partial: the line is delivered unfinished by a flush.
RenderedLine *tagl_line_build(OutputStream *s, bool partial = false);

// Links and markers of the current line. begin: 0, or 1 when a link is
// already open or the table has no room.
int ostream_link_begin(OutputStream *s, int kind, const char *target);
void ostream_link_end(OutputStream *s);
int tagl_marker_add(OutputStream *s, const char *name, int len);

// Paragraph directives (handlers of the directive table).
int tagl_dir_p(TaglCursor *c);
int tagl_dir_preset(TaglCursor *c);
int tagl_dir_p_end(TaglCursor *c);
int tagl_dir_break(TaglCursor *c);
int tagl_dir_join(TaglCursor *c);
int tagl_dir_bind(TaglCursor *c);
