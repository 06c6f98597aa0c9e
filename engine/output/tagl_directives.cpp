#include "engine/output/tagl_directives.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

#include "engine/output/old_help.h"
#include "engine/output/ostream.h"
#include "engine/output/tagl_chars.h"
#include "engine/output/tagl_help.h"
#include "engine/output/tagl_layout.h"
#include "engine/output/tagl_links.h"
#include "engine/output/tagl_position.h"
#include "engine/interp/tokenizer.h"

namespace {

const char *find_char(const char *p, const char *end, char c)
{
    return static_cast<const char *>(std::memchr(p, c, end - p));
}

// The '}' that closes the '{' at p, or NULL.
const char *match_brace(const char *p, const char *end)
{
    int level = 0;
    for (; p < end; p++) {
        if (*p == '{') {
            level++;
        } else if (*p == '}') {
            if (--level == 0) return p;
        }
    }
    return nullptr;
}

// Matches braces for one input. Each brace is matched by a scan until the
// scans have cost a few times the input's length (many unmatched or distant
// braces); then a table of all pairs, made in one pass, answers the rest.
class BraceMatcher {
public:
    BraceMatcher(const char *text, const char *end)
        : text_(text), end_(end), budget_(4 * (end - text) + TAGL_SCAN_CHUNK) {}

    const char *match(const char *q)
    {
        if (!table_.empty()) {
            int m = table_[q - text_];
            return m < 0 ? nullptr : text_ + m;
        }
        const char *m = match_brace(q, end_);
        budget_ -= (m ? m : end_) - q;
        if (budget_ < 0) build();
        return m;
    }

private:
    void build()
    {
        int n = static_cast<int>(end_ - text_);
        table_.assign(n, -1);
        std::vector<int> open;
        for (int i = 0; i < n; i++) {
            if (text_[i] == '{') {
                open.push_back(i);
            } else if (text_[i] == '}' && !open.empty()) {
                table_[open.back()] = i;
                open.pop_back();
            }
        }
    }

    const char *text_;
    const char *end_;
    std::ptrdiff_t budget_;
    std::vector<int> table_;
};

// Text between directives. Line mode: a tab is the {tab} directive and the
// input's final line end ends the line; paragraph mode: a tab is two blanks.
void put_segment(OutputStream *s, const char *p, const char *q, bool final)
{
    if (p >= q) return;
    if (s->kind == TAGL_MODE_PARA) {
        while (p < q) {
            const char *t = p;
            while (t < q && *t != '\t' && *t != '\n') t++;
            if (t > p) tagl_para_text(s, p, t);
            if (t == q) break;
            if (*t == '\n' && final && t + 1 == q)
                tagl_para_text(s, t, q);
            else
                tagl_para_text(s, "  ", "  " + 2);
            p = t + 1;
        }
        return;
    }
    bool line_end = final && q[-1] == '\n';
    if (line_end) q--;
    while (p < q) {
        const char *t = find_char(p, q, '\t');
        if (!t) {
            tagl_append(s, p, q);
            break;
        }
        tagl_append(s, p, t);
        tagl_put_tab(s);
        p = t + 1;
    }
    if (line_end) tagl_line_end(s);
}

void put_brace(OutputStream *s)
{
    static const char brace[] = "{";
    tagl_put_text(s, brace, brace + 1);
}

void render_asis(OutputStream *s, const char *text, int len)
{
    TaglState &r = s->r;
    if (r.mode_switched) {
        r.mode_switched = 0;
        if (*text == '\n') {
            text++;
            len--;
        }
    }
    if (len <= 0) return;
    if (text[len - 1] == '\n') {
        tagl_append(s, text, text + len - 1);
        tagl_line_emit(s);
        tagl_line_start(s, false);
    } else {
        tagl_append(s, text, text + len);
    }
}

// Old-format help: whole lines only.
void oldhelp_line(OutputStream *s, const char *line, int n)
{
    if (n > 0 && line[n - 1] == '\n') n--;
    old_help_render_line(s, line, line + n);
    tagl_line_emit(s);
    tagl_line_start(s, false);
}

void render_oldhelp(OutputStream *s, const char *text, int len)
{
    TaglState &r = s->r;
    if (r.mode_switched) {
        r.mode_switched = 0;
        if (*text == '\n') {
            text++;
            len--;
        }
    }
    const char *p = text, *end = text + len;
    while (p < end) {
        const char *nl = find_char(p, end, '\n');
        const char *stop = nl ? nl : end;
        int room = TAGL_HOLD_MAX - r.oldhelp_len;
        int n = static_cast<int>(std::min<std::ptrdiff_t>(stop - p, room));
        std::memcpy(r.oldhelp + r.oldhelp_len, p, n);
        r.oldhelp_len += n;
        p += n;
        if (r.oldhelp_len == TAGL_HOLD_MAX || (nl && p == nl)) {
            oldhelp_line(s, r.oldhelp, r.oldhelp_len);
            r.oldhelp_len = 0;
            if (nl && p == nl) p++;
        }
    }
}

void render_core(OutputStream *s, const char *text, int len)
{
    TaglState &r = s->r;
    if (r.depth >= TAGL_NEST_MAX) {
        tagl_put_text(s, text, text + len);
        return;
    }
    r.depth++;
    unsigned switches = r.switch_count;
    // A mode switch resets the depth; only an unswitched call gives its
    // level back.
    auto leave = [&] {
        if (r.switch_count == switches) r.depth--;
    };
    const char *p = text, *end = text + len;

    if (s->kind == TAGL_MODE_PARA && r.depth == 1) {
        bool blank_line = end[-1] == '\n';
        for (const char *t = p; blank_line && t < end - 1; t++)
            if (*t != ' ' && *t != '\t') blank_line = false;
        if (blank_line && r.lineend_memory) {
            tagl_mode_set(s, TAGL_MODE_LINE);
            leave();
            return;
        }
        r.lineend_memory = end[-1] == '\n';
    }
    if (s->kind == TAGL_MODE_LINE && r.swallow_newline) {
        r.swallow_newline = 0;
        if (*p == '\n') {
            if (len == 1) {
                leave();
                return;
            }
            p++;
        }
    }
    BraceMatcher braces(p, end);
    for (;;) {
        const char *q = find_char(p, end, '{');
        if (!q) {
            put_segment(s, p, end, true);
            break;
        }
        put_segment(s, p, q, false);
        const char *m = braces.match(q);
        if (!m) {
            if (end[-1] != '\n' && end - q < TAGL_SCAN_CHUNK && r.depth == 1) {
                r.held_len = static_cast<int>(end - q);
                std::memcpy(r.held, q, r.held_len);
                break;
            }
            put_brace(s);
            p = q + 1;
            continue;
        }
        unsigned before = r.switch_count;
        if (tagl_render_directive(s, q + 1, m) == TAGL_DONE) {
            p = m + 1;
            if (r.switch_count != before) {
                // The rest is top-level text of the mode now in force.
                if (p < end) tagl_render(s, p, static_cast<int>(end - p));
                return;
            }
        } else {
            put_brace(s);
            p = q + 1;
        }
    }
    leave();
}

// ---- style and mode directives --------------------------------------------

constexpr uint16_t kClassBits = TAGL_CLASS_MASK | TAGL_SUPER | TAGL_SUB;

int set_class(TaglCursor *c, uint16_t cls)
{
    bool has_text = false;
    if (!tagl_args_end(c, true, &has_text)) return TAGL_NOT_RECOGNISED;
    OutputStream *s = c->s;
    uint16_t saved = s->style;
    s->style = static_cast<uint16_t>((s->style & ~kClassBits) | cls);
    if (has_text) {
        tagl_render_rest(c);
        s->style = static_cast<uint16_t>((s->style & ~kClassBits) | (saved & TAGL_CLASS_MASK));
    }
    return TAGL_DONE;
}

int set_font(TaglCursor *c, uint16_t font)
{
    bool has_text = false;
    if (!tagl_args_end(c, true, &has_text)) return TAGL_NOT_RECOGNISED;
    OutputStream *s = c->s;
    uint16_t saved = s->style;
    s->style = static_cast<uint16_t>((s->style & ~TAGL_FONT_MASK) | font);
    if (has_text) {
        tagl_render_rest(c);
        s->style = static_cast<uint16_t>((s->style & ~TAGL_FONT_MASK) | (saved & TAGL_FONT_MASK));
    }
    return TAGL_DONE;
}

int dir_result(TaglCursor *c) { return set_class(c, TAGL_CLASS_RESULT); }
int dir_text(TaglCursor *c) { return set_class(c, TAGL_CLASS_TEXT); }
int dir_error(TaglCursor *c) { return set_class(c, TAGL_CLASS_ERROR); }
int dir_input(TaglCursor *c) { return set_class(c, TAGL_CLASS_INPUT); }
int dir_hilite(TaglCursor *c) { return set_class(c, TAGL_CLASS_HILITE); }
int dir_bold(TaglCursor *c) { return set_font(c, TAGL_BOLD); }
int dir_italic(TaglCursor *c) { return set_font(c, TAGL_ITALIC); }
int dir_upright(TaglCursor *c) { return set_font(c, 0); }

int dir_ul(TaglCursor *c)
{
    const char *tok;
    int len;
    OutputStream *s = c->s;
    int kind = tagl_arg_next(c, &tok, &len);
    if (kind == TAGL_TOK_COLON) {
        uint16_t saved = s->style;
        s->style |= TAGL_UNDERLINE;
        tagl_render_rest(c);
        s->style = static_cast<uint16_t>((s->style & ~TAGL_UNDERLINE) | (saved & TAGL_UNDERLINE));
        return TAGL_DONE;
    }
    if (kind != TAGL_TOK_WORD) return TAGL_NOT_RECOGNISED;
    bool on = len == 2 && std::memcmp(tok, "on", 2) == 0;
    bool off = len == 3 && std::memcmp(tok, "off", 3) == 0;
    if ((!on && !off) || !tagl_args_end(c, false, nullptr)) return TAGL_NOT_RECOGNISED;
    if (on)
        s->style |= TAGL_UNDERLINE;
    else
        s->style &= static_cast<uint16_t>(~TAGL_UNDERLINE);
    return TAGL_DONE;
}

int dir_reset(TaglCursor *c)
{
    if (!tagl_args_end(c, false, nullptr)) return TAGL_NOT_RECOGNISED;
    c->s->style = TAGL_STYLE_DEFAULT;
    return TAGL_DONE;
}

int dir_asis(TaglCursor *c)
{
    tagl_mode_set(c->s, TAGL_MODE_ASIS);
    return TAGL_DONE;
}

int dir_oldhelp(TaglCursor *c)
{
    if (!tagl_args_end(c, false, nullptr)) return TAGL_NOT_RECOGNISED;
    tagl_mode_set(c->s, TAGL_MODE_OLDHELP);
    return TAGL_DONE;
}

int dir_comment(TaglCursor *) { return TAGL_DONE; }

// ---- the directive table --------------------------------------------------

using Handler = int (*)(TaglCursor *);

// Directives that act only when written directly at the top level.
constexpr uint8_t kTopOnly = 1;

struct Directive {
    const char *name;
    Handler handler;
    uint8_t flags;
};

// Compared in this order; the first exact match runs.
constexpr Directive kDirectives[] = {
    {"*", dir_comment, 0},
    {".-", tagl_dir_rule_line, 0},
    {"...", tagl_dir_join, 0},
    {"ado", tagl_dir_link, 0},
    {"ado_d", tagl_dir_link, 0},
    {"adorm", tagl_dir_link, 0},
    {"asdialog", tagl_dir_link, 0},
    {"asis", dir_asis, kTopOnly},
    {"back", tagl_dir_link, 0},
    {"bf", dir_bold, 0},
    {"bind", tagl_dir_bind, 0},
    {"break", tagl_dir_break, kTopOnly},
    {"browse", tagl_dir_link, 0},
    {"c", tagl_dir_char, 0},
    {"ccl", tagl_dir_ccl, 0},
    {"cdialog", tagl_dir_link, 0},
    {"center", tagl_dir_center, 0},
    {"centre", tagl_dir_center, 0},
    {"char", tagl_dir_char, 0},
    {"clearmore", tagl_dir_link, 0},
    {"cmd", dir_hilite, 0},
    {"cmdab", tagl_dir_cmdab, 0},
    {"col", tagl_dir_col, 0},
    {"com", dir_input, 0},
    {"command", dir_input, 0},
    {"depvar", tagl_dir_placeholder, 0},
    {"depvarlist", tagl_dir_placeholder, 0},
    {"depvars", tagl_dir_placeholder, 0},
    {"dialog", tagl_dir_link, 0},
    {"dlgtab", tagl_dir_dlgtab, 0},
    {"dtype", tagl_dir_placeholder, 0},
    {"dup", tagl_dir_dup, 0},
    {"err", dir_error, 0},
    {"error", dir_error, 0},
    {"findalias", tagl_dir_findalias, 0},
    {"fontface", tagl_dir_face, 0},
    {"gr", dir_text, 0},
    {"green", dir_text, 0},
    {"help", tagl_dir_link, 0},
    {"help_d", tagl_dir_link, 0},
    {"helpb", tagl_dir_link, 0},
    {"hi", dir_hilite, 0},
    {"hilite", dir_hilite, 0},
    {"hline", tagl_dir_hline, 0},
    {"ifin", tagl_dir_placeholder, 0},
    {"indepvars", tagl_dir_placeholder, 0},
    {"inp", dir_input, 0},
    {"input", dir_input, 0},
    {"it", dir_italic, 0},
    {"k6hlp", dir_oldhelp, kTopOnly},
    {"kelvo", tagl_dir_link, 0},
    {"kvMono", tagl_dir_face, 0},
    {"kvSans", tagl_dir_face, 0},
    {"kvSerif", tagl_dir_face, 0},
    {"kvSymbol", tagl_dir_face, 0},
    {"lalign", tagl_dir_lalign, 0},
    {"manhelp", tagl_dir_manhelp, 0},
    {"manhelpi", tagl_dir_manhelp, 0},
    {"manlink", tagl_dir_manlink, 0},
    {"manlinki", tagl_dir_manlink, 0},
    {"manpage", tagl_dir_link, 0},
    {"mansection", tagl_dir_link, 0},
    {"marker", tagl_dir_marker, 0},
    {"net", tagl_dir_link, 0},
    {"net_d", tagl_dir_link, 0},
    {"netfrom_d", tagl_dir_link, 0},
    {"newpage", tagl_dir_newpage, 0},
    {"news", tagl_dir_link, 0},
    {"newvar", tagl_dir_placeholder, 0},
    {"nfdialog", tagl_dir_link, 0},
    {"nsdialog", tagl_dir_link, 0},
    {"opt", tagl_dir_opt, 0},
    {"opth", tagl_dir_opt, 0},
    {"p", tagl_dir_p, kTopOnly},
    {"p2col", tagl_dir_p2col, kTopOnly},
    {"p2coldent", tagl_dir_p2coldent, kTopOnly},
    {"p2colreset", tagl_dir_p2colreset, 0},
    {"p2colset", tagl_dir_p2colset, 0},
    {"p2line", tagl_dir_p2line, 0},
    {"p2linedent", tagl_dir_p2linedent, 0},
    {"p_end", tagl_dir_p_end, kTopOnly},
    {"phang", tagl_dir_preset, kTopOnly},
    {"phang2", tagl_dir_preset, kTopOnly},
    {"phang3", tagl_dir_preset, kTopOnly},
    {"pin", tagl_dir_preset, kTopOnly},
    {"pin2", tagl_dir_preset, kTopOnly},
    {"pin3", tagl_dir_preset, kTopOnly},
    {"pmore", tagl_dir_preset, kTopOnly},
    {"pmore2", tagl_dir_preset, kTopOnly},
    {"pmore3", tagl_dir_preset, kTopOnly},
    {"psee", tagl_dir_preset, kTopOnly},
    {"pstd", tagl_dir_preset, kTopOnly},
    {"ralign", tagl_dir_ralign, 0},
    {"rcenter", tagl_dir_rcenter, 0},
    {"rcentre", tagl_dir_rcenter, 0},
    {"re", dir_error, 0},
    {"red", dir_error, 0},
    {"res", dir_result, 0},
    {"reset", dir_reset, 0},
    {"result", dir_result, 0},
    {"right", tagl_dir_right, 0},
    {"rm", dir_upright, 0},
    {"rnethelp", tagl_dir_link, 0},
    {"sdialog", tagl_dir_link, 0},
    {"search", tagl_dir_link, 0},
    {"search_d", tagl_dir_link, 0},
    {"sf", dir_upright, 0},
    {"space", tagl_dir_space, 0},
    {"sub", tagl_dir_script, 0},
    {"subscript", tagl_dir_script, 0},
    {"sup", tagl_dir_script, 0},
    {"super", tagl_dir_script, 0},
    {"superscript", tagl_dir_script, 0},
    {"synopt", tagl_dir_p2col, kTopOnly},
    {"synopthdr", tagl_dir_synopthdr, kTopOnly},
    {"synoptline", tagl_dir_p2linedent, 0},
    {"synoptset", tagl_dir_synoptset, 0},
    {"syntab", tagl_dir_syntab, kTopOnly},
    {"tab", tagl_dir_tab, 0},
    {"text", dir_text, 0},
    {"title", tagl_dir_title, 0},
    {"tolvacmd", tagl_dir_link, 0},
    {"txt", dir_text, 0},
    {"ufdialog", tagl_dir_link, 0},
    {"ul", dir_ul, 0},
    {"update", tagl_dir_link, 0},
    {"update_d", tagl_dir_link, 0},
    {"var", tagl_dir_placeholder, 0},
    {"varlist", tagl_dir_placeholder, 0},
    {"varname", tagl_dir_placeholder, 0},
    {"vars", tagl_dir_placeholder, 0},
    {"vdialog", tagl_dir_link, 0},
    {"view", tagl_dir_link, 0},
    {"view_d", tagl_dir_link, 0},
    {"vieweralsosee", tagl_dir_viewer, 0},
    {"viewerdialog", tagl_dir_viewer, 0},
    {"viewerjumpto", tagl_dir_viewer, 0},
    {"weight", tagl_dir_placeholder, 0},
    {"wh", dir_input, 0},
    {"white", dir_input, 0},
    {"ye", dir_result, 0},
    {"yellow", dir_result, 0},
};

}  // namespace

void tagl_render(OutputStream *s, const char *text, int len)
{
    if (len <= 0 || !text) return;
    TaglState &r = s->r;
    if (s->kind == TAGL_MODE_ASIS) {
        render_asis(s, text, len);
        return;
    }
    if (s->kind == TAGL_MODE_OLDHELP) {
        render_oldhelp(s, text, len);
        return;
    }
    if (r.held_len > 0) {
        // Held bytes go in front of as much new input as fills a chunk.
        while (len > 0 && r.held_len > 0) {
            char buf[TAGL_SCAN_CHUNK];
            int n = r.held_len;
            std::memcpy(buf, r.held, n);
            int k = std::min(len, TAGL_SCAN_CHUNK - n);
            std::memcpy(buf + n, text, k);
            r.held_len = 0;
            text += k;
            len -= k;
            render_core(s, buf, n + k);
        }
        if (len > 0) tagl_render(s, text, len);
        return;
    }
    render_core(s, text, len);
}

int tagl_render_directive(OutputStream *s, const char *start, const char *end)
{
    const char *p = start;
    while (p < end && *p == ' ') p++;
    const char *name = p;
    while (p < end && *p != ' ' && *p != ':') p++;
    int nlen = static_cast<int>(p - name);
    if (nlen == 0 || nlen > TAGL_NAME_MAX) return TAGL_NOT_RECOGNISED;
    bool optional = *name == '?';
    if (optional) {
        name++;
        nlen--;
        if (nlen == 0) return TAGL_NOT_RECOGNISED;
    }
    char key[TAGL_NAME_MAX + 1];
    std::memcpy(key, name, nlen);
    key[nlen] = '\0';
    TaglCursor c{s, p, end, key};
    for (const Directive &d : kDirectives) {
        if (std::strcmp(d.name, key) != 0) continue;
        if ((d.flags & kTopOnly) && s->r.depth != 1) return TAGL_NOT_RECOGNISED;
        return d.handler(&c);
    }
    if (key[0] == '&' && tagl_dir_entity(&c) == TAGL_DONE) return TAGL_DONE;
    if (!optional) return TAGL_NOT_RECOGNISED;
    // An unknown optional directive leaves only its text.
    for (;;) {
        const char *tok;
        int len;
        int kind = tagl_arg_next(&c, &tok, &len);
        if (kind == TAGL_TOK_NONE) return TAGL_DONE;
        if (kind == TAGL_TOK_COLON) {
            tagl_render_rest(&c);
            return TAGL_DONE;
        }
    }
}

int tagl_arg_next(TaglCursor *c, const char **out, int *len)
{
    const char *p = c->pos, *end = c->end;
    *out = "";
    *len = 0;
    while (p < end && *p == ' ') p++;
    if (p >= end) {
        c->pos = end;
        return TAGL_TOK_NONE;
    }
    if (*p == ':') {
        c->pos = p + 1;
        return TAGL_TOK_COLON;
    }
    const char *tok, *tok_end, *next;
    int kind = TAGL_TOK_WORD;
    if (*p == '"') {
        tok = p + 1;
        tok_end = find_char(tok, end, '"');
        if (!tok_end) {
            c->pos = end;
            return TAGL_TOK_NONE;
        }
        next = tok_end + 1;
        kind = TAGL_TOK_QUOTED;
    } else if (*p == '`' && p + 1 < end && p[1] == '"') {
        tok = p + 2;
        int left = 0;
        next = skip_compound_quoted(p, end, &left);
        if (left > 0) {
            c->pos = end;
            return TAGL_TOK_NONE;
        }
        tok_end = next - 2;
        kind = TAGL_TOK_QUOTED;
    } else {
        tok = p;
        tok_end = p;
        while (tok_end < end && *tok_end != ' ' && *tok_end != ':') tok_end++;
        next = tok_end;
    }
    int n = static_cast<int>(tok_end - tok);
    if (n > TAGL_ARG_MAX) {
        c->pos = end;
        return TAGL_TOK_NONE;
    }
    char *buf = c->s->r.argbuf;
    std::memcpy(buf, tok, n);
    buf[n] = '\0';
    *out = buf;
    *len = n;
    c->pos = next;
    return kind;
}

int tagl_args_end(TaglCursor *c, bool text_ok, bool *has_text)
{
    if (has_text) *has_text = false;
    const char *tok;
    int len;
    switch (tagl_arg_next(c, &tok, &len)) {
    case TAGL_TOK_NONE:
        return 1;
    case TAGL_TOK_COLON:
        if (!text_ok) return 0;
        if (has_text) *has_text = true;
        return 1;
    default:
        return 0;
    }
}

int tagl_number(const char *tok, int len, int max, int *value)
{
    if (len <= 0) return 1;
    long v = 0;
    for (int i = 0; i < len; i++) {
        if (tok[i] < '0' || tok[i] > '9') return 1;
        v = v * 10 + (tok[i] - '0');
        if (v > max) return 1;
    }
    *value = static_cast<int>(v);
    return 0;
}

void tagl_render_rest(TaglCursor *c)
{
    tagl_render(c->s, c->pos, static_cast<int>(c->end - c->pos));
    c->pos = c->end;
}
