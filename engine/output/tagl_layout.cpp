#include "engine/output/tagl_layout.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/output/ostream.h"
#include "engine/output/tagl_directives.h"
#include "engine/system/utf8.h"

// Every list of a line at its limit still fits the record.
static_assert(((16 + TAGL_LINK_TABLE_MAX + TAGL_MARKER_LIST_MAX + TAGL_FACE_LIST_MAX +
                TAGL_LINE_TEXT_MAX) / 8 + 1) * 8 + 4 * (TAGL_MAX_RUNS - 1) + 8 <= RENDERED_LINE_MAX,
              "a rendered line at its limits must fit the record");

namespace {

constexpr char kBlanks[] = "                                                                "
                           "                                                                "
                           "                                                                "
                           "                                                                ";
static_assert(sizeof kBlanks - 1 >= 256);

bool is_sentence_end(char c) { return c == '!' || c == '.' || c == ':' || c == '?'; }

int width_of(const char *p, int n)
{
    if (n <= 0) return 0;
    int w = utf8_display_width(p, n);
    return w < 0 ? n : w;
}

// Copies bytes onto the line with a style word; the caller has made sure
// they fit. Indentation and the continuation mark keep the line empty.
// A face change takes effect with the next bytes: the face joins the line's
// list and the toggle bit flips, so a reader can follow the faces by runs.
void note_face(OutputStream *s, uint16_t *style)
{
    TaglState &r = s->r;
    r.face_changed = 0;
    if (std::strcmp(r.face, r.face_last) == 0) return;
    int len = static_cast<int>(std::strlen(r.face));
    if (r.faces_len + len + 1 <= TAGL_FACE_LIST_MAX) {
        std::memcpy(r.faces + r.faces_len, r.face, len);
        r.faces_len += len;
        r.faces[r.faces_len++] = '\0';
        r.faces[r.faces_len] = '\0';
    }
    std::memcpy(r.face_last, r.face, sizeof r.face_last);
    s->style ^= TAGL_FACE_TOGGLE;
    *style ^= TAGL_FACE_TOGGLE;
}

void put_bytes(OutputStream *s, const char *p, int n, uint16_t style, bool counts)
{
    TaglState &r = s->r;
    n = std::min(n, TAGL_LINE_TEXT_MAX - r.len);
    if (n <= 0) return;
    if (r.face_changed) note_face(s, &style);
    TaglRun &last = r.runs[r.nruns - 1];
    if (last.style != style) {
        if (last.start == r.len)
            last.style = style;
        else if (r.nruns < TAGL_MAX_RUNS)
            r.runs[r.nruns++] = TaglRun{static_cast<uint16_t>(r.len), style};
    }
    std::memcpy(r.text + r.len, p, n);
    r.len += n;
    r.text[r.len] = '\0';
    r.cols += width_of(p, n);
    if (counts) r.line_empty = 0;
}

void put_blanks_raw(OutputStream *s, int n, uint16_t style)
{
    put_bytes(s, kBlanks, std::min(n, 255), style, false);
}

// The line-mode rule: text that would run past the width is broken at the
// width (or where the line's bytes run out) and continued after "> ".
void append_wrapped(OutputStream *s, const char *p, int n, uint16_t style)
{
    TaglState &r = s->r;
    while (n > 0) {
        int room_cols = s->width - r.cols;
        int room_bytes = TAGL_LINE_TEXT_MAX - r.len;
        if (n <= room_bytes && width_of(p, n) <= room_cols) {
            put_bytes(s, p, n, style, true);
            return;
        }
        int take = room_cols > 0 ? utf8_column_offset(p, n, room_cols) : 0;
        if (take < 0) take = 0;
        if (take > room_bytes) {
            // Cut back to the start of the character that would not fit.
            take = utf8_char_start(p, room_bytes, n);
            if (take < 0) take = 0;
        }
        if (take == 0 && r.line_empty) {
            // Not even one character fits a fresh line: put it anyway so
            // that the loop advances.
            int invalid = 0;
            take = std::max(1, utf8_first_char_len(p, n, &invalid));
            if (take > room_bytes) take = 0;
        }
        if (take > 0) put_bytes(s, p, take, style, true);
        tagl_line_emit(s);
        tagl_line_start(s, true);
        p += take;
        n -= take;
    }
}

// Appends with a style word other than the one in force.
void append_styled(OutputStream *s, const char *p, int n, uint16_t style)
{
    uint16_t saved = s->style;
    s->style = style;
    tagl_append(s, p, p + n);
    s->style = saved;
}

void close_open_record(TaglState &r)
{
    uint8_t *rec = r.links + r.open_link_at;
    rec[1] = static_cast<uint8_t>(r.len);
    if (rec[0] == rec[1]) {
        r.links_len = r.open_link_at;
        r.links[0]--;
    }
}

int open_record(OutputStream *s, int kind, const char *target, int tlen)
{
    TaglState &r = s->r;
    int need = 4 + tlen + 1;
    if (r.links_len + need > TAGL_LINK_TABLE_MAX || r.links[0] == 255) return 1;
    uint8_t *rec = r.links + r.links_len;
    rec[0] = static_cast<uint8_t>(r.len);
    rec[1] = static_cast<uint8_t>(r.len);
    rec[2] = static_cast<uint8_t>(kind);
    rec[3] = static_cast<uint8_t>(tlen + 1);
    std::memcpy(rec + 4, target, tlen);
    rec[4 + tlen] = 0;
    r.open_link_at = r.links_len;
    r.links_len += need;
    r.links[0]++;
    return 0;
}

void add_pending(OutputStream *s, const char *p, int n)
{
    TaglState &r = s->r;
    std::memcpy(r.word + r.word_len, p, n);
    for (int i = 0; i < n; i++) r.word_style[r.word_len + i] = s->style;
    r.word_len += n;
}

// A word too long for the pending buffer goes straight onto a line of its
// own start.
void place_overlong(OutputStream *s, const char *p, int n)
{
    TaglState &r = s->r;
    if (!r.line_empty) {
        tagl_line_emit(s);
        tagl_line_start(s, false);
    }
    tagl_word_commit(s);
    tagl_append(s, p, p + n);
    r.blank_state = 2;
    r.blank_count = 0;
}

void para_words(OutputStream *s, const char *p, const char *end)
{
    TaglState &r = s->r;
    if (r.word_len > 0 && p < end) {
        if (*p == ' ') {
            tagl_word_prepare(s, width_of(r.word, r.word_len));
            char lastc = r.word[r.word_len - 1];
            tagl_word_commit(s);
            r.blank_state = is_sentence_end(lastc) ? 1 : 0;
            r.blank_count = 0;
        } else {
            const char *q = static_cast<const char *>(std::memchr(p, ' ', end - p));
            if (!q) {
                int n = static_cast<int>(end - p);
                if (r.word_len + n > TAGL_WORD_MAX)
                    place_overlong(s, p, n);
                else
                    add_pending(s, p, n);
                return;
            }
            int n = static_cast<int>(q - p);
            tagl_word_prepare(s, width_of(r.word, r.word_len) + width_of(p, n));
            tagl_word_commit(s);
            tagl_append(s, p, q);
            r.blank_state = is_sentence_end(q[-1]) ? 1 : 0;
            r.blank_count = 0;
            p = q;
        }
    }
    while (p < end) {
        while (p < end && *p == ' ') {
            if (r.blank_count == 0) r.blank_style = s->style;
            r.blank_count++;
            p++;
        }
        if (p == end) break;
        const char *q = static_cast<const char *>(std::memchr(p, ' ', end - p));
        int n = static_cast<int>((q ? q : end) - p);
        if (!q) {
            if (n > TAGL_WORD_MAX) {
                tagl_word_prepare(s, width_of(p, n));
                place_overlong(s, p, n);
            } else {
                add_pending(s, p, n);
            }
            return;
        }
        tagl_word_prepare(s, width_of(p, n));
        tagl_append(s, p, q);
        r.blank_state = is_sentence_end(q[-1]) ? 1 : 0;
        r.blank_count = 0;
        p = q;
    }
}

}  // namespace

void tagl_state_init(OutputStream *s)
{
    TaglState &r = s->r;
    std::memset(&r, 0, sizeof r);
    r.join = 1;
    r.blank_state = 1;
    r.blank_count = 2;
    r.blank_style = TAGL_STYLE_DEFAULT;
    r.saved_width = s->width;
    r.nruns = 1;
    r.runs[0] = TaglRun{0, s->style};
    r.line_empty = 1;
    r.links_len = 1;
    std::strcpy(r.face, "default");
    const int p2col[5] = {1, 31, 35, 0, 2};
    std::memcpy(r.p2col, p2col, sizeof p2col);
}

void tagl_append(OutputStream *s, const char *start, const char *end)
{
    int n = static_cast<int>(end - start);
    if (n <= 0) return;
    if (s->kind == TAGL_MODE_PARA && std::memchr(start, 0x13, n)) {
        // Non-breaking blanks become ordinary blanks once on the line.
        char buf[256];
        while (n > 0) {
            int k = std::min(n, static_cast<int>(sizeof buf));
            // Keep a UTF-8 sequence whole across pieces.
            if (k < n) {
                int cut = utf8_char_start(start, k, n);
                if (cut > 0) k = cut;
            }
            for (int i = 0; i < k; i++) buf[i] = start[i] == 0x13 ? ' ' : start[i];
            append_wrapped(s, buf, k, s->style);
            start += k;
            n -= k;
        }
        return;
    }
    append_wrapped(s, start, n, s->style);
}

void tagl_line_end(OutputStream *s)
{
    if (s->r.join) {
        tagl_line_emit(s);
        tagl_line_start(s, false);
    } else {
        s->r.join = 1;
    }
}

void tagl_put_text(OutputStream *s, const char *start, const char *end)
{
    if (end <= start) return;
    if (s->kind == TAGL_MODE_PARA) {
        tagl_para_text(s, start, end);
        return;
    }
    if (end[-1] == '\n') {
        tagl_append(s, start, end - 1);
        tagl_line_end(s);
        return;
    }
    tagl_append(s, start, end);
}

void tagl_para_text(OutputStream *s, const char *start, const char *end)
{
    if (end <= start) return;
    bool line_end = end[-1] == '\n';
    if (line_end) end--;
    para_words(s, start, end);
    if (line_end) para_words(s, "  ", "  " + 2);
}

void tagl_word_prepare(OutputStream *s, int w)
{
    TaglState &r = s->r;
    if (!r.line_empty) {
        int nb;
        if (r.blank_state == 2)
            nb = r.blank_count > 0 ? 1 : 0;
        else if (r.blank_state == 1)
            nb = r.blank_count >= 2 ? 2 : 1;
        else
            nb = 1;
        if (s->width < w + nb + r.cols) {
            tagl_line_emit(s);
            tagl_line_start(s, false);
        } else if (nb > 0) {
            append_styled(s, kBlanks, nb, r.blank_style);
        }
    }
    r.blank_count = 0;
}

void tagl_word_commit(OutputStream *s)
{
    TaglState &r = s->r;
    int i = 0;
    while (i < r.word_len) {
        int j = i;
        while (j < r.word_len && r.word_style[j] == r.word_style[i]) j++;
        if (r.link_close_pending && (r.word_style[i] & TAGL_CLASS_MASK) != TAGL_CLASS_LINK) {
            r.link_close_pending = 0;
            ostream_link_end(s);
        }
        append_styled(s, r.word + i, j - i, r.word_style[i]);
        i = j;
    }
    r.word_len = 0;
    if (r.link_close_pending) {
        r.link_close_pending = 0;
        ostream_link_end(s);
    }
}

void tagl_reserve(OutputStream *s, int w)
{
    TaglState &r = s->r;
    if (r.word_len > 0) {
        tagl_word_prepare(s, width_of(r.word, r.word_len));
        tagl_word_commit(s);
        // The word ended right here: no blank was seen after it.
        r.blank_state = 2;
        r.blank_count = 0;
    }
    tagl_word_prepare(s, w);
    r.blank_state = 2;
    r.blank_count = 0;
}

void tagl_para_finish(OutputStream *s)
{
    if (s->kind != TAGL_MODE_PARA) return;
    TaglState &r = s->r;
    if (r.word_len > 0) {
        tagl_word_prepare(s, width_of(r.word, r.word_len));
        tagl_word_commit(s);
    }
    if (!r.line_empty) tagl_line_emit(s);
}

void tagl_line_start(OutputStream *s, bool continuation)
{
    TaglState &r = s->r;
    r.len = 0;
    r.text[0] = '\0';
    r.cols = 0;
    r.nruns = 1;
    r.runs[0] = TaglRun{0, s->style};
    r.markers_len = 0;
    r.markers[0] = '\0';
    r.faces_len = 0;
    r.faces[0] = '\0';
    std::strcpy(r.face, "default");
    r.face_last[0] = '\0';
    r.face_changed = 0;
    r.symbol_flag = 0;
    if (s->kind == TAGL_MODE_PARA) {
        if (r.indent_first > 0 && r.indent_first < s->width - 5)
            put_blanks_raw(s, r.indent_first, TAGL_STYLE_DEFAULT);
        r.indent_first = r.indent_next;
    }
    if (continuation) put_bytes(s, "> ", 2, s->style, false);
    r.links_len = 1;
    r.links[0] = 0;
    if (r.link_state == TAGL_LINK_CONTINUED) {
        int tlen = static_cast<int>(std::strlen(r.link_target));
        if (tlen < 256 && open_record(s, r.link_kind, r.link_target, tlen) == 0)
            r.link_state = TAGL_LINK_OPEN;
        else
            r.link_state = TAGL_LINK_NONE;
    }
    r.line_empty = 1;
}

void tagl_line_emit(OutputStream *s)
{
    TaglState &r = s->r;
    if (r.link_state == TAGL_LINK_OPEN) {
        close_open_record(r);
        r.link_state = TAGL_LINK_CONTINUED;
    }
    if (s->text_logs.count > 0) {
        char buf[TAGL_LINE_TEXT_MAX + 2];
        std::memcpy(buf, r.text, r.len);
        for (int i = 0; i < r.nruns; i++) {
            if (!(r.runs[i].style & TAGL_LINEDRAW)) continue;
            int e = i + 1 < r.nruns ? r.runs[i + 1].start : r.len;
            for (int k = r.runs[i].start; k < e; k++) {
                unsigned char c = static_cast<unsigned char>(buf[k]);
                if (c == 1 || c == 2) buf[k] = '-';
                else if (c == 3 || c == 4) buf[k] = '|';
                else if (c >= 5 && c <= 8) buf[k] = '+';
            }
        }
        buf[r.len] = '\n';
        ostream_log_text_line(s, buf, r.len + 1);
    }
    if (!s->sink) return;
    if (s->kind == TAGL_MODE_PARA) r.para_lines++;
    ostream_deliver_line(s, tagl_line_build(s));
}

RenderedLine *tagl_line_build(OutputStream *s, bool partial)
{
    TaglState &r = s->r;
    uint8_t *b = r.record.bytes;
    // Emission counts the line before building it; a flushed line is not
    // counted yet.
    int number = r.para_lines + (partial ? 1 : 0);
    b[RLINE_CONTINUES] = (s->kind == TAGL_MODE_PARA && number >= 2) ? 1 : 0;
    b[RLINE_TEXT_LEN] = static_cast<uint8_t>(r.len + 1);
    int off = RLINE_LINKS;
    std::memcpy(b + off, r.links, r.links_len);
    if (r.link_state == TAGL_LINK_OPEN) b[off + r.open_link_at + 1] = static_cast<uint8_t>(r.len);
    off += r.links_len;
    b[off++] = 0;
    b[off++] = 0;
    rline_put_u16(b + RLINE_MARKERS, static_cast<uint16_t>(off));
    std::memcpy(b + off, r.markers, r.markers_len);
    off += r.markers_len;
    b[off++] = 0;
    rline_put_u16(b + RLINE_FACES, static_cast<uint16_t>(off));
    std::memcpy(b + off, r.faces, r.faces_len);
    off += r.faces_len;
    b[off++] = 0;
    rline_put_u16(b + RLINE_TEXT, static_cast<uint16_t>(off));
    std::memcpy(b + off, r.text, r.len);
    off += r.len;
    int runs_at = (off / 8 + 1) * 8;
    std::memset(b + off, 0, runs_at - off);
    rline_put_u16(b + RLINE_RUNS, static_cast<uint16_t>(runs_at));
    off = runs_at;
    int n = r.nruns - 1;
    rline_put_u16(b + off, static_cast<uint16_t>(n));
    off += 2;
    for (int i = 0; i < r.nruns; i++) {
        rline_put_u16(b + off, r.runs[i].start);
        rline_put_u16(b + off + 2, r.runs[i].style);
        off += 4;
    }
    rline_put_u16(b + off, static_cast<uint16_t>(r.len));
    off += 2;
    rline_put_u16(b + RLINE_SIZE, static_cast<uint16_t>(off + 1));
    return &r.record;
}

void tagl_mode_set(OutputStream *s, int mode)
{
    TaglState &r = s->r;
    int old = s->kind;
    switch (old) {
    case TAGL_MODE_ASIS:
        if (!r.line_empty) tagl_line_emit(s);
        break;
    case TAGL_MODE_LINE:
        if (r.held_len > 0) tagl_render(s, "\n", 1);
        if (!r.line_empty) tagl_line_emit(s);
        break;
    case TAGL_MODE_OLDHELP:
        if (r.oldhelp_len > 0) tagl_render(s, "\n", 1);
        if (!r.line_empty) tagl_line_emit(s);
        break;
    case TAGL_MODE_PARA:
        if (r.held_len > 0) tagl_render(s, "\n", 1);
        if (r.word_len > 0) {
            tagl_word_prepare(s, width_of(r.word, r.word_len));
            tagl_word_commit(s);
        }
        if (!r.line_empty) tagl_line_emit(s);
        if (r.empty_after) {
            r.indent_first = r.indent_next = 0;
            tagl_line_start(s, false);
            tagl_line_emit(s);
        }
        s->width = r.saved_width;
        break;
    default:
        break;
    }
    if (old != TAGL_MODE_NONE) {
        r.link_state = TAGL_LINK_NONE;
        r.link_close_pending = 0;
    }
    r.join = 1;
    if (mode == TAGL_MODE_PARA) {
        r.blank_count = 2;
        r.blank_state = 1;
        r.blank_style = s->style;
        r.lineend_memory = 0;
        r.para_lines = 0;
        r.empty_after = 1;
        r.saved_width = s->width;
        r.link_close_pending = 0;
    } else if (mode == TAGL_MODE_LINE) {
        r.swallow_newline = (old == TAGL_MODE_PARA && !r.empty_after) ? 1 : 0;
    } else if (mode == TAGL_MODE_OLDHELP) {
        s->style = TAGL_STYLE_DEFAULT;
    }
    r.mode_switched = 1;
    r.switch_count++;
    r.depth = 0;
    s->kind = mode;
    tagl_line_start(s, false);
}

int tagl_para_start(OutputStream *s, int a, int b, int c, int d)
{
    if (a < 0 || b < 0 || c < 0 || d < 0 || a >= 256 || b >= 256) return 1;
    auto clampw = [](int w) { return std::clamp(w, TAGL_WIDTH_MIN, TAGL_WIDTH_MAX); };
    int W = d ? clampw(d) : s->width;
    int ia = std::min(a, W - 20);
    int ib = std::min(b, W - 20);
    int margin = std::max(0, std::min(c, W - 20 - std::max(ia, ib)));

    TaglState &r = s->r;
    // Markers and faces put on a still empty line survive the switch.
    bool keep = r.line_empty != 0;
    char markers[TAGL_MARKER_LIST_MAX + 1];
    char faces[TAGL_FACE_LIST_MAX + 1];
    int markers_len = r.markers_len, faces_len = r.faces_len;
    if (keep) {
        std::memcpy(markers, r.markers, markers_len);
        std::memcpy(faces, r.faces, faces_len);
    }
    tagl_mode_set(s, TAGL_MODE_LINE);
    r.indent_first = ia;
    r.indent_next = ib;
    tagl_mode_set(s, TAGL_MODE_PARA);
    int W2 = d ? clampw(d) : s->width;
    s->width = std::max(1, W2 - margin);
    if (keep) {
        std::memcpy(r.markers, markers, markers_len);
        r.markers_len = markers_len;
        r.markers[markers_len] = '\0';
        std::memcpy(r.faces, faces, faces_len);
        r.faces_len = faces_len;
        r.faces[faces_len] = '\0';
    }
    return 0;
}

int ostream_link_begin(OutputStream *s, int kind, const char *target)
{
    TaglState &r = s->r;
    if (r.link_state != TAGL_LINK_NONE) return 1;
    int tlen = static_cast<int>(std::strlen(target));
    if (tlen > TAGL_LINK_TARGET_MAX) return 1;
    if (open_record(s, kind, target, tlen)) return 1;
    std::memcpy(r.link_target, target, tlen + 1);
    r.link_kind = static_cast<uint8_t>(kind);
    r.link_state = TAGL_LINK_OPEN;
    return 0;
}

void ostream_link_end(OutputStream *s)
{
    TaglState &r = s->r;
    if (r.link_state == TAGL_LINK_OPEN) close_open_record(r);
    r.link_state = TAGL_LINK_NONE;
}

int tagl_marker_add(OutputStream *s, const char *name, int len)
{
    TaglState &r = s->r;
    len = std::min(len, TAGL_MARKER_NAME_MAX);
    if (len <= 0 || r.markers_len + len + 1 > TAGL_MARKER_LIST_MAX) return 1;
    std::memcpy(r.markers + r.markers_len, name, len);
    r.markers_len += len;
    r.markers[r.markers_len++] = '\0';
    r.markers[r.markers_len] = '\0';
    return 0;
}

// ---- paragraph directives -------------------------------------------------

int tagl_dir_p(TaglCursor *c)
{
    int v[4] = {0, 0, 0, 0};
    for (int i = 0;; i++) {
        const char *tok;
        int len;
        int kind = tagl_arg_next(c, &tok, &len);
        if (kind == TAGL_TOK_NONE) break;
        if (kind != TAGL_TOK_WORD || i == 4) return TAGL_NOT_RECOGNISED;
        if (tagl_number(tok, len, 1 << 30, &v[i])) return TAGL_NOT_RECOGNISED;
    }
    return tagl_para_start(c->s, v[0], v[1], v[2], v[3]) ? TAGL_NOT_RECOGNISED : TAGL_DONE;
}

int tagl_dir_preset(TaglCursor *c)
{
    struct Preset {
        const char *name;
        int first, next;
    };
    static constexpr Preset presets[] = {
        {"pstd", 4, 4},    {"psee", 4, 13},    {"phang", 4, 8},    {"pmore", 8, 8},
        {"pin", 8, 8},     {"phang2", 8, 12},  {"pmore2", 12, 12}, {"pin2", 12, 12},
        {"phang3", 12, 16}, {"pmore3", 16, 16}, {"pin3", 16, 16},
    };
    for (const Preset &p : presets)
        if (std::strcmp(p.name, c->name) == 0)
            return tagl_para_start(c->s, p.first, p.next, 2, 0) ? TAGL_NOT_RECOGNISED : TAGL_DONE;
    return TAGL_NOT_RECOGNISED;
}

int tagl_dir_p_end(TaglCursor *c)
{
    OutputStream *s = c->s;
    if (s->kind != TAGL_MODE_PARA) return TAGL_NOT_RECOGNISED;
    s->r.empty_after = 0;
    tagl_mode_set(s, TAGL_MODE_LINE);
    return TAGL_DONE;
}

int tagl_dir_break(TaglCursor *c)
{
    if (!tagl_args_end(c, false, nullptr)) return TAGL_NOT_RECOGNISED;
    OutputStream *s = c->s;
    TaglState &r = s->r;
    if (s->kind == TAGL_MODE_PARA && r.word_len > 0) {
        tagl_word_prepare(s, width_of(r.word, r.word_len));
        tagl_word_commit(s);
    }
    if (!r.line_empty) tagl_line_emit(s);
    tagl_line_start(s, false);
    r.join = 1;
    if (s->kind == TAGL_MODE_PARA) r.para_lines = 0;
    return TAGL_DONE;
}

int tagl_dir_join(TaglCursor *c)
{
    if (!tagl_args_end(c, false, nullptr)) return TAGL_NOT_RECOGNISED;
    if (c->s->kind == TAGL_MODE_LINE) c->s->r.join = 0;
    return TAGL_DONE;
}

int tagl_dir_bind(TaglCursor *c)
{
    const char *tok;
    int len;
    if (tagl_arg_next(c, &tok, &len) != TAGL_TOK_COLON) return TAGL_NOT_RECOGNISED;
    OutputStream *s = c->s;
    int n = static_cast<int>(c->end - c->pos);
    if (s->kind != TAGL_MODE_PARA || std::memchr(c->pos, 0x13, n)) {
        tagl_render_rest(c);
        return TAGL_DONE;
    }
    std::string bound(c->pos, n);
    for (char &ch : bound)
        if (ch == ' ') ch = 0x13;
    tagl_render(s, bound.data(), n);
    return TAGL_DONE;
}
