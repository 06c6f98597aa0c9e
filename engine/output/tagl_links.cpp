#include "engine/output/tagl_links.h"

#include <cstring>

#include "engine/output/ostream.h"
#include "engine/output/tagl_directives.h"
#include "engine/output/tagl_layout.h"

namespace {

enum TargetRule : uint8_t { kNone, kRequired, kOptional };

struct LinkKind {
    const char *name;
    int kind;  // 0: the stream's command-link code, -1: its Tolva one
    TargetRule target;
};

constexpr LinkKind kLinks[] = {
    {"ado_d", 1, kNone},        {"asdialog", 1, kNone},    {"help_d", 2, kNone},
    {"cdialog", 2, kNone},      {"net_d", 3, kNone},       {"nsdialog", 3, kNone},
    {"netfrom_d", 4, kNone},    {"nfdialog", 4, kNone},    {"search_d", 5, kNone},
    {"sdialog", 5, kNone},      {"update_d", 6, kNone},    {"ufdialog", 6, kNone},
    {"view_d", 7, kNone},       {"vdialog", 7, kNone},     {"clearmore", 8, kNone},
    {"browse", 9, kRequired},   {"adorm", 10, kRequired},  {"back", 11, kNone},
    {"help", 12, kRequired},    {"helpb", 12, kRequired},  {"search", 14, kRequired},
    {"net", 15, kRequired},     {"ado", 16, kRequired},    {"update", 17, kOptional},
    {"rnethelp", 18, kRequired}, {"view", 19, kRequired},  {"news", 20, kNone},
    {"kelvo", 0, kRequired},    {"tolvacmd", -1, kRequired}, {"dialog", 25, kRequired},
    {"manpage", 28, kRequired}, {"mansection", 29, kRequired},
};

bool only_blanks(const char *p, const char *end)
{
    for (; p < end; p++)
        if (*p != ' ') return false;
    return true;
}

}  // namespace

int tagl_dir_link(TaglCursor *c)
{
    OutputStream *s = c->s;
    const LinkKind *lk = nullptr;
    for (const LinkKind &k : kLinks)
        if (std::strcmp(k.name, c->name) == 0) lk = &k;
    if (!lk || s->r.link_state != TAGL_LINK_NONE) return TAGL_NOT_RECOGNISED;

    // The target: quoted, or everything up to the first colon.
    const char *p = c->pos, *end = c->end;
    while (p < end && *p == ' ') p++;
    const char *target, *target_end;
    if (p < end && *p == '"') {
        target = p + 1;
        target_end = static_cast<const char *>(std::memchr(target, '"', end - target));
        if (!target_end) return TAGL_NOT_RECOGNISED;
        p = target_end + 1;
        while (p < end && *p == ' ') p++;
        if (p < end && *p != ':') return TAGL_NOT_RECOGNISED;
    } else {
        target = p;
        const char *colon = static_cast<const char *>(std::memchr(p, ':', end - p));
        target_end = colon ? colon : end;
        p = target_end;
    }
    int tlen = static_cast<int>(target_end - target);
    if (tlen > TAGL_LINK_TARGET_MAX) return TAGL_NOT_RECOGNISED;
    if (lk->target == kNone && tlen > 0) return TAGL_NOT_RECOGNISED;
    if (lk->target == kRequired && tlen == 0) return TAGL_NOT_RECOGNISED;

    bool has_colon = p < end && *p == ':';
    const char *text = has_colon ? p + 1 : target;
    const char *text_end = has_colon ? end : target_end;
    if (text == text_end || only_blanks(text, text_end)) return TAGL_NOT_RECOGNISED;

    char tbuf[TAGL_LINK_TARGET_MAX + 1];
    std::memcpy(tbuf, target, tlen);
    tbuf[tlen] = '\0';
    int kind = lk->kind == 0 ? s->link_cmd_code : lk->kind == -1 ? s->link_tolva_code : lk->kind;

    if (s->kind == TAGL_MODE_PARA)
        tagl_reserve(s, has_colon ? tagl_first_word_width(text, text_end, s->graph_mode) : 0);
    if (ostream_link_begin(s, kind, tbuf)) return TAGL_NOT_RECOGNISED;

    uint16_t saved = s->style;
    uint16_t style = static_cast<uint16_t>((s->style & ~TAGL_CLASS_MASK) | TAGL_CLASS_LINK);
    if (std::strcmp(lk->name, "helpb") == 0) style = static_cast<uint16_t>((style & ~TAGL_FONT_MASK) | TAGL_BOLD);
    if (s->ul_links) style |= TAGL_UNDERLINE;
    s->style = style;
    if (has_colon)
        tagl_render(s, text, static_cast<int>(text_end - text));
    else
        tagl_put_text(s, tbuf, tbuf + tlen);
    uint16_t keep = TAGL_FACE_TOGGLE | TAGL_LINEDRAW | (s->ul_links ? 0 : TAGL_UNDERLINE);
    s->style = static_cast<uint16_t>((s->style & keep) | (saved & ~keep & ~(TAGL_SUPER | TAGL_SUB)));

    if (s->kind == TAGL_MODE_PARA && s->r.word_len > 0)
        s->r.link_close_pending = 1;
    else
        ostream_link_end(s);
    return TAGL_DONE;
}

int tagl_dir_marker(TaglCursor *c)
{
    const char *tok;
    int len;
    int kind = tagl_arg_next(c, &tok, &len);
    if ((kind != TAGL_TOK_WORD && kind != TAGL_TOK_QUOTED) || len == 0) return TAGL_NOT_RECOGNISED;
    char name[TAGL_MARKER_NAME_MAX + 1];
    int n = len < TAGL_MARKER_NAME_MAX ? len : TAGL_MARKER_NAME_MAX;
    std::memcpy(name, tok, n);
    if (!tagl_args_end(c, false, nullptr)) return TAGL_NOT_RECOGNISED;
    return tagl_marker_add(c->s, name, n) ? TAGL_NOT_RECOGNISED : TAGL_DONE;
}

int tagl_dir_newpage(TaglCursor *c)
{
    if (!tagl_args_end(c, false, nullptr)) return TAGL_NOT_RECOGNISED;
    return tagl_marker_add(c->s, "\f", 1) ? TAGL_NOT_RECOGNISED : TAGL_DONE;
}

int tagl_dir_viewer(TaglCursor *c)
{
    int code = std::strcmp(c->name, "viewerdialog") == 0   ? OSTREAM_VIEWER_DIALOG
               : std::strcmp(c->name, "viewerjumpto") == 0 ? OSTREAM_VIEWER_JUMPTO
                                                           : OSTREAM_VIEWER_ALSOSEE;
    char buf[2 * (TAGL_ARG_MAX + 1)];
    int at = 0;
    for (int i = 0; i < 2; i++) {
        const char *tok;
        int len;
        int kind = tagl_arg_next(c, &tok, &len);
        if ((kind != TAGL_TOK_WORD && kind != TAGL_TOK_QUOTED) || len == 0) return TAGL_NOT_RECOGNISED;
        std::memcpy(buf + at, tok, len);
        at += len;
        buf[at++] = '\0';
    }
    if (!tagl_args_end(c, false, nullptr)) return TAGL_NOT_RECOGNISED;
    OutputStream *s = c->s;
    // The event callback takes its two texts in place of a line.
    if (s->event_sink) s->event_sink(s->user, reinterpret_cast<RenderedLine *>(buf), code);
    return TAGL_DONE;
}
