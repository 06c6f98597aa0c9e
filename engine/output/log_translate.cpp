#include "engine/output/log_translate.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/data/file_services.h"
#include "engine/interp/break_poll.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/options.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/scope_guard.h"
#include "engine/interp/str_copy.h"
#include "engine/interp/tokenizer.h"
#include "engine/output/ostream.h"
#include "engine/output/tagl_state.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/fd_io.h"
#include "engine/system/paths.h"

// Output to the target: buffered, and the first failed write sticks so that
// the command can report it instead of "written".
struct TrWriter {
    int fd = -1;
    bool failed = false;
    std::string buf;
    int kind = LOG_TR_TEXT;
    bool book = false;
    const char *help_path = "";
    const char *search_path = "";
    uint8_t class_bold[8] = {};
    uint8_t class_ul[8] = {};
};

namespace {

constexpr size_t TR_FLUSH_AT = 8192;
// A suffix is looked for within this many trailing characters.
constexpr size_t TR_SUFFIX_SCAN = 8;

void tr_flush(TrWriter *w) {
    if (w->buf.empty()) return;
    if (!w->failed && fd_write_all(w->fd, w->buf.data(), static_cast<int>(w->buf.size())) !=
                          static_cast<int>(w->buf.size()))
        w->failed = true;
    w->buf.clear();
}

void put(TrWriter *w, const char *text) {
    w->buf += text;
    if (w->buf.size() >= TR_FLUSH_AT) tr_flush(w);
}

void put_char(TrWriter *w, char c) {
    w->buf += c;
    if (w->buf.size() >= TR_FLUSH_AT) tr_flush(w);
}

bool is_drawing(uint16_t attr) { return (attr & TAGL_LINEDRAW) != 0; }

struct RunStyle {
    bool bold, italic, underline;
};

RunStyle run_style(const TrWriter *w, uint16_t attr) {
    int cls = attr & TAGL_CLASS_MASK;
    uint16_t font = attr & TAGL_FONT_MASK;
    RunStyle st{};
    if (font == TAGL_ITALIC)
        st.italic = true;
    else if (font == TAGL_BOLD)
        st.bold = true;
    else
        st.bold = w->class_bold[cls] != 0;
    st.underline = (attr & TAGL_UNDERLINE) || w->class_ul[cls];
    return st;
}

// Each run of equal line-drawing bytes between from and to.
void drawing_groups(TrWriter *w, const char *text, int from, int to, int mode) {
    int i = from;
    while (i < to) {
        int j = i;
        while (j < to && text[j] == text[i]) j++;
        tex_linedraw(w, static_cast<uint8_t>(text[i]), j - i, mode, w->book);
        i = j;
    }
}

void tex_char(TrWriter *w, char c) {
    switch (c) {
    case '#': put(w, "\\#"); break;
    case '%': put(w, "\\%"); break;
    case '&': put(w, "\\&"); break;
    case '\\': put(w, "\\\\"); break;
    case '^': put(w, "{\\caret}"); break;
    case '{': put(w, "{\\lbr}"); break;
    case '}': put(w, "{\\rbr}"); break;
    case '~': put(w, "{\\tytilde}"); break;
    default: put_char(w, c);
    }
}

int tex_sink(void *user, RenderedLine *line, int code) {
    auto *w = static_cast<TrWriter *>(user);
    if (code != OSTREAM_LINE || !line) return 0;
    const char *text = rline_text(line);
    int len = rline_text_len(line);
    const char *g = w->book ? "`" : "";
    if (len <= 0) {
        put(w, g);
        put(w, "{\\smallskip}");
        put(w, g);
        put(w, "\n");
        return 0;
    }
    const uint8_t *runs = rline_runs(line);
    int pos = 0;
    while (pos < len) {
        uint16_t attr = 0;
        int end = line_run_next(runs, pos, &attr);
        if (end <= pos || end > len) end = len;
        if (is_drawing(attr)) {
            drawing_groups(w, text, pos, end, LOG_TR_LINEDRAW_TEX);
        } else {
            RunStyle st = run_style(w, attr);
            bool font = st.bold || st.italic;
            if (font) {
                put(w, g);
                put(w, st.bold ? "{\\bftt{" : "{\\sltt{");
            }
            if (st.underline) {
                put(w, g);
                put(w, "{\\underbar{");
            }
            for (int i = pos; i < end; i++) {
                if (w->book)
                    put_char(w, text[i]);
                else
                    tex_char(w, text[i]);
            }
            if (st.underline) {
                put(w, "}}");
                put(w, g);
            }
            if (font) {
                put(w, "}}");
                put(w, g);
            }
        }
        pos = end;
    }
    put(w, "\n");
    return 0;
}

// A link target with blanks as '+' and, for help links, "##" as '#'.
void put_query(TrWriter *w, const char *target, bool help) {
    for (const char *p = target; *p; p++) {
        if (*p == ' ')
            put_char(w, '+');
        else if (help && p[0] == '#' && p[1] == '#') {
            put_char(w, '#');
            p++;
        } else
            put_char(w, *p);
    }
}

void html_char(TrWriter *w, char c) {
    switch (c) {
    case '<': put(w, "&lt;"); break;
    case '>': put(w, "&gt;"); break;
    case '&': put(w, "&amp;"); break;
    default: put_char(w, c);
    }
}

constexpr int LINK_KIND_HELP = 12;
constexpr int LINK_KIND_SEARCH = 14;

int html_sink(void *user, RenderedLine *line, int code) {
    auto *w = static_cast<TrWriter *>(user);
    if (code != OSTREAM_LINE || !line) return 0;
    for (const char *m = rline_markers(line); *m; m += std::strlen(m) + 1) {
        put(w, "<a name=\"");
        put(w, m);
        put(w, "\"></a>");
    }
    const char *text = rline_text(line);
    int len = rline_text_len(line);
    if (len <= 0) {
        put(w, "<p>\n");
        return 0;
    }
    const uint8_t *runs = rline_runs(line);
    int pos = 0;
    while (pos < len) {
        uint16_t attr = 0;
        int end = line_run_next(runs, pos, &attr);
        if (end <= pos || end > len) end = len;
        bool anchor = false;
        if (w->kind == LOG_TR_WEBHTML) {
            int index = -1;
            const uint8_t *link = line_link_at(rline_links(line), pos, &index);
            int kind = 0;
            const char *target = link ? line_link_target(link, &kind) : nullptr;
            if (target && kind == LINK_KIND_HELP) {
                put(w, "<a href=\"");
                put(w, w->help_path);
                put(w, "?");
                put_query(w, target, true);
                put(w, "\">");
                anchor = true;
            } else if (target && kind == LINK_KIND_SEARCH) {
                put(w, "<a href=\"");
                put(w, w->search_path);
                put(w, "?query=");
                put_query(w, target, false);
                put(w, "\">");
                anchor = true;
            }
        }
        if (is_drawing(attr)) {
            drawing_groups(w, text, pos, end, LOG_TR_LINEDRAW_PLAIN);
        } else {
            RunStyle st = run_style(w, attr);
            if (st.bold)
                put(w, "<b>");
            else if (st.italic)
                put(w, "<i>");
            if (st.underline) put(w, "<u>");
            for (int i = pos; i < end; i++) html_char(w, text[i]);
            if (st.underline) put(w, "</u>");
            if (st.bold)
                put(w, "</b>");
            else if (st.italic)
                put(w, "</i>");
        }
        if (anchor) put(w, "</a>");
        pos = end;
    }
    put(w, "\n");
    return 0;
}

// translate: the rendered line as plain text, drawing as - | +.
int text_sink(void *user, RenderedLine *line, int code) {
    auto *w = static_cast<TrWriter *>(user);
    if (code != OSTREAM_LINE || !line) return 0;
    char buf[TAGL_WIDTH_MAX + 2];
    int n = rline_text_len(line);
    if (n < 0) n = 0;
    if (n > TAGL_WIDTH_MAX) n = TAGL_WIDTH_MAX;
    std::memcpy(buf, rline_text(line), static_cast<size_t>(n));
    buf[n] = '\0';
    line_drawing_to_ascii(rline_runs(line), buf);
    buf[n] = '\n';
    buf[n + 1] = '\0';
    put(w, buf);
    return 0;
}

bool has_suffix(const char *path) {
    const char *slash = std::strrchr(path, '/');
    const char *last = slash ? slash + 1 : path;
    size_t n = std::strlen(last);
    const char *from = n > TR_SUFFIX_SCAN ? last + n - TR_SUFFIX_SCAN : last;
    return std::strchr(from, '.') != nullptr;
}

int open_source(const char *path, int *fd) {
    do {
        *fd = ::open(path, O_RDONLY | O_CLOEXEC);
    } while (*fd < 0 && errno == EINTR);
    if (*fd >= 0) return 0;
    return file_error_report(errno == ENOENT || errno == ENOTDIR ? 601 : 603, path);
}

int open_target(const char *path, bool replace, int *fd) {
    *fd = ostream_log_file_open(path, replace ? 2 : 1);
    if (*fd >= 0) return 0;
    int rc = errno == EEXIST ? 602 : errno == EROFS ? 608 : 603;
    return file_error_report(rc, path);
}

}  // namespace

void tex_linedraw(TrWriter *w, int byte, int count, int mode, bool book) {
    if (count <= 0) return;
    const char *g = book ? "`" : "";
    if (mode == LOG_TR_LINEDRAW_PLAIN) {
        char c = '+';
        if (byte == 45 || (byte >= 1 && byte <= 2))
            c = '-';
        else if (byte == 124 || byte == 3 || byte == 4)
            c = '|';
        for (int i = 0; i < count; i++) put_char(w, c);
        return;
    }
    if (byte == 45) {
        char piece[32];
        if (count == 1)
            std::snprintf(piece, sizeof piece, "{\\DASH}");
        else
            std::snprintf(piece, sizeof piece, "\\HLI{%d}", count);
        put(w, g);
        put(w, piece);
        put(w, g);
        return;
    }
    const char *tex = "{\\PLUS}";
    switch (byte) {
    case 1: tex = "{\\TOPT}"; break;
    case 2: tex = "{\\BOTT}"; break;
    case 3: tex = "{\\LFTT}"; break;
    case 4: tex = "{\\RGTT}"; break;
    case 5: tex = "{\\BRC}"; break;
    case 6: tex = "{\\BLC}"; break;
    case 7: tex = "{\\TRC}"; break;
    case 8: tex = "{\\TLC}"; break;
    case 124: tex = "{\\VBAR}"; break;
    default: break;
    }
    for (int i = 0; i < count; i++) {
        put(w, g);
        put(w, tex);
        put(w, g);
    }
}

int log_translate(int kind) {
    char source[PATH_BUF_SIZE], target[PATH_BUF_SIZE];
    source[0] = target[0] = '\0';
    if (int rc = tok_get_filename(&cmd_tok, source)) return error(rc == 7197 ? 198 : rc);
    int c = *tok_peek_nonblank(&cmd_tok);
    if (c != '\0' && c != ',') {
        if (int rc = tok_get_filename(&cmd_tok, target)) return error(rc == 7197 ? 198 : rc);
    }

    ParseRecord *rec = &cmd_parse;
    rec->varlist_spec = CLAUSE_NOT_ALLOWED;
    rec->in_spec = CLAUSE_NOT_ALLOWED;
    rec->if_spec = CLAUSE_NOT_ALLOWED;
    rec->using_spec = CLAUSE_NOT_ALLOWED;
    rec->options_spec = CLAUSE_OPTIONAL;
    if (int rc = parse_std_syntax(&cmd_tok, rec)) return rc;
    bool replace = opt_switch(&cmd_tok, rec, "replace", 7, 0) == 1;
    int ll = opt_int(&cmd_tok, rec, "ll", 2, LOG_TR_WIDTH_DEFAULT);
    bool book = opt_switch(&cmd_tok, rec, "book", 4, 0) == 1;
    bool yebf = false, whbf = false, links = false;
    char help_path[PATH_BUF_SIZE] = "/help.cgi", search_path[PATH_BUF_SIZE] = "/search.cgi";
    if (kind != LOG_TR_TEXT) {
        yebf = opt_switch(&cmd_tok, rec, "yebf", 4, 0) == 1;
        whbf = opt_switch(&cmd_tok, rec, "whbf", 4, 0) == 1;
    }
    if (kind == LOG_TR_TEXMAN) links = opt_switch(&cmd_tok, rec, "links", 4, 0) == 1;
    if (kind == LOG_TR_WEBHTML) {
        opt_text(&cmd_tok, rec, "helpcgi", 7, help_path, PATH_SIZE);
        opt_text(&cmd_tok, rec, "searchcgi", 9, search_path, PATH_SIZE);
    }
    if (int rc = opt_check_leftover(&cmd_tok, rec)) return rc;
    if (check_range_int("ll", ll, LOG_TR_WIDTH_MIN, LOG_TR_WIDTH_MAX)) return 198;

    if (target[0] == '\0') {
        if (has_suffix(source))
            return err_line("must specify file to be written if source has .suffix", 198);
        str_copy_bounded(target, source, sizeof target);
    }
    path_expand_tilde_sized(source, sizeof source, 1);
    path_expand_tilde_sized(target, sizeof target, 1);
    path_complete_ext(source, sizeof source, "tagl");
    path_complete_ext(target, sizeof target,
                      kind == LOG_TR_HTML || kind == LOG_TR_WEBHTML ? "html" : "log");

    int in_fd = -1, out_fd = -1;
    if (int rc = open_source(source, &in_fd)) return rc;
    auto close_in = on_scope_exit([&] { ::close(in_fd); });
    if (int rc = open_target(target, replace, &out_fd)) return rc;

    TrWriter w;
    w.fd = out_fd;
    w.kind = kind;
    w.book = book;
    w.help_path = help_path;
    w.search_path = search_path;
    if (yebf) w.class_bold[TAGL_CLASS_RESULT] = 1;
    if (whbf) w.class_bold[TAGL_CLASS_INPUT] = 1;
    if (links) w.class_ul[TAGL_CLASS_LINK] = 1;
    w.class_bold[TAGL_CLASS_HILITE] = 1;

    OutputStream *s = ostream_new(0);
    if (!s) {
        ::close(out_fd);
        ::unlink(target);
        return error(9813);
    }
    ostream_set_width(s, ll);
    bool html = kind == LOG_TR_HTML || kind == LOG_TR_WEBHTML;
    if (kind == LOG_TR_TEXT) {
        ostream_set_sink(s, text_sink, &w);
    } else {
        s->plain = 1;
        ostream_set_sink(s, html ? html_sink : tex_sink, &w);
    }
    if (html) put(&w, "<pre>\n");

    int rc = 0;
    int read_failed = 0;
    char piece[LOG_TR_PIECE];
    char pending = 0;
    ostream_lines_begin(&pending, s);
    int poll = 0;
    for (;;) {
        ssize_t n;
        do {
            n = ::read(in_fd, piece, sizeof piece);
        } while (n < 0 && errno == EINTR);
        if (n < 0) {
            read_failed = 1;
            break;
        }
        if (n == 0) break;
        ostream_write_lines(s, piece, static_cast<int>(n), &pending);
        break_poll(&poll);
        if ((rc = out_break) != 0) break;
    }
    ostream_close(s);
    put(&w, html ? (rc ? "</pre>\n" : "</pre>") : "");
    tr_flush(&w);
    bool close_failed = ::close(out_fd) != 0;
    if (rc) {
        ::unlink(target);
        return rc;
    }
    if (read_failed || w.failed || close_failed) {
        ::unlink(target);
        std::string m = std::string("I/O error: file ") + (read_failed ? source : target) +
                        (read_failed ? " could not be read" : " could not be written");
        return err_line(m.c_str(), 691);
    }
    const OutputStateGuard saved;
    out_class = OUT_TEXT;
    out_apply_class();
    std::string done = std::string("(file ") + target + " written)\n";
    out_text(done.c_str());
    return 0;
}
