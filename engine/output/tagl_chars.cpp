#include "engine/output/tagl_chars.h"

#include <cstdio>
#include <cstring>

#include "engine/output/char_names.h"
#include "engine/output/ostream.h"
#include "engine/output/tagl_directives.h"
#include "engine/output/tagl_layout.h"
#include "engine/system/encoding.h"
#include "engine/system/settings.h"
#include "engine/system/utf8.h"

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

// Entities: the character and its position in the Adobe Symbol encoding,
// which graphics devices use when symbols are mapped to the Symbol font.
struct Entity {
    const char *name;
    int cp;
    int symbol;
};
constexpr Entity kEntities[] = {
    {"&alpha", 0x03B1, 97},
    {"&beta", 0x03B2, 98},
    {"&gamma", 0x03B3, 103},
    {"&delta", 0x03B4, 100},
    {"&epsilon", 0x03B5, 101},
    {"&zeta", 0x03B6, 122},
    {"&eta", 0x03B7, 104},
    {"&theta", 0x03B8, 113},
    {"&iota", 0x03B9, 105},
    {"&kappa", 0x03BA, 107},
    {"&lambda", 0x03BB, 108},
    {"&mu", 0x03BC, 109},
    {"&nu", 0x03BD, 110},
    {"&xi", 0x03BE, 120},
    {"&omicron", 0x03BF, 111},
    {"&pi", 0x03C0, 112},
    {"&rho", 0x03C1, 114},
    {"&sigma", 0x03C3, 115},
    {"&tau", 0x03C4, 116},
    {"&upsilon", 0x03C5, 117},
    {"&phi", 0x03C6, 102},
    {"&chi", 0x03C7, 99},
    {"&psi", 0x03C8, 121},
    {"&omega", 0x03C9, 119},
    {"&Alpha", 0x0391, 65},
    {"&Beta", 0x0392, 66},
    {"&Gamma", 0x0393, 71},
    {"&Delta", 0x0394, 68},
    {"&Epsilon", 0x0395, 69},
    {"&Zeta", 0x0396, 90},
    {"&Eta", 0x0397, 72},
    {"&Theta", 0x0398, 81},
    {"&Iota", 0x0399, 73},
    {"&Kappa", 0x039A, 75},
    {"&Lambda", 0x039B, 76},
    {"&Mu", 0x039C, 77},
    {"&Nu", 0x039D, 78},
    {"&Xi", 0x039E, 88},
    {"&Omicron", 0x039F, 79},
    {"&Pi", 0x03A0, 80},
    {"&Rho", 0x03A1, 82},
    {"&Sigma", 0x03A3, 83},
    {"&Tau", 0x03A4, 84},
    {"&Upsilon", 0x03A5, 85},
    {"&Phi", 0x03A6, 70},
    {"&Chi", 0x03A7, 67},
    {"&Psi", 0x03A8, 89},
    {"&Omega", 0x03A9, 87},
    {"&sigmaf", 0x03C2, 86},
    {"&thetasym", 0x03D1, 74},
    {"&upsih", 0x03D2, 161},
    {"&piv", 0x03D6, 118},
    {"&bull", 0x2022, 183},
    {"&bullet", 0x2022, 183},
    {"&hellip", 0x2026, 188},
    {"&ellipsis", 0x2026, 188},
    {"&prime", 0x2032, 162},
    {"&Prime", 0x2033, 178},
    {"&frasl", 0x2044, 164},
    {"&weierp", 0x2118, 195},
    {"&image", 0x2111, 193},
    {"&imaginary", 0x2111, 193},
    {"&real", 0x211C, 194},
    {"&reg", 0x00AE, 210},
    {"&copy", 0x00A9, 211},
    {"&copyright", 0x00A9, 211},
    {"&trade", 0x2122, 212},
    {"&trademark", 0x2122, 212},
    {"&alefsym", 0x2135, 192},
    {"&larr", 0x2190, 172},
    {"&uarr", 0x2191, 173},
    {"&rarr", 0x2192, 174},
    {"&darr", 0x2193, 175},
    {"&harr", 0x2194, 171},
    {"&crarr", 0x21B5, 191},
    {"&lArr", 0x21D0, 220},
    {"&uArr", 0x21D1, 221},
    {"&rArr", 0x21D2, 222},
    {"&dArr", 0x21D3, 223},
    {"&hArr", 0x21D4, 219},
    {"&fnof", 0x0192, 166},
    {"&function", 0x0192, 166},
    {"&forall", 0x2200, 34},
    {"&part", 0x2202, 182},
    {"&exist", 0x2203, 36},
    {"&empty", 0x2205, 198},
    {"&nabla", 0x2207, 209},
    {"&isin", 0x2208, 206},
    {"&element", 0x2208, 206},
    {"&notin", 0x2209, 207},
    {"&prod", 0x220F, 213},
    {"&sum", 0x2211, 229},
    {"&minus", 0x2212, 45},
    {"&plusmn", 0x00B1, 177},
    {"&plusminus", 0x00B1, 177},
    {"&lowast", 0x2217, 42},
    {"&radic", 0x221A, 214},
    {"&sqrt", 0x221A, 214},
    {"&prop", 0x221D, 181},
    {"&infin", 0x221E, 165},
    {"&infinity", 0x221E, 165},
    {"&ang", 0x2220, 208},
    {"&angle", 0x2220, 208},
    {"&and", 0x2227, 217},
    {"&or", 0x2228, 218},
    {"&cap", 0x2229, 199},
    {"&intersect", 0x2229, 199},
    {"&cup", 0x222A, 200},
    {"&union", 0x222A, 200},
    {"&int", 0x222B, 242},
    {"&integral", 0x222B, 242},
    {"&there4", 0x2234, 92},
    {"&therefore", 0x2234, 92},
    {"&sim", 0x223C, 126},
    {"&cong", 0x2245, 64},
    {"&asymp", 0x2248, 187},
    {"&equiv", 0x2261, 186},
    {"&sub", 0x2282, 204},
    {"&subset", 0x2282, 204},
    {"&sup", 0x2283, 201},
    {"&superset", 0x2283, 201},
    {"&nsub", 0x2284, 203},
    {"&nsubset", 0x2284, 203},
    {"&sube", 0x2286, 205},
    {"&subsete", 0x2286, 205},
    {"&supe", 0x2287, 202},
    {"&supersete", 0x2287, 202},
    {"&oplus", 0x2295, 197},
    {"&otimes", 0x2297, 196},
    {"&perp", 0x22A5, 94},
    {"&orthog", 0x22A5, 94},
    {"&sdot", 0x22C5, 215},
    {"&dot", 0x22C5, 215},
    {"&loz", 0x25CA, 224},
    {"&lozenge", 0x25CA, 224},
    {"&diamond", 0x25CA, 224},
    {"&spades", 0x2660, 170},
    {"&clubs", 0x2663, 167},
    {"&hearts", 0x2665, 169},
    {"&diams", 0x2666, 168},
    {"&diamonds", 0x2666, 168},
    {"&degree", 0x00B0, 176},
    {"&Euro", 0x20AC, 160},
    {"&euro", 0x20AC, 160},
    {"&amp", 0x0026, 38},
    {"&lt", 0x003C, 60},
    {"&gt", 0x003E, 62},
    {"&le", 0x2264, 163},
    {"&ge", 0x2265, 179},
    {"&ne", 0x2260, 185},
};

constexpr const char *kFaceSymbol = "kvSymbol";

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

int tagl_dir_entity(TaglCursor *c)
{
    OutputStream *s = c->s;
    if (!s->graph_mode || c->pos != c->end) return TAGL_NOT_RECOGNISED;
    for (const Entity &e : kEntities) {
        if (std::strcmp(e.name, c->name) != 0) continue;
        if (s->r.symbol_flag || mapsymbols) {
            char markup[48];
            int n = std::snprintf(markup, sizeof markup, "{fontface \"%s\":%c}", kFaceSymbol,
                                  static_cast<char>(e.symbol));
            tagl_render(s, markup, n);
        } else {
            char buf[8];
            int n = e.cp < 0x80 ? 1 : e.cp < 0x800 ? 2 : 3;
            if (utf8_encode_cp(e.cp, buf, sizeof buf) == 0) put_bytes_styled(s, buf, n, s->style);
        }
        return TAGL_DONE;
    }
    return TAGL_NOT_RECOGNISED;
}

int tagl_dir_face(TaglCursor *c)
{
    OutputStream *s = c->s;
    TaglState &r = s->r;
    if (!s->graph_mode || r.in_face) return TAGL_NOT_RECOGNISED;
    char face[TAGL_FACE_NAME_MAX + 1];
    bool has_text = false;
    if (std::strcmp(c->name, "fontface") == 0) {
        const char *p = c->pos, *end = c->end;
        while (p < end && *p == ' ') p++;
        const char *name, *name_end;
        if (p < end && *p == '"') {
            name = p + 1;
            name_end = static_cast<const char *>(std::memchr(name, '"', end - name));
            if (!name_end) return TAGL_NOT_RECOGNISED;
            p = name_end + 1;
            while (p < end && *p == ' ') p++;
            if (p < end && *p != ':') return TAGL_NOT_RECOGNISED;
        } else {
            name = p;
            name_end = static_cast<const char *>(std::memchr(p, ':', end - p));
            if (!name_end) name_end = end;
            p = name_end;
        }
        int n = static_cast<int>(name_end - name);
        if (n == 0 || n > TAGL_FACE_NAME_MAX) return TAGL_NOT_RECOGNISED;
        std::memcpy(face, name, n);
        face[n] = '\0';
        has_text = p < end;
        c->pos = has_text ? p + 1 : end;
    } else {
        if (!tagl_args_end(c, true, &has_text)) return TAGL_NOT_RECOGNISED;
        std::snprintf(face, sizeof face, "%s", c->name);
    }
    if (!has_text) {
        if (std::strcmp(face, r.face) != 0) {
            std::memcpy(r.face, face, sizeof face);
            r.face_changed = 1;
        }
        return TAGL_DONE;
    }
    char saved[TAGL_FACE_NAME_MAX + 1];
    std::memcpy(saved, r.face, sizeof saved);
    if (std::strcmp(face, r.face) != 0) {
        std::memcpy(r.face, face, sizeof face);
        r.face_changed = 1;
    }
    r.in_face = 1;
    tagl_render_rest(c);
    r.in_face = 0;
    std::memcpy(r.face, saved, sizeof saved);
    r.face_changed = 1;
    return TAGL_DONE;
}

int tagl_dir_script(TaglCursor *c)
{
    OutputStream *s = c->s;
    if (!s->graph_mode) return TAGL_NOT_RECOGNISED;
    const uint16_t bit = c->name[1] == 'u' && c->name[2] == 'b' ? TAGL_SUB : TAGL_SUPER;
    const uint16_t both = TAGL_SUPER | TAGL_SUB;
    const char *tok;
    int len;
    int kind = tagl_arg_next(c, &tok, &len);
    if (kind == TAGL_TOK_COLON) {
        uint16_t saved = s->style & both;
        s->style = static_cast<uint16_t>((s->style & ~both) | bit);
        tagl_render_rest(c);
        s->style = static_cast<uint16_t>((s->style & ~both) | saved);
        return TAGL_DONE;
    }
    bool on = true;
    if (kind == TAGL_TOK_WORD && std::strcmp(tok, "off") == 0)
        on = false;
    else if (kind != TAGL_TOK_NONE && !(kind == TAGL_TOK_WORD && std::strcmp(tok, "on") == 0))
        return TAGL_NOT_RECOGNISED;
    if (kind != TAGL_TOK_NONE && !tagl_args_end(c, false, nullptr)) return TAGL_NOT_RECOGNISED;
    s->style = static_cast<uint16_t>((s->style & ~both) | (on ? bit : 0));
    return TAGL_DONE;
}
