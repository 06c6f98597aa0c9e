#include "engine/output/ostream.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/interp/output_prims.h"
#include "engine/output/tagl_directives.h"
#include "engine/output/tagl_layout.h"
#include "engine/system/utf8.h"

OutputStream *main_results_stream = nullptr;

const char *const ostream_log_failed_message =
    "log file could not be written -- it no longer records output";

namespace {

constexpr char kHeader[] = "{tagl}\n";
constexpr int kHeaderLen = 7;

// The --more-- prompt line, rendered once for every stream.
RenderedLine more_line;
bool more_line_ready = false;
bool more_line_preparing = false;

// ---- log files -------------------------------------------------------------

bool write_fully(int fd, const char *data, int n)
{
    while (n > 0) {
        ssize_t w = ::write(fd, data, static_cast<size_t>(n));
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        data += w;
        n -= static_cast<int>(w);
    }
    return true;
}

// Writes to every log of the set that still records; a log whose write falls
// short stops recording and waits to be reported.
void logs_write(LogSet &set, const char *data, int n)
{
    if (n <= 0) return;
    for (int i = 0; i < set.count; i++) {
        if (!set.open[i]) continue;
        // Other writers of the same file must not be overwritten.
        (void)::lseek(set.fd[i], 0, SEEK_END);
        if (!write_fully(set.fd[i], data, n)) {
            set.open[i] = 0;
            set.failed[i] = 1;
        }
    }
}

void buffer_write(LogSet &set, LogBuffer *buf)
{
    if (buf->fill > 0) logs_write(set, buf->data, buf->fill);
    buf->fill = 0;
}

void log_append(LogSet &set, LogBuffer *buf, const char *text, int n)
{
    if (set.count == 0 || n <= 0) return;
    if (buf->fill + n > OSTREAM_LOG_BUFFER) buffer_write(set, buf);
    if (n > OSTREAM_LOG_BUFFER) {
        logs_write(set, text, n);
        return;
    }
    std::memcpy(buf->data + buf->fill, text, n);
    buf->fill += n;
}

bool failures_pending(const OutputStream *s)
{
    for (const LogSet *set : {&s->tagl_logs, &s->text_logs})
        for (int i = 0; i < set->count; i++)
            if (set->failed[i] == 1) return true;
    return false;
}

void write_tagl_raw(OutputStream *s, const char *text, int len);

// A log that stopped recording is reported once, in the error class, on the
// stream itself (so the other logs keep a trace of it too). The report waits
// for a flush that finds no unfinished line, so it gets a line of its own.
void report_failed_logs(OutputStream *s, bool now = false)
{
    if (s->log_reporting || !failures_pending(s)) return;
    const TaglState &r = s->r;
    if (!now && (!r.line_empty || r.held_len > 0 || r.word_len > 0 || s->header_match > 0)) return;
    for (LogSet *set : {&s->tagl_logs, &s->text_logs})
        for (int i = 0; i < set->count; i++)
            if (set->failed[i] == 1) set->failed[i] = 2;
    s->log_reporting = 1;
    char msg[160];
    if (s->kind == TAGL_MODE_LINE || s->kind == TAGL_MODE_PARA)
        std::snprintf(msg, sizeof msg, "{err:%s}\n", ostream_log_failed_message);
    else
        std::snprintf(msg, sizeof msg, "%s\n", ostream_log_failed_message);
    write_tagl_raw(s, msg, static_cast<int>(std::strlen(msg)));
    if (s->sink) s->sink(s->user, nullptr, OSTREAM_FLUSHED);
    buffer_write(s->tagl_logs, s->tagl_buf);
    buffer_write(s->text_logs, s->text_buf);
    s->log_reporting = 0;
}

// ---- feeding the renderer --------------------------------------------------

// The renderer takes one line at a time.
void render_lines(OutputStream *s, const char *text, int len)
{
    const char *p = text, *end = text + len;
    while (p < end) {
        const char *nl = static_cast<const char *>(std::memchr(p, '\n', end - p));
        const char *stop = nl ? nl + 1 : end;
        tagl_render(s, p, static_cast<int>(stop - p));
        p = stop;
    }
}

// Watches the written text for the "{tagl}\n" header, which resets the
// renderer; a header split over writes is held back until it is complete.
void feed(OutputStream *s, const char *text, int len)
{
    if (s->header_match > 0) {
        int k = s->header_match;
        int rest = kHeaderLen - k;
        int n = std::min(len, rest);
        if (std::memcmp(text, kHeader + k, n) == 0) {
            if (len >= rest) {
                s->header_match = 0;
                tagl_mode_set(s, TAGL_MODE_LINE);
                render_lines(s, text + rest, len - rest);
            } else {
                s->header_match += len;
            }
            return;
        }
        s->header_match = 0;
        render_lines(s, kHeader, k);
        render_lines(s, text, len);
        return;
    }
    int k = std::min(kHeaderLen, len);
    for (; k > 0; k--)
        if (std::memcmp(text + len - k, kHeader, k) == 0) break;
    if (k == 0) {
        render_lines(s, text, len);
        return;
    }
    render_lines(s, text, len - k);
    if (k == kHeaderLen)
        tagl_mode_set(s, TAGL_MODE_LINE);
    else
        s->header_match = k;
}

void write_tagl_raw(OutputStream *s, const char *text, int len)
{
    if (len <= 0) return;
    log_append(s->tagl_logs, s->tagl_buf, text, len);
    feed(s, text, len);
}

// ---- --more-- ----------------------------------------------------------------

int more_capture_sink(void *, RenderedLine *line, int code)
{
    if (code == OSTREAM_LINE && line && !more_line_ready) {
        int size = rline_size(line);
        if (size > 0 && size < OSTREAM_MORE_LINE_MAX) {
            std::memcpy(more_line.bytes, line->bytes, size);
            more_line_ready = true;
        }
    }
    return 0;
}

void prepare_more_line()
{
    if (more_line_ready || more_line_preparing) return;
    more_line_preparing = true;
    OutputStream *t = ostream_new(0);
    if (t) {
        ostream_set_sink(t, more_capture_sink, nullptr);
        static const char text[] = "{clearmore:{hline 2}more{hline 2}}\n";
        ostream_write_tagl(t, text, static_cast<int>(sizeof text - 1));
        ostream_close(t);
    }
    more_line_preparing = false;
}

int more_prompt_now(OutputStream *s)
{
    s->more_shown = 1;
    RenderedLine prompt;
    std::memcpy(prompt.bytes, more_line.bytes, rline_size(&more_line));
    int key = s->sink(s->user, &prompt, OSTREAM_MORE);
    switch (key) {
    case 3:
    case 'q':
        s->page_count = 0;
        out_break = 1;
        return 'q';
    case 10:
    case 13:
    case 'l':
        s->page_count = s->page_len;
        return key;
    default:
        s->page_count = 0;
        return key;
    }
}

int page_after_line(OutputStream *s)
{
    if (s->page_len <= 0 || !s->more_on) return 0;
    s->page_count++;
    if (s->page_count < s->page_len) return 0;
    if (s->sink && more_line_ready) return more_prompt_now(s);
    s->more_shown = 0;
    return 0;
}

int log_request(OutputStream *s, bool tagl, int fd, int op);

// ---- the console program's plain sink --------------------------------------

int stdout_pending_column = 0;

int measure_depth = 0;

int width_sum_sink(void *user, RenderedLine *line, int code)
{
    if (code == OSTREAM_LINE && line) {
        int n = rline_text_len(line);
        int w = utf8_display_width(rline_text(line), n);
        *static_cast<int *>(user) += w < 0 ? n : w;
    }
    return 0;
}

}  // namespace

// ---- creation and settings ---------------------------------------------------

OutputStream *ostream_new(uint8_t graph_mode)
{
    auto *s = static_cast<OutputStream *>(std::calloc(1, sizeof(OutputStream)));
    if (!s) return nullptr;
    s->tagl_buf = static_cast<LogBuffer *>(std::calloc(1, sizeof(LogBuffer)));
    s->text_buf = static_cast<LogBuffer *>(std::calloc(1, sizeof(LogBuffer)));
    if (!s->tagl_buf || !s->text_buf) {
        std::free(s->tagl_buf);
        std::free(s->text_buf);
        std::free(s);
        return nullptr;
    }
    s->graph_mode = graph_mode;
    ostream_init(s);
    prepare_more_line();
    return s;
}

void ostream_init(OutputStream *s)
{
    s->kind = TAGL_MODE_NONE;
    s->disabled = 0;
    s->log_lock = 0;
    s->sink = s->event_sink = s->input_saved_sink = nullptr;
    s->user = nullptr;
    s->width = TAGL_WIDTH_DEFAULT;
    s->header_match = 0;
    s->style = TAGL_STYLE_DEFAULT;
    s->render_flag = 0;
    s->plain = 0;
    s->more_shown = 0;
    s->link_cmd_code = 21;
    s->link_tolva_code = 23;
    s->page_len = 0;
    s->page_count = 0;
    s->more_on = 1;
    s->ul_links = 0;
    s->log_reporting = 0;
    s->tagl_logs = LogSet{};
    s->text_logs = LogSet{};
    s->tagl_buf->fill = 0;
    s->text_buf->fill = 0;
    tagl_state_init(s);
    tagl_mode_set(s, TAGL_MODE_LINE);
}

void ostream_close(OutputStream *s)
{
    if (!s) return;
    report_failed_logs(s, true);
    if (s->sink) {
        s->sink(s->user, nullptr, OSTREAM_FLUSHED);
        s->sink(s->user, nullptr, OSTREAM_CLOSING);
    }
    buffer_write(s->tagl_logs, s->tagl_buf);
    buffer_write(s->text_logs, s->text_buf);
    std::free(s->tagl_buf);
    std::free(s->text_buf);
    if (s == main_results_stream) main_results_stream = nullptr;
    if (s == results_stream) results_stream = nullptr;
    std::free(s);
}

void ostream_set_sink(OutputStream *s, OstreamCallback fn, void *user)
{
    s->sink = fn;
    s->event_sink = fn;
    s->user = user;
}

void ostream_set_line_callback(OutputStream *s, OstreamCallback fn, void *user)
{
    ostream_set_sink(s, fn, user);
}

void ostream_set_width(OutputStream *s, int width)
{
    s->width = std::clamp(width, TAGL_WIDTH_MIN, TAGL_WIDTH_MAX);
}

void ostream_get_geometry(const OutputStream *s, int *width, int *plain)
{
    *width = s->width;
    *plain = s->plain;
}

void ostream_set_geometry(OutputStream *s, int width, int plain)
{
    ostream_set_width(s, width);
    s->plain = plain ? 1 : 0;
}

void ostream_set_symbol_flag(OutputStream *s, uint8_t value) { s->r.symbol_flag = value; }

// ---- writing -------------------------------------------------------------------

int ostream_write_tagl(OutputStream *s, const char *text, int len)
{
    if (!s || s->disabled || len < 1) return 0;
    write_tagl_raw(s, text, len);
    return 0;
}

int ostream_write_text(OutputStream *s, const char *text, int len)
{
    if (!s || s->disabled || len < 1) return 0;
    if (s->kind != TAGL_MODE_LINE && s->kind != TAGL_MODE_PARA) {
        write_tagl_raw(s, text, len);
        return 0;
    }
    const char *p = text, *end = text + len;
    while (p < end) {
        const char *q = p;
        while (q < end && *q != '{' && *q != '}') q++;
        write_tagl_raw(s, p, static_cast<int>(q - p));
        if (q == end) break;
        if (*q == '{')
            write_tagl_raw(s, "{c -(}", 6);
        else
            write_tagl_raw(s, "{c )-}", 6);
        p = q + 1;
    }
    return 0;
}

void ostream_lines_begin(char *pending, OutputStream *s)
{
    if (s && !s->disabled) *pending = 0;
}

namespace {

using Writer = int (*)(OutputStream *, const char *, int);

// Each line and its "\n" go out as one write, so that a header line is
// always recognised.
void write_lines(Writer write, OutputStream *s, const char *text, int len, char *pending)
{
    if (!s || s->disabled || len < 1) return;
    const char *p = text, *end = text + len;
    if (*pending) {
        *pending = 0;
        if (*p == '\n') p++;
    }
    char buf[1024];
    while (p < end) {
        const char *q = p;
        while (q < end && *q != '\r' && *q != '\n') q++;
        int n = static_cast<int>(q - p);
        if (q == end) {
            write(s, p, n);
            break;
        }
        if (n < static_cast<int>(sizeof buf)) {
            std::memcpy(buf, p, n);
            buf[n] = '\n';
            write(s, buf, n + 1);
        } else {
            write(s, p, n);
            write(s, "\n", 1);
        }
        if (*q == '\r') {
            if (q + 1 < end && q[1] == '\n')
                q++;
            else if (q + 1 == end)
                *pending = 1;
        }
        p = q + 1;
    }
}

}  // namespace

void ostream_write_lines(OutputStream *s, const char *text, int len, char *pending)
{
    write_lines(ostream_write_tagl, s, text, len, pending);
}

void ostream_write_text_lines(OutputStream *s, const char *text, int len, char *pending)
{
    write_lines(ostream_write_text, s, text, len, pending);
}

void ostream_set_style(OutputStream *s, int style)
{
    if (!s || s->disabled) return;
    if (s->kind != TAGL_MODE_LINE && s->kind != TAGL_MODE_PARA) return;
    const char *dir;
    switch (style) {
    case OSTYLE_RESULT: dir = "{res}"; break;
    case OSTYLE_TEXT: dir = "{txt}"; break;
    case OSTYLE_ERROR: dir = "{err}"; break;
    case OSTYLE_INPUT: dir = "{com}"; break;
    default: return;
    }
    if ((s->style & TAGL_CLASS_MASK) == style && s->r.held_len == 0 &&
        (s->kind != TAGL_MODE_PARA || s->r.word_len == 0))
        return;
    write_tagl_raw(s, dir, static_cast<int>(std::strlen(dir)));
}

void ostream_write_header(OutputStream *s)
{
    if (!s || s->disabled) return;
    if (s->kind == TAGL_MODE_LINE && s->r.held_len == 0) return;
    write_tagl_raw(s, kHeader, kHeaderLen);
}

void ostream_reset_tagl(OutputStream *s) { ostream_write_header(s); }

void ostream_reset_style(OutputStream *s)
{
    if (!s || s->disabled) return;
    ostream_write_header(s);
    if ((s->style & TAGL_CLASS_MASK) != TAGL_CLASS_INPUT) write_tagl_raw(s, "{com}", 5);
    if (s->style & TAGL_FONT_MASK) write_tagl_raw(s, "{sf}", 4);
    if (s->style & TAGL_UNDERLINE) write_tagl_raw(s, "{ul off}", 8);
}

int ostream_input_style(OutputStream *s)
{
    ostream_reset_style(s);
    return 0;
}

void ostream_input_begin(OutputStream *s)
{
    if (!s) return;
    ostream_flush(s);
    if (s->sink) {
        s->input_saved_sink = s->sink;
        s->sink = nullptr;
    }
}

void ostream_input_end(OutputStream *s)
{
    if (!s) return;
    if (!s->r.line_empty) {
        tagl_line_emit(s);
        tagl_line_start(s, false);
    }
    buffer_write(s->tagl_logs, s->tagl_buf);
    buffer_write(s->text_logs, s->text_buf);
    if (s->input_saved_sink) {
        s->sink = s->input_saved_sink;
        s->input_saved_sink = nullptr;
    }
    report_failed_logs(s);
}

bool ostream_line_open(const OutputStream *s)
{
    return s && (!s->r.line_empty || s->r.held_len > 0 || s->r.word_len > 0);
}

int ostream_flush(OutputStream *s)
{
    if (!s) return 0;
    if (s->sink) {
        if (!s->r.line_empty) s->sink(s->user, tagl_line_build(s, true), OSTREAM_PARTIAL);
        s->sink(s->user, nullptr, OSTREAM_FLUSHED);
    }
    buffer_write(s->tagl_logs, s->tagl_buf);
    buffer_write(s->text_logs, s->text_buf);
    report_failed_logs(s);
    return 0;
}

// ---- the renderer's side ---------------------------------------------------------

void ostream_log_text_line(OutputStream *s, const char *text, int len)
{
    log_append(s->text_logs, s->text_buf, text, len);
}

int ostream_deliver_line(OutputStream *s, RenderedLine *line)
{
    if (!s->sink) return 0;
    s->sink(s->user, line, OSTREAM_LINE);
    return page_after_line(s);
}

int ostream_emit_stored_line(OutputStream *s, const RenderedLine *line, bool to_text_logs)
{
    if (to_text_logs && s->text_logs.count > 0) {
        char buf[TAGL_WIDTH_MAX + 2];
        int n = std::min(rline_text_len(line), TAGL_WIDTH_MAX);
        if (n < 0) n = 0;
        std::memcpy(buf, rline_text(line), n);
        buf[n] = '\0';
        line_drawing_to_ascii(rline_runs(line), buf);
        buf[n] = '\n';
        log_append(s->text_logs, s->text_buf, buf, n + 1);
    }
    if (!s->sink) return 0;
    RenderedLine copy;
    std::memcpy(copy.bytes, line->bytes, std::clamp(rline_size(line), 0, RENDERED_LINE_MAX));
    s->sink(s->user, &copy, OSTREAM_LINE);
    return page_after_line(s);
}

int ostream_signal(OutputStream *s, int code)
{
    if (!s || !s->event_sink) return 0;
    return s->event_sink(s->user, nullptr, code);
}

int ostream_more_prompt(OutputStream *s)
{
    if (!s || !s->sink || !s->more_on || !more_line_ready) return 0;
    return more_prompt_now(s);
}

// ---- logs ------------------------------------------------------------------------

namespace {

void write_state_block(OutputStream *s, int fd)
{
    const TaglState &r = s->r;
    uint16_t style = !r.line_empty ? r.runs[0].style : s->style;
    char block[128];
    int n = 0;
    auto add = [&](const char *t) {
        int k = static_cast<int>(std::strlen(t));
        std::memcpy(block + n, t, k);
        n += k;
    };
    add(kHeader);
    switch (style & TAGL_CLASS_MASK) {
    case TAGL_CLASS_RESULT: add("{res}"); break;
    case TAGL_CLASS_TEXT: add("{txt}"); break;
    case TAGL_CLASS_INPUT: add("{com}"); break;
    default: add("{err}"); break;
    }
    switch (style & TAGL_FONT_MASK) {
    case TAGL_ITALIC: add("{it}"); break;
    case TAGL_BOLD: add("{bf}"); break;
    default: add("{sf}"); break;
    }
    add(style & TAGL_UNDERLINE ? "{ul on}" : "{ul off}");
    if (s->kind == TAGL_MODE_ASIS) {
        add("{asis}\n");
    } else if (s->kind == TAGL_MODE_OLDHELP) {
        add("{k6hlp}\n");
    } else if (s->kind == TAGL_MODE_PARA) {
        n += std::snprintf(block + n, sizeof block - n, "{p %d %d %d}\n", r.indent_first,
                           r.indent_next, r.saved_width - s->width);
        n = std::min(n, static_cast<int>(sizeof block) - 1);
    }
    (void)::lseek(fd, 0, SEEK_END);
    if (!write_fully(fd, block, n)) {
        for (int i = 0; i < s->tagl_logs.count; i++)
            if (s->tagl_logs.fd[i] == fd && s->tagl_logs.open[i]) {
                s->tagl_logs.open[i] = 0;
                s->tagl_logs.failed[i] = 1;
            }
    }
}

int log_request(OutputStream *s, bool tagl, int fd, int op)
{
    if (!s || s->log_lock) return 1;
    if (op < OSTREAM_LOG_ATTACH || op > OSTREAM_LOG_DETACH_NOWRITE) return 1;
    LogSet &set = tagl ? s->tagl_logs : s->text_logs;
    LogBuffer *buf = tagl ? s->tagl_buf : s->text_buf;
    if (op != OSTREAM_LOG_DETACH_NOWRITE) buffer_write(set, buf);
    int at = -1;
    for (int i = 0; i < set.count; i++)
        if (set.fd[i] == fd) at = i;
    if (at < 0) {
        if (op != OSTREAM_LOG_ATTACH || set.count >= OSTREAM_MAX_LOGS) return 1;
        set.fd[set.count] = fd;
        set.open[set.count] = 1;
        set.failed[set.count] = 0;
        set.count++;
    } else if (op != OSTREAM_LOG_ATTACH) {
        for (int i = at; i + 1 < set.count; i++) {
            set.fd[i] = set.fd[i + 1];
            set.open[i] = set.open[i + 1];
            set.failed[i] = set.failed[i + 1];
        }
        set.count--;
    }
    if (tagl) write_state_block(s, fd);
    return 0;
}

}  // namespace

int ostream_tagl_log(OutputStream *s, int fd, int op) { return log_request(s, true, fd, op); }
int ostream_text_log(OutputStream *s, int fd, int op) { return log_request(s, false, fd, op); }

int ostream_log_writing(const OutputStream *s, int fd, int tagl)
{
    const LogSet &set = tagl ? s->tagl_logs : s->text_logs;
    for (int i = 0; i < set.count; i++)
        if (set.fd[i] == fd) return set.open[i] ? 1 : 0;
    return -1;
}

int ostream_log_file_open(const char *path, int mode)
{
    int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC;
    switch (mode) {
    case 1: flags |= O_EXCL; break;
    case 2: flags |= O_TRUNC; break;
    case 3: flags |= O_APPEND; break;
    default: errno = EINVAL; return -1;
    }
    int fd;
    do {
        fd = ::open(path, flags, 0666);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

void ostream_settings_get(const OutputStream *s, OstreamSettings *out)
{
    out->width = s->width;
    out->tagl_logs = s->tagl_logs;
    out->text_logs = s->text_logs;
}

void ostream_set_logs(OutputStream *s, const OstreamSettings *in)
{
    ostream_set_width(s, in->width);
    buffer_write(s->tagl_logs, s->tagl_buf);
    buffer_write(s->text_logs, s->text_buf);
    s->tagl_logs = in->tagl_logs;
    s->text_logs = in->text_logs;
}

// ---- measuring -------------------------------------------------------------------

int tagl_text_width(const char *text, const char *end, uint8_t graph_mode)
{
    int n = static_cast<int>(end - text);
    if (n <= 0) return 0;
    if (!std::memchr(text, '{', n)) {
        int w = utf8_display_width(text, n);
        return w < 0 ? n : w;
    }
    if (measure_depth >= TAGL_MEASURE_NEST_MAX) return n;
    OutputStream *t = ostream_new(graph_mode);
    if (!t) return n;
    measure_depth++;
    int sum = 0;
    ostream_set_width(t, 254);
    ostream_set_sink(t, width_sum_sink, &sum);
    ostream_write_tagl(t, text, n);
    ostream_write_tagl(t, "\n", 1);
    ostream_close(t);
    measure_depth--;
    return sum;
}

namespace {

struct FirstLine {
    bool seen;
    int width;
};

int first_line_sink(void *user, RenderedLine *line, int code)
{
    auto *f = static_cast<FirstLine *>(user);
    if ((code != OSTREAM_LINE && code != OSTREAM_PARTIAL) || f->seen || !line) return 0;
    f->seen = true;
    const char *text = rline_text(line);
    int n = rline_text_len(line);
    const char *blank = static_cast<const char *>(std::memchr(text, ' ', n));
    int k = blank ? static_cast<int>(blank - text) : n;
    int w = utf8_display_width(text, k);
    f->width = w < 0 ? k : w;
    return 0;
}

}  // namespace

int tagl_first_word_width(const char *text, const char *end, uint8_t graph_mode)
{
    int n = static_cast<int>(end - text);
    if (n <= 0) return 0;
    const char *blank = static_cast<const char *>(std::memchr(text, ' ', n));
    int k = blank ? static_cast<int>(blank - text) : n;
    if (!std::memchr(text, '{', n) || measure_depth >= TAGL_MEASURE_NEST_MAX) {
        int w = utf8_display_width(text, k);
        return w < 0 ? k : w;
    }
    OutputStream *t = ostream_new(graph_mode);
    if (!t) return k;
    measure_depth++;
    FirstLine f{false, 0};
    ostream_set_width(t, 254);
    ostream_set_sink(t, first_line_sink, &f);
    ostream_write_tagl(t, text, n);
    ostream_write_tagl(t, "\n", 1);
    ostream_close(t);
    measure_depth--;
    return f.width;
}

int tagl_text_width_z(const char *text, uint8_t graph_mode)
{
    return tagl_text_width(text, text + std::strlen(text), graph_mode);
}

int tagl_measure_width(const char *text, int mode)
{
    if (!text) return 0;
    return tagl_text_width_z(text, mode == 0 ? 1 : 0);
}

// ---- rendered lines --------------------------------------------------------------

int line_run_next(const uint8_t *runs, int pos, uint16_t *attr)
{
    int n = rline_u16(runs);
    const uint8_t *pairs = runs + 2;
    int end = rline_u16(pairs + 4 * (n + 1));
    auto start_of = [&](int i) { return i <= n ? rline_u16(pairs + 4 * i) : end; };
    for (int i = 0; i <= n; i++) {
        int a = start_of(i), b = start_of(i + 1);
        if (a < b && a <= pos && pos < b) {
            *attr = rline_u16(pairs + 4 * i + 2);
            return b;
        }
    }
    *attr = 0;
    return 0;
}

int line_has_drawing(const uint8_t *runs)
{
    int n = rline_u16(runs);
    for (int i = 0; i <= n; i++)
        if (rline_u16(runs + 2 + 4 * i + 2) & TAGL_LINEDRAW) return 1;
    return 0;
}

void line_drawing_to_ascii(const uint8_t *runs, char *text)
{
    int n = rline_u16(runs);
    const uint8_t *pairs = runs + 2;
    int end = rline_u16(pairs + 4 * (n + 1));
    for (int i = 0; i <= n; i++) {
        if (!(rline_u16(pairs + 4 * i + 2) & TAGL_LINEDRAW)) continue;
        int a = rline_u16(pairs + 4 * i);
        int b = i < n ? rline_u16(pairs + 4 * (i + 1)) : end;
        for (int k = a; k < b; k++) {
            unsigned char c = static_cast<unsigned char>(text[k]);
            if (c == 1 || c == 2) text[k] = '-';
            else if (c == 3 || c == 4) text[k] = '|';
            else if (c >= 5 && c <= 8) text[k] = '+';
        }
    }
}

const uint8_t *line_link_at(const uint8_t *links, int column, int *index)
{
    int count = links[0];
    const uint8_t *rec = links + 1;
    for (int i = 0; i < count; i++) {
        if (rec[0] <= column && column < rec[1]) {
            *index = i;
            return rec;
        }
        rec += 4 + rec[3];
    }
    *index = -1;
    return nullptr;
}

const char *line_link_target(const uint8_t *link, int *kind)
{
    *kind = link[2];
    return reinterpret_cast<const char *>(link + 4);
}

// ---- the console program's plain sink ----------------------------------------

int ostream_stdout_sink(void *user, RenderedLine *line, int code)
{
    FILE *out = user ? static_cast<FILE *>(user) : stdout;
    switch (code) {
    case OSTREAM_LINE:
    case OSTREAM_PARTIAL: {
        if (!line) return 0;
        char buf[TAGL_LINE_TEXT_MAX + 2];
        int n = std::clamp(rline_text_len(line), 0, TAGL_LINE_TEXT_MAX);
        std::memcpy(buf, rline_text(line), n);
        buf[n] = '\0';
        if (line_has_drawing(rline_runs(line))) line_drawing_to_ascii(rline_runs(line), buf);
        int from = (stdout_pending_column > 0 && stdout_pending_column <= n) ? stdout_pending_column : 0;
        std::fwrite(buf + from, 1, n - from, out);
        if (code == OSTREAM_LINE) {
            std::fputc('\n', out);
            stdout_pending_column = 0;
        } else {
            stdout_pending_column = n;
        }
        return 0;
    }
    case OSTREAM_FLUSHED:
        std::fflush(out);
        return 0;
    case OSTREAM_MORE:
        return ' ';
    case OSTREAM_INPUT_END:
        std::fputc('\n', out);
        std::fflush(out);
        stdout_pending_column = 0;
        return 0;
    default:
        return 0;
    }
}

OutputStream *ostream_main_stdout_open()
{
    OutputStream *s = ostream_new(0);
    if (!s) return nullptr;
    ostream_set_sink(s, ostream_stdout_sink, nullptr);
    main_results_stream = s;
    results_stream = s;
    return s;
}
