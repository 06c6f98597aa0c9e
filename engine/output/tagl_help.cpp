#include "engine/output/tagl_help.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/output/ostream.h"
#include "engine/output/tagl_chars.h"
#include "engine/output/tagl_directives.h"
#include "engine/output/tagl_layout.h"
#include "engine/output/tagl_position.h"
#include "engine/syntax/help_lookup.h"
#include "engine/system/cvalues.h"

namespace {

// Indices into the stream's two-column settings.
enum { kCol1 = 0, kCol2 = 1, kCol3 = 2, kMargin = 3, kDent = 4 };
constexpr int kP2colDefaults[5] = {1, 31, 35, 0, 2};

constexpr int kColumnMax = 255;
constexpr int kNumberMax = 1 << 30;   // bound of an unsigned argument read
constexpr int kOptTextMax = 255;      // text after the colon of {opt}
constexpr int kCclNameMax = 128;
constexpr int kAliasTextMax = 1024;
constexpr int kSynoptDefault = 20;
constexpr int kDlgtabIndent = 4;
constexpr int kDlgtabMargin = 2;
// Line-drawing glyph codes of the box corners.
constexpr int kGlyphBRC = 5, kGlyphBLC = 6, kGlyphTRC = 7, kGlyphTLC = 8;

void render(OutputStream *s, const std::string &t)
{
    tagl_render(s, t.data(), static_cast<int>(t.size()));
}

std::string rest_text(const TaglCursor *c) { return std::string(c->pos, c->end); }

// A number with an optional "+" or "-".
int signed_number(const char *tok, int len, int *v)
{
    bool neg = len > 0 && tok[0] == '-';
    int skip = (len > 0 && (tok[0] == '-' || tok[0] == '+')) ? 1 : 0;
    if (tagl_number(tok + skip, len - skip, kNumberMax, v)) return 1;
    if (neg) *v = -*v;
    return 0;
}

// First column, then the move to the second: on the same line when the
// first column left room, else on the next line at the continuation indent.
int two_column(TaglCursor *c, int first, int next, int margin, int col2)
{
    OutputStream *s = c->s;
    if (tagl_para_start(s, first, next, margin, 0)) return TAGL_NOT_RECOGNISED;
    tagl_render_rest(c);
    tagl_reserve(s, 0);
    if (s->r.cols >= col2 - 1) {
        render(s, "{break}");
    } else {
        char buf[32];
        std::snprintf(buf, sizeof buf, "{space %d}", col2 - 1 - s->r.cols);
        render(s, buf);
    }
    return TAGL_DONE;
}

void put_glyph(OutputStream *s, int code) { tagl_put_code(s, code, true); }

void put_blanks(OutputStream *s, int n)
{
    static const char blanks[] = "                                ";
    const int chunk = static_cast<int>(sizeof blanks - 1);
    while (n > 0) {
        int k = std::min(n, chunk);
        tagl_put_text(s, blanks, blanks + k);
        n -= k;
    }
}

// A table rule from left to margin_right columns before the width.
int table_line(OutputStream *s, int left, int right)
{
    if (left >= 256 || right >= 256) return TAGL_NOT_RECOGNISED;
    left = std::max(left, 0);
    char buf[32];
    if (left > 0) {
        std::snprintf(buf, sizeof buf, "{space %d}", left);
        render(s, buf);
    }
    int n = s->width - std::max(right, 0) - s->r.cols;
    if (n > 0) {
        std::snprintf(buf, sizeof buf, "{hline %d}", n);
        render(s, buf);
    }
    return TAGL_DONE;
}

// The argument of {opt} as markup: names in italics, the syntax
// characters in the command class.
std::string opt_list(const std::string &list)
{
    std::string out, word;
    auto flush = [&] {
        if (!word.empty()) out += "{it:" + word + "}";
        word.clear();
    };
    for (char ch : list) {
        if (std::strchr("%()*,:=", ch)) {
            flush();
            out += "{cmd:";
            out += ch;
            out += "}";
        } else if (std::strchr(".[]{|}", ch)) {
            flush();
            out += ch;
        } else {
            word += ch;
        }
    }
    flush();
    return out;
}

}  // namespace

int tagl_dir_p2col(TaglCursor *c)
{
    OutputStream *s = c->s;
    const int *st = s->r.p2col;
    int v[4] = {st[kCol1], st[kCol2], st[kCol3], st[kMargin]};
    const char *tok;
    int len;
    int kind = tagl_arg_next(c, &tok, &len);
    if (kind != TAGL_TOK_COLON) {
        for (int i = 0; i < 4; i++) {
            if (i > 0) kind = tagl_arg_next(c, &tok, &len);
            if (kind != TAGL_TOK_WORD || tagl_number(tok, len, kNumberMax, &v[i]))
                return TAGL_NOT_RECOGNISED;
        }
        if (tagl_arg_next(c, &tok, &len) != TAGL_TOK_COLON) return TAGL_NOT_RECOGNISED;
        for (int i = 0; i < 3; i++) {
            if (v[i] == 0) v[i] = 1;
            if (v[i] > kColumnMax) return TAGL_NOT_RECOGNISED;
        }
        if (v[0] >= v[1]) return TAGL_NOT_RECOGNISED;
    }
    return two_column(c, v[0] - 1, v[2] - 1, v[3], v[1]);
}

int tagl_dir_p2coldent(TaglCursor *c)
{
    const char *tok;
    int len;
    if (tagl_arg_next(c, &tok, &len) != TAGL_TOK_COLON) return TAGL_NOT_RECOGNISED;
    const int *st = c->s->r.p2col;
    return two_column(c, st[kCol1] + st[kDent] - 1, st[kCol3] - 1, st[kMargin], st[kCol2]);
}

int tagl_dir_p2colset(TaglCursor *c)
{
    int v[5];
    int n = 0;
    for (;;) {
        const char *tok;
        int len;
        int kind = tagl_arg_next(c, &tok, &len);
        if (kind == TAGL_TOK_NONE) break;
        if (kind != TAGL_TOK_WORD || n == 5) return TAGL_NOT_RECOGNISED;
        int bad = n < 4 ? tagl_number(tok, len, kNumberMax, &v[n]) : signed_number(tok, len, &v[n]);
        if (bad) return TAGL_NOT_RECOGNISED;
        n++;
    }
    if (n < 4) return TAGL_NOT_RECOGNISED;
    for (int i = 0; i < 3; i++) {
        if (v[i] == 0) v[i] = 1;
        if (v[i] > kColumnMax) return TAGL_NOT_RECOGNISED;
    }
    if (v[0] >= v[1]) return TAGL_NOT_RECOGNISED;
    if (n == 5 && v[4] < 0 && -v[4] >= v[0]) return TAGL_NOT_RECOGNISED;
    int *st = c->s->r.p2col;
    for (int i = 0; i < n; i++) st[i] = v[i];
    return TAGL_DONE;
}

int tagl_dir_p2colreset(TaglCursor *c)
{
    if (!tagl_args_end(c, false, nullptr)) return TAGL_NOT_RECOGNISED;
    std::memcpy(c->s->r.p2col, kP2colDefaults, sizeof kP2colDefaults);
    return TAGL_DONE;
}

int tagl_dir_synoptset(TaglCursor *c)
{
    int width = kSynoptDefault;
    char style = ' ';
    for (int i = 0;; i++) {
        const char *tok;
        int len;
        int kind = tagl_arg_next(c, &tok, &len);
        if (kind == TAGL_TOK_NONE) break;
        if (kind != TAGL_TOK_WORD || i == 2 || style != ' ') return TAGL_NOT_RECOGNISED;
        if (std::strcmp(tok, "tabbed") == 0 || std::strcmp(tok, "notes") == 0)
            style = tok[0];
        else if (i > 0 || signed_number(tok, len, &width))
            return TAGL_NOT_RECOGNISED;
    }
    int v[5];
    switch (style) {
    case 't': v[0] = 7, v[1] = width + 7, v[2] = width + 9, v[4] = -2; break;
    case 'n': v[0] = 9, v[1] = width + 9, v[2] = width + 11, v[4] = -4; break;
    default: v[0] = 5, v[1] = width + 7, v[2] = width + 9, v[4] = 0; break;
    }
    v[3] = 2;
    if (v[1] < 0 || v[1] > kColumnMax || v[2] < 0 || v[2] > kColumnMax) return TAGL_NOT_RECOGNISED;
    std::memcpy(c->s->r.p2col, v, sizeof v);
    return TAGL_DONE;
}

int tagl_dir_p2line(TaglCursor *c)
{
    int v[2] = {0, 0};
    int n = 0;
    for (;;) {
        const char *tok;
        int len;
        int kind = tagl_arg_next(c, &tok, &len);
        if (kind == TAGL_TOK_NONE) break;
        if (kind != TAGL_TOK_WORD || n == 2 || signed_number(tok, len, &v[n]))
            return TAGL_NOT_RECOGNISED;
        n++;
    }
    if (n == 1) return TAGL_NOT_RECOGNISED;
    OutputStream *s = c->s;
    if (s->kind != TAGL_MODE_LINE) return TAGL_DONE;
    const int *st = s->r.p2col;
    return table_line(s, st[kCol1] - 1 + v[0], st[kMargin] + v[1]);
}

int tagl_dir_p2linedent(TaglCursor *c)
{
    if (!tagl_args_end(c, false, nullptr)) return TAGL_NOT_RECOGNISED;
    OutputStream *s = c->s;
    if (s->kind != TAGL_MODE_LINE) return TAGL_DONE;
    const int *st = s->r.p2col;
    return table_line(s, st[kCol1] + st[kDent] - 1, st[kMargin]);
}

int tagl_dir_synopthdr(TaglCursor *c)
{
    bool has_text = false;
    if (!tagl_args_end(c, true, &has_text)) return TAGL_NOT_RECOGNISED;
    std::string text = has_text ? rest_text(c) : std::string("options");
    const int *st = c->s->r.p2col;
    int gap = st[kCol2] - st[kCol1] - st[kDent] - static_cast<int>(text.size());
    if (gap < 0) gap = 1;
    char lead[32], mid[32];
    std::snprintf(lead, sizeof lead, "{space %3d}", st[kCol1] + st[kDent] - 1);
    std::snprintf(mid, sizeof mid, "{space %3d}", gap);
    render(c->s, std::string(lead) + "{it}" + text + "{sf}" + mid + "Description");
    c->pos = c->end;
    return TAGL_DONE;
}

int tagl_dir_syntab(TaglCursor *c)
{
    const char *tok;
    int len;
    if (tagl_arg_next(c, &tok, &len) != TAGL_TOK_COLON) return TAGL_NOT_RECOGNISED;
    OutputStream *s = c->s;
    const int *st = s->r.p2col;
    int indent = std::min(st[kCol1] + st[kDent] - 1, s->width - 20);
    if (indent < 0 || indent >= 256 || st[kMargin] < 0) return TAGL_NOT_RECOGNISED;
    int margin = std::min(st[kMargin], s->width - 20 - indent);
    if (tagl_para_start(s, indent, indent, std::max(margin, 0), 0)) return TAGL_NOT_RECOGNISED;
    tagl_render_rest(c);
    s->r.empty_after = 0;
    tagl_mode_set(s, TAGL_MODE_LINE);
    render(s, "{...}");
    return TAGL_DONE;
}

int tagl_dir_dlgtab(TaglCursor *c)
{
    int v[2] = {kDlgtabIndent, kDlgtabMargin};
    for (int i = 0;; i++) {
        const char *tok;
        int len;
        int kind = tagl_arg_next(c, &tok, &len);
        if (kind == TAGL_TOK_COLON) break;
        if (kind != TAGL_TOK_WORD || i == 2 || tagl_number(tok, len, kColumnMax, &v[i]))
            return TAGL_NOT_RECOGNISED;
    }
    OutputStream *s = c->s;
    if (s->kind != TAGL_MODE_LINE) {
        tagl_render_rest(c);
        return TAGL_DONE;
    }
    int a = v[0], b = v[1];
    int w = tagl_text_width(c->pos, c->end, s->graph_mode);
    int room = s->width - s->r.cols;
    if (room < a + w + b + 8) b = 0;
    if (room < a + w + b + 8) a = std::max(0, room - b - w - 8);
    int n = std::max(0, room - b - w - a - 8);
    int held = s->r.len;

    put_blanks(s, a + 4);
    put_glyph(s, kGlyphTLC);
    tagl_put_rule(s, std::min(w + 2, kColumnMax));
    put_glyph(s, kGlyphTRC);
    tagl_line_emit(s);
    tagl_line_start(s, false);
    s->r.join = 1;

    put_blanks(s, held + a);
    tagl_put_rule(s, 4);
    put_glyph(s, kGlyphBRC);
    put_blanks(s, 1);
    tagl_render_rest(c);
    put_blanks(s, 1);
    put_glyph(s, kGlyphBLC);
    tagl_put_rule(s, n);
    return TAGL_DONE;
}

int tagl_dir_cmdab(TaglCursor *c)
{
    const char *tok;
    int len;
    if (tagl_arg_next(c, &tok, &len) != TAGL_TOK_COLON) return TAGL_NOT_RECOGNISED;
    OutputStream *s = c->s;
    std::string text = rest_text(c);
    c->pos = c->end;
    if (text.empty()) return TAGL_DONE;
    const uint16_t saved = s->style;
    auto part = [&](const std::string &t, bool cmd, bool ul) {
        if (t.empty()) return;
        uint16_t st = saved;
        if (cmd) st = static_cast<uint16_t>((st & ~TAGL_CLASS_MASK) | TAGL_CLASS_HILITE);
        if (ul) st |= TAGL_UNDERLINE;
        s->style = st;
        render(s, t);
        s->style = saved;
    };
    size_t c1 = text.find(':');
    if (c1 == std::string::npos) {
        part(text, true, false);
        return TAGL_DONE;
    }
    size_t c2 = text.find(':', c1 + 1);
    std::string abbrev = text.substr(0, c1);
    std::string rest = text.substr(c1 + 1, c2 == std::string::npos ? std::string::npos : c2 - c1 - 1);
    std::string tail = c2 == std::string::npos ? std::string() : text.substr(c2 + 1);
    part(abbrev, true, s->plain != 0);
    part(rest, s->plain != 0, false);
    part(tail, true, false);
    return TAGL_DONE;
}

int tagl_dir_opt(TaglCursor *c)
{
    const bool with_help = std::strcmp(c->name, "opth") == 0;
    const char *p = c->pos, *end = c->end;
    while (p < end && *p == ' ') p++;
    std::string arg;
    if (p < end && *p == '"') {
        const char *q = static_cast<const char *>(std::memchr(p + 1, '"', end - p - 1));
        if (!q) return TAGL_NOT_RECOGNISED;
        arg.assign(p + 1, q);
        p = q + 1;
        while (p < end && *p == ' ') p++;
        if (p < end && *p != ':') return TAGL_NOT_RECOGNISED;
    } else {
        const char *q = static_cast<const char *>(std::memchr(p, ':', end - p));
        arg.assign(p, q ? q : end);
        p = q ? q : end;
    }
    if (arg.empty()) return TAGL_NOT_RECOGNISED;
    const bool has_colon = p < end;
    std::string text = has_colon ? std::string(p + 1, end) : std::string();
    if (text.size() > kOptTextMax) return TAGL_NOT_RECOGNISED;

    std::string split = has_colon ? text : arg;
    std::string name = split, list;
    bool parens = false;
    size_t open = split.find('(');
    if (open != std::string::npos) {
        if (open + 1 >= split.size() || split.back() != ')') return TAGL_NOT_RECOGNISED;
        name = split.substr(0, open);
        list = split.substr(open + 1, split.size() - open - 2);
        parens = true;
    }
    if (with_help && list.empty()) return TAGL_NOT_RECOGNISED;

    std::string out = has_colon ? "{cmdab:" + arg + ":" + name : "{cmd:" + name;
    if (!list.empty()) {
        out += has_colon ? ":(}" : "(}";
        out += with_help ? "{it:{help " + list + "}}" : opt_list(list);
        out += "{cmd:)";
    } else if (parens) {
        out += has_colon ? ":()" : "()";
    }
    out += "}";
    render(c->s, out);
    c->pos = c->end;
    return TAGL_DONE;
}

int tagl_dir_manhelp(TaglCursor *c)
{
    const char *tok;
    int len;
    if (tagl_arg_next(c, &tok, &len) == TAGL_TOK_NONE || len == 0) return TAGL_NOT_RECOGNISED;
    std::string name(tok, len);
    if (tagl_arg_next(c, &tok, &len) == TAGL_TOK_NONE || len == 0) return TAGL_NOT_RECOGNISED;
    std::string code(tok, len);
    bool has_text = false;
    if (!tagl_args_end(c, true, &has_text)) return TAGL_NOT_RECOGNISED;
    std::string x = has_text ? rest_text(c) : name;
    c->pos = c->end;
    std::string out = "{help " + name + ":{bf:[" + code;
    out += std::strcmp(c->name, "manhelpi") == 0 ? "]} {it:" + x + "}}" : "] " + x + "}}";
    render(c->s, out);
    return TAGL_DONE;
}

int tagl_dir_manlink(TaglCursor *c)
{
    const char *p = c->pos, *end = c->end;
    while (p < end && *p == ' ') p++;
    std::string code;
    if (p < end && *p == '"') {
        const char *q = static_cast<const char *>(std::memchr(p + 1, '"', end - p - 1));
        if (!q) return TAGL_NOT_RECOGNISED;
        code.assign(p + 1, q);
        p = q + 1;
    } else {
        const char *q = p;
        while (q < end && *q != ' ') q++;
        code.assign(p, q);
        p = q;
    }
    while (p < end && *p == ' ') p++;
    std::string entry(p, end);
    if (code.empty() || entry.empty()) return TAGL_NOT_RECOGNISED;
    std::string key;
    for (char ch : entry)
        if (!std::strchr(" #$'[]{}~`", ch)) key += ch;
    std::string out = "{bf:{mansection \"" + code + " " + key + "\":[" + code;
    out += std::strcmp(c->name, "manlinki") == 0 ? "] {it:" + entry + "}}}" : "] " + entry + "}}";
    render(c->s, out);
    c->pos = c->end;
    return TAGL_DONE;
}

int tagl_dir_placeholder(TaglCursor *c)
{
    struct Placeholder {
        const char *name;
        const char *topic;  // nullptr: fixed markup, no text taken
        const char *fixed;
    };
    static constexpr Placeholder kTable[] = {
        {"depvar", "depvar", nullptr},        {"depvars", "depvarlist", nullptr},
        {"depvarlist", "depvarlist", nullptr}, {"indepvars", "indepvars", nullptr},
        {"newvar", "newvar", nullptr},         {"var", "varname", nullptr},
        {"varname", "varname", nullptr},       {"vars", "varlist", nullptr},
        {"varlist", "varlist", nullptr},
        {"dtype", nullptr, "[{it:{help datatypes:type}}]"},
        {"ifin", nullptr, "[{it:{help if}}] [{it:{help in}}]"},
        {"weight", nullptr, "[{it:{help weight}}]"},
    };
    for (const Placeholder &ph : kTable) {
        if (std::strcmp(ph.name, c->name) != 0) continue;
        bool has_text = false;
        if (!tagl_args_end(c, ph.topic != nullptr, &has_text)) return TAGL_NOT_RECOGNISED;
        if (!ph.topic) {
            render(c->s, ph.fixed);
            return TAGL_DONE;
        }
        std::string out = "{it:{help ";
        out += ph.topic;
        if (has_text) out += std::string(":") + ph.topic + rest_text(c);
        out += "}}";
        c->pos = c->end;
        render(c->s, out);
        return TAGL_DONE;
    }
    return TAGL_NOT_RECOGNISED;
}

int tagl_dir_findalias(TaglCursor *c)
{
    const char *tok;
    int len;
    if (tagl_arg_next(c, &tok, &len) == TAGL_TOK_NONE || len == 0) return TAGL_NOT_RECOGNISED;
    std::string name(tok, len);
    if (!tagl_args_end(c, false, nullptr)) return TAGL_NOT_RECOGNISED;
    char text[kAliasTextMax];
    if (tagl_alias(name.c_str(), text, sizeof text)) return TAGL_NOT_RECOGNISED;
    tagl_render(c->s, text, static_cast<int>(std::strlen(text)));
    return TAGL_DONE;
}

int tagl_dir_ccl(TaglCursor *c)
{
    const char *tok;
    int len;
    if (tagl_arg_next(c, &tok, &len) == TAGL_TOK_NONE || len == 0 || len > kCclNameMax)
        return TAGL_NOT_RECOGNISED;
    std::string name(tok, len);
    if (!tagl_args_end(c, false, nullptr)) return TAGL_NOT_RECOGNISED;
    // A value such as a file name or a directory comes from the user: it is
    // shown as it is, never read as markup.
    static char text[CVALUE_BUF_SIZE];
    cvalue_text(name.c_str(), text, sizeof text);
    size_t n = std::strlen(text);
    if (n > 0) tagl_put_text(c->s, text, text + n);
    return TAGL_DONE;
}
