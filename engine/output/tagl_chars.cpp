#include "engine/output/tagl_chars.h"

#include <cstring>

#include "engine/output/char_names.h"
#include "engine/output/ostream.h"
#include "engine/output/tagl_directives.h"
#include "engine/output/tagl_layout.h"
#include "engine/system/encoding.h"

namespace {

// Line-drawing names: glyph codes 1-8 and the pieces that are characters of
// their own.
struct GlyphName {
    const char *name;
    int code;
};
constexpr GlyphName kGlyphs[] = {
    {"TT", 1}, {"BT", 2}, {"LT", 3}, {"RT", 4}, {"BRC", 5}, {"BLC", 6}, {"TRC", 7}, {"TLC", 8},
    {"-", '-'}, {"|", '|'}, {"+", '+'},
};

int hex_digit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The code a {c} argument names (-1 when none); linedraw tells a glyph.
int char_code(const char *name, int len, bool *linedraw)
{
    *linedraw = false;
    if (len == 4 && name[0] == '0' && name[1] == 'x') {
        int hi = hex_digit(name[2]), lo = hex_digit(name[3]);
        if (hi >= 0 && lo >= 0) return hi * 16 + lo;
    }
    for (const GlyphName &g : kGlyphs) {
        if (std::strcmp(g.name, name) == 0) {
            *linedraw = true;
            return g.code;
        }
    }
    if (std::strcmp(name, "-(") == 0) return '{';
    if (std::strcmp(name, ")-") == 0) return '}';
    if (int code = c_name_code(name)) return code;
    int v = 0;
    if (tagl_number(name, len, 255, &v) == 0) return v;
    return -1;
}

void put_bytes_styled(OutputStream *s, const char *p, int n, uint16_t style)
{
    uint16_t saved = s->style;
    s->style = style;
    if (s->kind == TAGL_MODE_PARA)
        tagl_para_text(s, p, p + n);
    else
        tagl_append(s, p, p + n);
    s->style = saved;
}

}  // namespace

void tagl_put_code(OutputStream *s, int code, bool linedraw)
{
    if (code <= 0 || code > 255) return;  // a NUL byte would cut the line's text
    if (linedraw || code <= 8) {
        char b = static_cast<char>(code);
        put_bytes_styled(s, &b, 1, static_cast<uint16_t>(s->style | TAGL_LINEDRAW));
        return;
    }
    if (code == '\n') {
        if (s->kind == TAGL_MODE_PARA)
            tagl_para_text(s, " ", " " + 1);
        else
            tagl_line_end(s);
        return;
    }
    char buf[8];
    int n = 1;
    buf[0] = static_cast<char>(code);
    if (code >= 128) {
        char in = static_cast<char>(code);
        n = windows1252_to_utf8(&in, 1, buf, sizeof buf);
        if (n <= 0) {
            buf[0] = in;
            n = 1;
        }
    }
    put_bytes_styled(s, buf, n, s->style);
}

int tagl_dir_char(TaglCursor *c)
{
    const char *p = c->pos, *end = c->end;
    while (p < end && *p == ' ') p++;
    const char *arg = p;
    while (p < end && *p != ' ') p++;
    int len = static_cast<int>(p - arg);
    while (p < end && *p == ' ') p++;
    if (len == 0 || p != end || len > TAGL_ARG_MAX) return TAGL_NOT_RECOGNISED;
    char name[TAGL_ARG_MAX + 1];
    std::memcpy(name, arg, len);
    name[len] = '\0';
    bool linedraw = false;
    int code = char_code(name, len, &linedraw);
    if (code < 0) return TAGL_NOT_RECOGNISED;
    tagl_put_code(c->s, code, linedraw);
    return TAGL_DONE;
}
