// Output stream: the one object through which formatted text leaves the
// engine.
//
// Text is written into a stream as tagl markup (or as plain text, which the
// stream escapes). The stream copies it to its tagl logs, watches it for the
// "{tagl}\n" reset header, and feeds it line by line to the tagl renderer
// (tagl_directives.h, tagl_layout.h). Finished lines come back as
// RenderedLine records, which go to the sink callback and, as plain text, to
// the text logs. The stream also owns --more-- paging and log buffering.
//
// Logs are file descriptors owned by the log command; a log whose write fails
// stops receiving output and the stream says so once, in the error class.
//
// Needs: out_break (engine/interp/output_prims.h), UTF-8 widths
// (engine/system/utf8.h).
#pragma once
#include <cstdint>

#include "engine/output/tagl_state.h"

struct OutputStream;

// Output class of the text being written (low three bits of the style word).
enum OutputStyle : int {
    OSTYLE_RESULT = 1,
    OSTYLE_TEXT = 2,
    OSTYLE_ERROR = 4,
    OSTYLE_INPUT = 5,
};

// Sink and event callback: (user, line or NULL, code) -> key for code 5.
using OstreamCallback = int (*)(void *user, RenderedLine *line, int code);

// Callback codes.
enum OstreamCode : int {
    OSTREAM_LINE = 1,
    OSTREAM_PARTIAL = 2,
    OSTREAM_FLUSHED = 3,
    OSTREAM_CLOSING = 4,
    OSTREAM_MORE = 5,
    OSTREAM_INPUT_END = 10,
    OSTREAM_UPDATE = 11,
    OSTREAM_OLDHELP_END = 12,
    OSTREAM_VIEWER_DIALOG = 13,
    OSTREAM_VIEWER_JUMPTO = 14,
    OSTREAM_VIEWER_ALSOSEE = 15,
};

constexpr int OSTREAM_MAX_LOGS = 5;
constexpr int OSTREAM_LOG_BUFFER = 512;
constexpr int OSTREAM_MORE_LINE_MAX = 80;

struct LogSet {
    int count;
    int fd[OSTREAM_MAX_LOGS];
    uint8_t open[OSTREAM_MAX_LOGS];
    uint8_t failed[OSTREAM_MAX_LOGS];  // a write failed and was not yet reported
};

struct LogBuffer {
    int fill;
    char data[OSTREAM_LOG_BUFFER];
};

struct OutputStream {
    int kind;                  // TaglMode
    uint8_t disabled;          // drop every write, style change and header
    uint8_t log_lock;          // refuse to attach or detach logs
    OstreamCallback sink;      // rendered lines; NULL drops them
    OstreamCallback event_sink;
    void *user;
    int width;                 // 40..255; inside a paragraph less its margin
    int header_match;          // bytes of "{tagl}\n" that ended the last write
    uint16_t style;            // the style word (tagl_state.h)
    uint8_t render_flag;
    uint8_t plain;             // output read as plain characters
    uint8_t more_shown;
    uint8_t link_cmd_code;     // kind of {kelvo} links
    uint8_t link_tolva_code;   // kind of {tolvacmd} links
    int page_len;              // lines per --more-- page; 0 no paging
    int page_count;            // the --more-- line count since the last prompt
    uint8_t more_on;           // paging allowed (set more on/off)
    uint8_t graph_mode;        // off-screen stream of a graphics device
    uint8_t ul_links;          // show link text underlined
    uint8_t log_reporting;     // inside the report of a failed log
    OstreamCallback input_saved_sink;  // the sink while an input line is typed
    LogSet tagl_logs;
    LogSet text_logs;
    LogBuffer *tagl_buf;
    LogBuffer *text_buf;
    TaglState r;
};

// The Results window's stream (the terminal in the console program); logs
// are attached to it. `main_stream` names the same pointer.
extern OutputStream *main_results_stream;
inline OutputStream *&main_stream = main_results_stream;

// Width and log set of a stream, as the help command copies them.
struct OstreamSettings {
    int width;
    LogSet tagl_logs;
    LogSet text_logs;
};

OutputStream *ostream_new(uint8_t graph_mode);
void ostream_init(OutputStream *s);
void ostream_close(OutputStream *s);
void ostream_set_sink(OutputStream *s, OstreamCallback fn, void *user);
void ostream_set_line_callback(OutputStream *s, OstreamCallback fn, void *user);
void ostream_set_width(OutputStream *s, int width);
void ostream_get_geometry(const OutputStream *s, int *width, int *plain);
void ostream_set_geometry(OutputStream *s, int width, int plain);

int ostream_write_tagl(OutputStream *s, const char *text, int len);
int ostream_write_text(OutputStream *s, const char *text, int len);
void ostream_lines_begin(char *pending, OutputStream *s);
void ostream_write_lines(OutputStream *s, const char *text, int len, char *pending);
void ostream_write_text_lines(OutputStream *s, const char *text, int len, char *pending);
void ostream_set_style(OutputStream *s, int style);
void ostream_write_header(OutputStream *s);
void ostream_reset_tagl(OutputStream *s);
void ostream_reset_style(OutputStream *s);
int ostream_input_style(OutputStream *s);
void ostream_input_begin(OutputStream *s);
void ostream_input_end(OutputStream *s);
int ostream_flush(OutputStream *s);
// True while text has been written that no line end has closed yet.
bool ostream_line_open(const OutputStream *s);

// Attach (1), detach (2) or detach without writing the buffer (3) a log
// descriptor; 0 done, 1 refused.
constexpr int OSTREAM_LOG_ATTACH = 1;
constexpr int OSTREAM_LOG_DETACH = 2;
constexpr int OSTREAM_LOG_DETACH_NOWRITE = 3;
int ostream_tagl_log(OutputStream *s, int fd, int op);
int ostream_text_log(OutputStream *s, int fd, int op);
// 1 while the log receives output, 0 after a write to it failed, -1 when the
// descriptor is not attached (tagl selects the set).
int ostream_log_writing(const OutputStream *s, int fd, int tagl);
// Opens a log file for the log command without following a symbolic link in
// the last component: mode 1 new, 2 replace, 3 append. Returns the
// descriptor or -1 with errno set.
int ostream_log_file_open(const char *path, int mode);
// The message shown when a log cannot be written.
extern const char *const ostream_log_failed_message;

void ostream_settings_get(const OutputStream *s, OstreamSettings *out);
void ostream_set_logs(OutputStream *s, const OstreamSettings *in);

int ostream_signal(OutputStream *s, int code);
int ostream_more_prompt(OutputStream *s);
int ostream_emit_stored_line(OutputStream *s, const RenderedLine *line, bool to_text_logs);
void ostream_set_symbol_flag(OutputStream *s, uint8_t value);

// Sets the --more-- line count back to 0 (before a command runs, and around
// text that must not trigger a prompt).
inline void ostream_more_reset(OutputStream *s) { if (s) s->page_count = 0; }

// Display width of tagl text as rendered (text without '{': its UTF-8 width).
int tagl_text_width(const char *text, const char *end, uint8_t graph_mode);
int tagl_text_width_z(const char *text, uint8_t graph_mode);
// Mode 1 the text renderer, 0 the graph-text renderer.
int tagl_measure_width(const char *text, int mode);
// Display width of the first word of the first line of tagl text as
// rendered (up to its first blank).
int tagl_first_word_width(const char *text, const char *end, uint8_t graph_mode);
// Measuring renders text, which may itself measure: past this many nested
// measurements text is counted by its bytes.
constexpr int TAGL_MEASURE_NEST_MAX = 2;

// Runs of a rendered line (`runs` points at its run table).
int line_run_next(const uint8_t *runs, int pos, uint16_t *attr);
int line_has_drawing(const uint8_t *runs);
void line_drawing_to_ascii(const uint8_t *runs, char *text);
inline int line_has_linedraw(const uint8_t *runs) { return line_has_drawing(runs); }
inline void line_linedraw_to_ascii(const uint8_t *runs, char *text) { line_drawing_to_ascii(runs, text); }
// Links of a rendered line (`links` points at its link table): the record
// whose span holds the column, and its index; NULL and -1 when none.
const uint8_t *line_link_at(const uint8_t *links, int column, int *index);
const char *line_link_target(const uint8_t *link, int *kind);

// Used by the renderer: a finished line's plain text (with its "\n") for the
// text logs, and the delivery of a finished line to the sink with paging;
// returns the key of a --more-- prompt or 0.
void ostream_log_text_line(OutputStream *s, const char *text, int len);
int ostream_deliver_line(OutputStream *s, RenderedLine *line);

// The console program's plain sink: writes each rendered line's text to
// standard output (or to the FILE* given as user data), line drawing as
// ASCII. No paging: a --more-- prompt answers with a blank.
int ostream_stdout_sink(void *user, RenderedLine *line, int code);
// Creates main_results_stream with ostream_stdout_sink and makes it
// results_stream; NULL when memory is short.
OutputStream *ostream_main_stdout_open();
