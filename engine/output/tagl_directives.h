// tagl markup: the scanning loop and the directive interpreter.
//
// tagl_render separates text from directives ("{name args:text}", braces
// nesting) and hands text to the layout engine; tagl_render_directive looks a
// directive up by its exact name and runs its handler. Nothing in tagl input
// is an error: an unknown or malformed directive is shown literally, with the
// directives inside it still interpreted. Also here: the argument reader that
// every handler uses, and the style and mode directives.
//
// Needs: the layout engine (tagl_layout.h) and the directive families
// (tagl_chars.h, tagl_position.h, tagl_links.h).
#pragma once
#include <cstdint>

struct OutputStream;

// What a handler gets: the stream, the read position, the end of the
// directive text (the byte of the closing brace) and the directive's name.
struct TaglCursor {
    OutputStream *s;
    const char *pos;
    const char *end;
    const char *name;
};

// Handler result.
constexpr int TAGL_DONE = 0;
constexpr int TAGL_NOT_RECOGNISED = 1;

void tagl_render(OutputStream *s, const char *text, int len);
int tagl_render_directive(OutputStream *s, const char *start, const char *end);

// Argument tokens. tagl_arg_next copies the next token into the stream's
// argument buffer (returned through *out) and returns its kind.
enum TaglToken : int {
    TAGL_TOK_NONE = 0,    // end of the arguments
    TAGL_TOK_WORD = 1,
    TAGL_TOK_QUOTED = 2,
    TAGL_TOK_COLON = 3,   // the cursor now stands at the directive's text
};
int tagl_arg_next(TaglCursor *c, const char **out, int *len);
// No further arguments: 1 when none follow (or, when text_ok, a colon does).
int tagl_args_end(TaglCursor *c, bool text_ok, bool *has_text);
// Unsigned decimal digits into *value; 0 ok, 1 not a number or above max.
int tagl_number(const char *tok, int len, int max, int *value);
// Renders the directive text after the cursor (after a colon token).
void tagl_render_rest(TaglCursor *c);
