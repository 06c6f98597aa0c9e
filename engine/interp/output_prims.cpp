#include "engine/interp/output_prims.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "console/frontend.h"
#include "engine/data/strl.h"
#include "engine/interp/execute.h"
#include "engine/output/number_format.h"
#include "engine/output/ostream.h"
#include "engine/system/line_input.h"
#include "engine/system/settings.h"

uint8_t out_class = OUT_RESULT;
uint8_t out_quiet_level = QUIET_NONE;
OutputStream *results_stream = nullptr;
int out_break = 0;
int out_suppressed_count = 0;

// Texts of older output (start-up lines, headings, notes of data commands);
// callers fill the "%" directives in themselves.
constexpr const char *message_table[MESSAGE_TABLE_SIZE] = {
    "",
    "     (8087 support included)\r\n",
    "",
    "Expansion Modules Attached:\r\n",
    "     (none)\r\n",
    "Invalid option(s)\r\n",
    "\r\nInitialization failure.\r\n",
    "\r\nAllocation failure.\r\n",
    "EXE file is corrupt.  Contact KelvoCorp.\r\n",
    "",
    "",  // 10
    "nvar %d nobs %d\n",
    "mvar %d mobs %d tobs %d\n",
    "lrecl %d\n",
    "%8x memsize\n",
    "",
    "%8x xtraptr\n",
    "%8x vlblptr\n",
    "%8x cddaptr\n",
    "Map:\n",
    "",  // 20
    "base %4x stack %4x mneed %4x\n",
    "EMSmode %s v%x st=%x mh=%x s0=%x tp=%x fp=%x up=%x\n",
    "Analysis of Variance\n",
    "Between groups",
    " Within groups",
    "chi2(x) = x%8.4fx  Prob>chi2 = x%5.3f\n",
    "Bartlett's test for equal variances:  ",
    "Bartlett's test performed on cells with positive variance:\n",
    "single",
    "multiple",  // 30
    "%d %s-observation cells not used\n",
    "Comparison of ",
    "(Bonferroni)\n",
    "(Scheffe)\n",
    "(Sidak)\n",
    "Row Mean-",
    "Col Mean ",
    "",
    "Variable ",
    "",  // 40
    "",
    ", convergence not achieved.",
    "",
    " completely determined.\n",
    "Comparison of Outcomes and Probabilities\n",
    "Pr < .5",
    "Pr >= .5",
    "",
    "",
    "",  // 50
    "",
    "",
    "",
    " predicts %s perfectly",
    "success",
    "failure",
    "%s dropped and %d obs not used\n",
    "outcome = ",
    " except for\n",
    " subsample:\n",  // 60
    "",
    "",
    "Number of Observations",
    "",
    "",
    "Negative",
    "Zero",
    "Positive",
    "Missing",
    "(More than 99 unique values)\n",  // 70
    "(%d unique value",
    " is labeled ",
    "and all values are",
    "but %d value",
    "s are",
    " is",
    " NOT",
    " documented in the label.\n",
    "Means",
    "Standard Deviations",  // 80
    "Frequencies",
    "(Type exit to return to Kelvo)",
    " is %s in using data but will be %s now)\n",
    "(eof not at end of obs)\n",
    "(%d observations read)\n",
    "assertion is false",
    "",
    "",
    "(null assertion)",
    "(%d observation",  // 90
    "deleted)",
    "created)\n",
    "insufficient observations\n",
    "nonpositive values encountered\n",
    "not labeled\n",
    " duplicated\n",
    "A new version of Kelvo is available\n",
    "Type update all to obtain it; see help update for details.\n",
    "principal components",
    "principal component factors",  // 100
    "principal factors",
    "maximum likelihood factors",
    "iterated principal factors",
    "Component    Eigenvalue     Difference    Proportion    Cumulative\n",
};

namespace {

// From this many dropped calls on, each further one lets the GUI run.
constexpr int DRAIN_AFTER_DROPPED = 5;

OutputStream *stream() { return results_stream != nullptr ? results_stream : main_results_stream; }

// The class test: true when the call is dropped (and counted).
bool dropped() {
    if (out_class >= out_quiet_level) return false;
    if (++out_suppressed_count >= DRAIN_AFTER_DROPPED) drain_gui_events();
    return true;
}

void count_dropped() {
    if (++out_suppressed_count >= DRAIN_AFTER_DROPPED) drain_gui_events();
}

void apply_style() {
    int style = out_class_style(out_class);
    OutputStream *s = stream();
    if (style != 0 && s != nullptr) ostream_set_style(s, style);
}

// The stream takes int lengths; a longer text goes out in int-sized steps.
void write_plain(const char *text, size_t len) {
    OutputStream *s = stream();
    if (s == nullptr) return;
    while (len > 0) {
        const int n = len > INT32_MAX ? INT32_MAX : static_cast<int>(len);
        ostream_write_text(s, text, n);
        text += n;
        len -= static_cast<size_t>(n);
    }
}

void write_tagl(const char *text, size_t len) {
    OutputStream *s = stream();
    if (s == nullptr) return;
    while (len > 0) {
        const int n = len > INT32_MAX ? INT32_MAX : static_cast<int>(len);
        ostream_write_tagl(s, text, n);
        text += n;
        len -= static_cast<size_t>(n);
    }
}

void write_plain(const char *text) { write_plain(text, std::strlen(text)); }
void write_tagl(const char *text) { write_tagl(text, std::strlen(text)); }

void more_reset() { ostream_more_reset(stream()); }

const char *or_empty(const char *s) { return s != nullptr ? s : ""; }

}  // namespace

OutputState out_state_save() { return {out_class, out_quiet_level}; }

void out_state_restore(OutputState saved) {
    out_class = saved.out_class;
    out_quiet_level = saved.quiet_level;
}

int out_class_style(int cls) {
    switch (cls) {
    case OUT_RESULT:
        return OSTYLE_RESULT;
    case OUT_TEXT:
    case OUT_TEXT_DONE:
        return OSTYLE_TEXT;
    case OUT_ERROR:
        return OSTYLE_ERROR;
    case OUT_INPUT:
        return OSTYLE_INPUT;
    default:
        return 0;
    }
}

int out_apply_class() {
    if (dropped()) return out_break;
    apply_style();
    return out_break;
}

int out_text(const char *text) {
    if (dropped()) return out_break;
    apply_style();
    write_plain(or_empty(text));
    return out_break;
}

int out_tagl(const char *tagl) {
    if (dropped()) return out_break;
    write_tagl(or_empty(tagl));
    return out_break;
}

int out_newline() {
    if (dropped()) return out_break;
    write_tagl("\n", 1);
    return out_break;
}

int out_line_break() {
    if (!ostream_line_open(stream())) return out_break;
    return out_newline();
}

int out_char(int ch) {
    if (dropped()) return out_break;
    const char c = static_cast<char>(ch);
    if (c == ' ' || c == '\n') {
        write_tagl(&c, 1);
    } else {
        apply_style();
        write_plain(&c, 1);
    }
    return out_break;
}

int out_flush() {
    if (dropped()) return out_break;
    OutputStream *s = stream();
    if (s != nullptr) ostream_flush(s);
    return out_break;
}

int out_input_text(const char *text) {
    if (out_class < out_quiet_level) return out_break;
    if (out_quiet_level > OUT_INPUT) {
        count_dropped();
        return out_break;
    }
    more_reset();
    const uint8_t saved = out_class;
    out_class = OUT_INPUT;
    apply_style();
    write_plain(or_empty(text));
    out_class = saved;
    more_reset();
    return out_break;
}

int out_text_nomore(const char *text) {
    if (out_class < out_quiet_level) return out_break;
    more_reset();
    apply_style();
    write_plain(or_empty(text));
    more_reset();
    return out_break;
}

int out_char_repeat(int ch, int n) {
    if (n <= 0) return out_break;
    if (n >= OUT_REPEAT_BUFFER) {
        for (int i = 0; i < n && !out_break; i++) out_char(ch);
        return out_break;
    }
    if (dropped()) return out_break;
    char buf[OUT_REPEAT_BUFFER];
    std::memset(buf, ch, static_cast<size_t>(n));
    if (ch == ' ') {
        write_tagl(buf, static_cast<size_t>(n));
    } else {
        apply_style();
        write_plain(buf, static_cast<size_t>(n));
    }
    return out_break;
}

int out_spaces(int n) { return out_char_repeat(' ', n); }

int out_text_spaces(const char *text, int n) {
    out_text(text);
    return out_spaces(n);
}

int out_space() {
    if (dropped()) return out_break;
    apply_style();
    write_plain(" ", 1);
    return out_break;
}

int out_text_keep_style(const char *text) {
    if (dropped()) return out_break;
    write_plain(or_empty(text));
    return out_break;
}

int out_hilite(int mode, const char *text) {
    if (dropped()) return out_break;
    if (mode > 1) {
        write_tagl((std::string("{hilite:") + or_empty(text) + "}").c_str());
    } else {
        apply_style();
        write_plain("^", 1);
        write_plain(or_empty(text));
        write_plain("^", 1);
    }
    return out_break;
}

int out_rule_line(int old_form) {
    if (dropped()) return out_break;
    apply_style();
    write_tagl(old_form == 1 ? ".-\n" : "{.-}\n");
    return out_break;
}

int out_tagl_reset() {
    if (dropped()) return out_break;
    OutputStream *s = stream();
    if (s != nullptr) ostream_reset_tagl(s);
    return out_break;
}

int out_msgbuf() {
    if (dropped()) return out_break;
    apply_style();
    write_plain(msgbuf, strnlen(msgbuf, MSGBUF_SIZE));
    return out_break;
}

int out_vbar() {
    if (dropped()) return out_break;
    apply_style();
    write_tagl("{c |}");
    return out_break;
}

int out_message(int n) {
    if (dropped()) return out_break;
    apply_style();
    if (n >= 0 && n < MESSAGE_TABLE_SIZE) write_plain(message_table[n]);
    return out_break;
}

int out_error(const char *text) {
    out_class = OUT_ERROR;
    if (dropped()) return out_break;
    OutputStream *s = stream();
    if (s != nullptr) ostream_reset_tagl(s);
    apply_style();
    write_plain(or_empty(text));
    return out_break;
}

namespace {
constexpr bool message_table_fits() {
    for (const char *text : message_table)
        if (std::char_traits<char>::length(text) >= MESSAGE_TEXT_SIZE) return false;
    return true;
}
}  // namespace
static_assert(message_table_fits(), "message_text buffers must hold every entry");

char *message_text(char *buffer, int n) {
    const char *text = n >= 0 && n < MESSAGE_TABLE_SIZE ? message_table[n] : "";
    std::snprintf(buffer, MESSAGE_TEXT_SIZE, "%s", text);
    return buffer;
}

// ---- string values and segments -------------------------------------------

int out_segment(const char *bytes, size_t length, int tagl) {
    size_t pos = 0;
    while (pos < length && !out_break) {
        const size_t rest = length - pos;
        size_t piece = rest < OUT_SEGMENT_PIECE ? rest : OUT_SEGMENT_PIECE;
        if (tagl && rest > OUT_SEGMENT_PIECE) {
            // Cut where no markup directive is split.
            const char *p = bytes + pos;
            if (p[0] == '{') {
                int depth = 0;
                for (size_t i = 0; i < OUT_SEGMENT_PIECE; i++) {
                    if (p[i] == '{') {
                        depth++;
                    } else if (p[i] == '}' && --depth == 0) {
                        piece = i + 1;
                        break;
                    }
                }
            } else {
                const void *brace = std::memchr(p, '{', OUT_SEGMENT_PIECE);
                if (brace != nullptr) piece = static_cast<size_t>(static_cast<const char *>(brace) - p);
            }
        }
        if (!dropped()) {
            if (tagl) {
                write_tagl(bytes + pos, piece);
            } else {
                apply_style();
                write_plain(bytes + pos, piece);
            }
        }
        pos += piece;
    }
    return out_break;
}

int out_strvalue(const void *value, int tagl) {
    const char *text;
    size_t len;
    const auto addr = reinterpret_cast<uintptr_t>(value);
    if (value == nullptr || addr % 4 != 0) {
        // Not a value object: a plain text.
        text = or_empty(static_cast<const char *>(value));
        len = std::strlen(text);
    } else {
        const auto kind = *static_cast<const uint8_t *>(value);
        if (kind == 0) {
            text = static_cast<const char *>(value) + 1;
            len = std::strlen(text);
        } else if (kind == GSO_BINARY || kind == GSO_TEXT) {
            const GSO *g = static_cast<const GSO *>(value);
            text = reinterpret_cast<const char *>(gso_data(g));
            const int n = gso_content_len(g->type, g->storlen);
            len = n > 0 ? static_cast<size_t>(n) : 0;
            if (kind == GSO_BINARY) {
                const void *nul = std::memchr(text, '\0', len);
                if (nul == text) return 0;
                if (nul != nullptr) len = static_cast<size_t>(static_cast<const char *>(nul) - text);
            }
        } else {
            return 0;
        }
    }
    if (len == 0) return out_break;

    size_t pos = 0;
    while (pos < len) {
        size_t end = pos;
        while (end < len && text[end] != '\r' && text[end] != '\n') end++;
        const int rc = out_segment(text + pos, end - pos, tagl);
        if (end == len) {
            if (rc) {
                out_newline();
                return rc;
            }
            break;
        }
        // "\r\n" and "\n\r" are one break, as are a lone "\r" or "\n".
        size_t next = end + 1;
        if (next < len && (text[next] == '\r' || text[next] == '\n') && text[next] != text[end]) next++;
        out_newline();
        if (rc) return rc;
        if (out_break) return out_break;
        pos = next;
    }
    return out_break;
}

// ---- status bar ------------------------------------------------------------

namespace {

bool status_echo_on() { return out_quiet_level <= 2 && (debug || netdebug); }

void status_echo(const char *text, bool newline) {
    if (!status_echo_on()) return;
    const uint8_t saved = out_class;
    out_class = OUT_TEXT;
    if (out_quiet_level <= 1) {
        out_text(text);
        if (newline) out_newline();
    }
    out_flush();
    out_class = saved;
}

}  // namespace

void status_show(const char *text) {
    statusbar_set(text);
    if (text == nullptr || text[0] == '\0') return;
    status_echo(text, false);
}

void status_show_line(const char *text) {
    statusbar_set(text);
    if (text == nullptr || text[0] == '\0') return;
    status_echo(text, true);
}

void status_append(const char *text) {
    if (text == nullptr) {
        statusbar_set(nullptr);
        return;
    }
    if (text[0] == '\0') return;
    char current[STATUS_TEXT_SIZE];
    statusbar_get(current, STATUS_TEXT_SIZE);
    current[STATUS_TEXT_SIZE - 1] = '\0';
    const size_t have = std::strlen(current);
    std::snprintf(current + have, STATUS_TEXT_SIZE - have, "%s", text);
    statusbar_set(current);
    status_echo(text, false);
}

void status_echo_newline() {
    statusbar_set(nullptr);
    status_echo("", true);
}

// ---- GUI polling -------------------------------------------------------------

namespace {
struct PollSettings {
    int rate;
    int time;
    int coarse;
};
PollSettings poll_saved{POLLRATE_DEFAULT, POLLTIME_DEFAULT, 10 * POLLRATE_DEFAULT};
}  // namespace

void gui_poll_suspend(int on) {
    if (on) {
        poll_saved = {pollrate, polltime, pollrate_coarse};
        pollrate = polltime = pollrate_coarse = POLL_SUSPENDED;
        drain_suppress = 1;
    } else {
        pollrate = poll_saved.rate;
        polltime = poll_saved.time;
        pollrate_coarse = poll_saved.coarse;
        drain_suppress = 0;
    }
}

// ---- input source ------------------------------------------------------------

namespace {

bool dofile_running() { return input_file != nullptr; }

// The next line of the running program's stored body. Until the program
// store can hand out body lines, a program source has no next line.
int program_body_next_line(int max_length) {
    (void)max_length;
    return 1;
}

// The front end's line reader; 1 at the end of input.
int read_front_end(int max_length, bool interactive, int pass_hash) {
    const int limit = max_length < line_buf_size ? max_length : line_buf_size;
    if (limit <= 1) return 1;
    return input_line_read(limit, interactive, pass_hash != 0, 0) < 0 ? 1 : 0;
}

}  // namespace

int input_source_kind() {
    if (in_program) return INPUT_PROGRAM;
    if (dofile_running()) return INPUT_DOFILE;
    if (batch_mode) return INPUT_BATCH;
    return INPUT_INTERACTIVE;
}

int input_next_line(int kind_wanted, int max_length, int pass_hash) {
    if (line_buf != nullptr && line_buf_size > 0) line_buf[0] = '\0';
    switch (input_source_kind()) {
    case INPUT_PROGRAM:
        if (kind_wanted == INPUT_PROGRAM) return program_body_next_line(max_length);
        break;
    case INPUT_DOFILE:
        if (kind_wanted >= INPUT_DOFILE) {
            if (out_break) return 1;
            return read_front_end(max_length, true, pass_hash);
        }
        break;
    case INPUT_BATCH:
        if (kind_wanted == INPUT_INTERACTIVE) return 1;
        break;
    }
    return read_front_end(max_length, false, pass_hash);
}
