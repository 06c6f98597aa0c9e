// Output primitives: every text the engine shows goes through these.
//
// Each primitive compares the current output class with the quiet level and
// either writes to `results_stream` in the style of the class or drops the
// text (counting it in `out_suppressed_count`). Primitives return `out_break`
// so that a long listing can stop at once when the user breaks at --more--.
// Also here: the numbered message table, the status-bar progress echo, GUI
// polling around front-end commands, set-trace lines, and the input source
// that the Tolva line reader asks for its next line.
//
// Needs: the output stream (engine/output/ostream.h), the settings of
// engine/system, the front-end services of console/frontend.h.
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/interp/trace_lines.h"

struct OutputStream;

// Output classes (values of `out_class`).
enum OutputClass : uint8_t {
    OUT_RESULT = 0,
    OUT_TEXT = 1,
    OUT_TEXT_DONE = 2,  // text that completes a command (return-code line...)
    OUT_ERROR = 3,
    OUT_INPUT = 4,
};

// Quiet levels in use (values of `out_quiet_level`).
enum QuietLevel : uint8_t {
    QUIET_NONE = 0,
    QUIET_QUIETLY = 3,  // only error and input pass
    QUIET_INPUT_ONLY = 4,
    QUIET_CAPTURE = 5,  // nothing passes
};

extern uint8_t out_class;
extern uint8_t out_quiet_level;
extern OutputStream *results_stream;
extern int out_break;
extern int out_suppressed_count;

constexpr int MESSAGE_TABLE_SIZE = 105;
extern const char *const message_table[MESSAGE_TABLE_SIZE];

// The output class and quiet level as one saved state, for scope guards.
struct OutputState {
    uint8_t out_class;
    uint8_t quiet_level;
};
OutputState out_state_save();
void out_state_restore(OutputState saved);

// The stream style of a class (0 when the class applies no style).
int out_class_style(int cls);

int out_apply_class();
int out_text(const char *text);
int out_tagl(const char *tagl);
int out_newline();
// Ends a line that earlier output left open, so that a message written next
// starts a line of its own; at the start of a line it does nothing.
int out_line_break();
int out_char(int ch);
int out_flush();
int out_input_text(const char *text);
int out_text_nomore(const char *text);
// Runs shorter than this are written in one call.
constexpr int OUT_REPEAT_BUFFER = 510;
int out_char_repeat(int ch, int n);
int out_spaces(int n);
int out_text_spaces(const char *text, int n);
int out_space();
int out_text_keep_style(const char *text);
int out_hilite(int mode, const char *text);
int out_rule_line(int old_form);
int out_tagl_reset();
int out_msgbuf();
int out_vbar();
int out_message(int n);
// Sets the class to error and leaves it there.
int out_error(const char *text);
// A string value of the evaluator (plain inline text or a strL object),
// written line by line; tagl chooses markup or plain text.
int out_strvalue(const void *value, int tagl);
// Bytes in pieces of at most OUT_SEGMENT_PIECE; in tagl mode no directive is
// split across pieces.
constexpr int OUT_SEGMENT_PIECE = 1024;
int out_segment(const char *bytes, size_t length, int tagl);

// Entry n of `message_table` copied into buffer, which holds
// MESSAGE_TEXT_SIZE bytes (an empty text for n out of range); returns buffer.
constexpr int MESSAGE_TEXT_SIZE = 96;
char *message_text(char *buffer, int n);

// Status-bar progress messages, echoed to the results under debug/netdebug.
constexpr int STATUS_TEXT_SIZE = 5288;
void status_show(const char *text);
void status_show_line(const char *text);
void status_append(const char *text);
void status_echo_newline();

// Holds off the time-sliced event pump and GUI draining (on) or restores it.
void gui_poll_suspend(int on);

// Input source of the Tolva line reader.
enum InputSourceKind {
    INPUT_INTERACTIVE = 1,
    INPUT_BATCH = 2,
    INPUT_DOFILE = 3,
    INPUT_PROGRAM = 4,
};
int input_source_kind();
int input_next_line(int kind_wanted, int max_length, int pass_hash);
