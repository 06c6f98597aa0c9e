#include "engine/output/tagl_position.h"

#include <algorithm>
#include <cstring>

#include "engine/interp/output_prims.h"
#include "engine/output/ostream.h"
#include "engine/output/tagl_directives.h"
#include "engine/output/tagl_layout.h"

namespace {

constexpr int kMaxPieces = 255;

void put_blanks(OutputStream *s, int n)
{
    char buf[kMaxPieces];
    if (n <= 0) return;
    n = std::min(n, kMaxPieces);
    std::memset(buf, ' ', n);
    tagl_put_text(s, buf, buf + n);
}

int text_width(TaglCursor *c)
{
    return tagl_text_width(c->pos, c->end, c->s->graph_mode);
}

// "n:text" with n from 0 to max; the cursor then stands at the text.
int number_and_text(TaglCursor *c, int max, int *n)
{
    const char *tok;
    int len;
    if (tagl_arg_next(c, &tok, &len) != TAGL_TOK_WORD) return 1;
    if (tagl_number(tok, len, max, n)) return 1;
    return tagl_arg_next(c, &tok, &len) == TAGL_TOK_COLON ? 0 : 1;
}

// Pads a text in a field of n columns: before and after the text.
void render_padded(TaglCursor *c, int before, int after)
{
    put_blanks(c->s, before);
    tagl_render_rest(c);
    put_blanks(c->s, after);
}

int field_align(TaglCursor *c, int kind)
{
    int n = 0;
    if (number_and_text(c, 255, &n)) return TAGL_NOT_RECOGNISED;
    OutputStream *s = c->s;
    if (s->kind != TAGL_MODE_LINE) {
        tagl_render_rest(c);
        return TAGL_DONE;
    }
    int pad = n - text_width(c);
    if (pad <= 0) {
        tagl_render_rest(c);
        return TAGL_DONE;
    }
    switch (kind) {
    case 'r': render_padded(c, pad, 0); break;
    case 'l': render_padded(c, 0, pad); break;
    case 'c': render_padded(c, pad / 2, pad - pad / 2); break;
    default: render_padded(c, pad - pad / 2, pad / 2); break;
    }
    return TAGL_DONE;
}

// Centring on the line; round_up for rcenter.
int line_center(TaglCursor *c, bool round_up)
{
    OutputStream *s = c->s;
    if (s->kind != TAGL_MODE_LINE) {
        tagl_render_rest(c);
        return TAGL_DONE;
    }
    int w = text_width(c);
    int d = s->width - w - s->r.cols;
    if (d <= 0 && !s->r.line_empty) {
        tagl_render(s, "\n", 1);
        d = s->width - w - s->r.cols;
    }
    if (d < 0) {
        tagl_render_rest(c);
        return TAGL_DONE;
    }
    put_blanks(s, round_up ? d - d / 2 : d / 2);
    tagl_render_rest(c);
    return TAGL_DONE;
}

int center_common(TaglCursor *c, bool reverse)
{
    TaglCursor probe = *c;
    const char *tok;
    int len;
    if (tagl_arg_next(&probe, &tok, &len) == TAGL_TOK_COLON) {
        *c = probe;
        return line_center(c, reverse);
    }
    return field_align(c, reverse ? 'R' : 'c');
}

}  // namespace

void tagl_put_tab(OutputStream *s)
{
    if (s->kind != TAGL_MODE_LINE) return;
    put_blanks(s, 8 - s->r.cols % 8);
}

void tagl_put_rule(OutputStream *s, int n)
{
    if (n <= 0) return;
    char buf[kMaxPieces];
    n = std::min(n, kMaxPieces);
    std::memset(buf, '-', n);
    uint16_t saved = s->style;
    s->style = static_cast<uint16_t>(s->style | TAGL_LINEDRAW);
    tagl_put_text(s, buf, buf + n);
    s->style = saved;
}

int tagl_dir_col(TaglCursor *c)
{
    OutputStream *s = c->s;
    if (s->kind != TAGL_MODE_LINE) return TAGL_NOT_RECOGNISED;
    const char *tok;
    int len;
    if (tagl_arg_next(c, &tok, &len) != TAGL_TOK_WORD) return TAGL_NOT_RECOGNISED;
    int n = 0;
    bool negative = tok[0] == '-';
    if (negative ? tagl_number(tok + 1, len - 1, 1 << 30, &n) : tagl_number(tok, len, 255, &n))
        return TAGL_NOT_RECOGNISED;
    int kind = tagl_arg_next(c, &tok, &len);
    if (kind == TAGL_TOK_NONE) {
        if (!negative) put_blanks(s, std::max(n, 1) - 1 - s->r.cols);
        return TAGL_DONE;
    }
    if (kind != TAGL_TOK_COLON || c->pos >= c->end) return TAGL_NOT_RECOGNISED;
    if (negative) return TAGL_DONE;
    int target = std::max(n, 1) - 1;
    // Each copy adds at least one column, so the loop ends by itself; the
    // count bounds it should a copy end the line.
    for (int i = 0; i < TAGL_WIDTH_MAX && s->r.cols < target; i++) {
        int before = s->r.len;
        unsigned switches = s->r.switch_count;
        TaglCursor copy = *c;
        tagl_render_rest(&copy);
        if (s->r.len == before || s->r.switch_count != switches || s->kind != TAGL_MODE_LINE) break;
    }
    return TAGL_DONE;
}

int tagl_dir_space(TaglCursor *c)
{
    const char *tok;
    int len;
    int n = 0;
    if (tagl_arg_next(c, &tok, &len) != TAGL_TOK_WORD || tagl_number(tok, len, 255, &n) ||
        !tagl_args_end(c, false, nullptr))
        return TAGL_NOT_RECOGNISED;
    OutputStream *s = c->s;
    if (n == 0) return TAGL_DONE;
    if (s->kind == TAGL_MODE_PARA) {
        char buf[kMaxPieces];
        std::memset(buf, 0x13, n);
        tagl_para_text(s, buf, buf + n);
    } else {
        put_blanks(s, n);
    }
    return TAGL_DONE;
}

int tagl_dir_tab(TaglCursor *c)
{
    if (!tagl_args_end(c, false, nullptr)) return TAGL_NOT_RECOGNISED;
    tagl_put_tab(c->s);
    return TAGL_DONE;
}

int tagl_dir_dup(TaglCursor *c)
{
    int n = 0;
    if (number_and_text(c, 999, &n)) return TAGL_NOT_RECOGNISED;
    // Nested copies multiply; Break stops them.
    for (int i = 0; i < n && c->pos < c->end && !out_break; i++) {
        TaglCursor copy = *c;
        tagl_render_rest(&copy);
    }
    return TAGL_DONE;
}

int tagl_dir_ralign(TaglCursor *c) { return field_align(c, 'r'); }
int tagl_dir_lalign(TaglCursor *c) { return field_align(c, 'l'); }
int tagl_dir_center(TaglCursor *c) { return center_common(c, false); }
int tagl_dir_rcenter(TaglCursor *c) { return center_common(c, true); }

int tagl_dir_right(TaglCursor *c)
{
    const char *tok;
    int len;
    if (tagl_arg_next(c, &tok, &len) != TAGL_TOK_COLON) return TAGL_NOT_RECOGNISED;
    OutputStream *s = c->s;
    if (s->kind != TAGL_MODE_LINE) {
        tagl_render_rest(c);
        return TAGL_DONE;
    }
    int w = text_width(c);
    int d = s->width - w - s->r.cols;
    if (d > 0) {
        put_blanks(s, d);
        tagl_render_rest(c);
        return TAGL_DONE;
    }
    if (!s->r.line_empty) tagl_render(s, "\n", 1);
    d = s->width - w - s->r.cols;
    put_blanks(s, d);
    tagl_render_rest(c);
    return TAGL_DONE;
}

int tagl_dir_hline(TaglCursor *c)
{
    OutputStream *s = c->s;
    const char *tok;
    int len;
    int kind = tagl_arg_next(c, &tok, &len);
    int n = 0;
    if (kind == TAGL_TOK_NONE) {
        if (s->kind != TAGL_MODE_LINE) return TAGL_NOT_RECOGNISED;
        n = s->width - s->r.cols;
        if (n < 0) return TAGL_NOT_RECOGNISED;
        tagl_put_rule(s, n);
        return TAGL_DONE;
    }
    if (kind != TAGL_TOK_WORD) return TAGL_NOT_RECOGNISED;
    bool short_of = tok[0] == '-';
    int skip = (tok[0] == '-' || tok[0] == '+') ? 1 : 0;
    if (tagl_number(tok + skip, len - skip, kMaxPieces, &n) || !tagl_args_end(c, false, nullptr))
        return TAGL_NOT_RECOGNISED;
    if (short_of) {
        n = s->width - s->r.cols - n;
        if (n < 0) return TAGL_NOT_RECOGNISED;
    }
    tagl_put_rule(s, n);
    return TAGL_DONE;
}

int tagl_dir_rule_line(TaglCursor *c)
{
    if (!tagl_args_end(c, false, nullptr)) return TAGL_NOT_RECOGNISED;
    OutputStream *s = c->s;
    TaglState &r = s->r;
    if (s->kind == TAGL_MODE_PARA)
        tagl_para_finish(s);
    else if (!r.line_empty)
        tagl_line_emit(s);
    tagl_line_start(s, false);
    int n = s->width - r.cols;
    if (n <= 0) return TAGL_NOT_RECOGNISED;
    char buf[kMaxPieces];
    n = std::min(n, kMaxPieces);
    std::memset(buf, '-', n);
    uint16_t saved = s->style;
    s->style = static_cast<uint16_t>(s->style | TAGL_LINEDRAW);
    tagl_append(s, buf, buf + n);
    s->style = saved;
    tagl_line_emit(s);
    tagl_line_start(s, false);
    r.join = 0;
    return TAGL_DONE;
}

int tagl_dir_title(TaglCursor *c)
{
    const char *tok;
    int len;
    if (tagl_arg_next(c, &tok, &len) != TAGL_TOK_COLON) return TAGL_NOT_RECOGNISED;
    OutputStream *s = c->s;
    if (c->pos >= c->end) return TAGL_DONE;
    if (s->kind != TAGL_MODE_LINE) {
        tagl_render_rest(c);
        return TAGL_DONE;
    }
    uint16_t saved = s->style;
    s->style = static_cast<uint16_t>((s->style & ~TAGL_FONT_MASK) | TAGL_BOLD);
    if (s->plain) {
        s->style |= TAGL_UNDERLINE;
        tagl_render_rest(c);
        s->style = saved;
        return TAGL_DONE;
    }
    int indent = s->r.len;
    int w = std::min(text_width(c), s->width - s->r.cols);
    tagl_render_rest(c);
    tagl_render(s, "\n", 1);
    s->style = saved;
    put_blanks(s, indent);
    tagl_put_rule(s, w);
    return TAGL_DONE;
}
