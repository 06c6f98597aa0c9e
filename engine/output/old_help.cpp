#include "engine/output/old_help.h"

#include <cstring>
#include <string>

#include "engine/output/ostream.h"
#include "engine/output/tagl_layout.h"
#include "engine/output/tagl_position.h"

namespace {

constexpr int kKeywordMax = 14;
constexpr int kTabStop = 8;

enum TargetRule { kNone, kRequired };

struct LinkForm {
    const char *keyword;
    int kind;
    TargetRule target;
};

constexpr LinkForm kForms[] = {
    {"http", 9, kRequired},     {"browser", 9, kRequired}, {"web", 9, kRequired},
    {"search", 14, kRequired},  {"net", 15, kRequired},    {"ado", 16, kRequired},
    {"update", 17, kRequired},  {"adorm", 10, kRequired},  {"rnethelp", 18, kRequired},
    {"back", 11, kNone},        {"netfrom", 4, kNone},     {"nsdialog", 3, kNone},
    {"sdialog", 5, kNone},      {"adosearch", 1, kNone},   {"cdialog", 2, kNone},
    {"vdialog", 7, kNone},      {"updatebox", 6, kNone},
};

void plain(OutputStream *s, const char *p, const char *end)
{
    const char *run = p;
    for (; p < end; p++) {
        if (*p != '\t') continue;
        tagl_put_text(s, run, p);
        if (s->kind == TAGL_MODE_PARA) {
            tagl_put_text(s, " ", " " + 1);
        } else {
            static const char blanks[] = "        ";
            tagl_put_text(s, blanks, blanks + (kTabStop - s->r.cols % kTabStop));
        }
        run = p + 1;
    }
    tagl_put_text(s, run, end);
}

void plain(OutputStream *s, const std::string &t) { plain(s, t.data(), t.data() + t.size()); }

// The next segment from p: *open at the opening mark, *after past the
// closing one, text the segment with doubled marks made single. false: none.
bool next_mark(const char *p, const char *end, const char **open, const char **after,
               std::string &text)
{
    const char *m = p;
    while (m < end - 1 && *m != '@' && *m != '^') m++;
    if (m >= end - 1) return false;
    const char mark = *m;
    text.clear();
    for (const char *q = m + 1; q < end; q++) {
        if (*q != mark) {
            text += *q;
            continue;
        }
        if (q != m + 1 && q + 1 < end && q[1] == mark) {
            text += mark;
            q++;
            continue;
        }
        *open = m;
        *after = q + 1;
        return true;
    }
    return false;
}

std::string skip_blanks(const std::string &t)
{
    size_t i = t.find_first_not_of(' ');
    return i == std::string::npos ? std::string() : t.substr(i);
}

void with_class(OutputStream *s, uint16_t cls, const std::string &text)
{
    uint16_t saved = s->style;
    s->style = static_cast<uint16_t>((s->style & ~TAGL_CLASS_MASK) | cls);
    old_help_render_line(s, text.data(), text.data() + text.size());
    s->style = static_cast<uint16_t>((s->style & ~TAGL_CLASS_MASK) | (saved & TAGL_CLASS_MASK));
}

int link_with(OutputStream *s, int kind, const std::string &target, const std::string &text)
{
    if (text.empty() || target.size() > TAGL_LINK_TARGET_MAX) return 1;
    if (ostream_link_begin(s, kind, target.c_str())) return 1;
    with_class(s, TAGL_CLASS_LINK, text);
    ostream_link_end(s);
    return 0;
}

int link(OutputStream *s, const std::string &segment)
{
    if (segment.empty()) {
        plain(s, "@");
        return 0;
    }
    std::string t = skip_blanks(segment);
    if (t.empty()) return 1;
    size_t bang = t.find('!');
    if (bang == std::string::npos)
        return link_with(s, t.compare(0, 5, "http:") == 0 ? 9 : 12, t, t);
    std::string head = t.substr(0, bang);
    std::string text = skip_blanks(t.substr(bang + 1));
    size_t colon = head.find(':');
    if (colon == std::string::npos) {
        std::string target = skip_blanks(head);
        return target.empty() ? 1 : link_with(s, 12, target, text);
    }
    std::string keyword = head.substr(0, colon);
    std::string target = skip_blanks(head.substr(colon + 1));
    if (keyword.empty() || keyword.size() > kKeywordMax) return 1;
    for (const LinkForm &f : kForms) {
        if (keyword != f.keyword) continue;
        if ((f.target == kNone) != target.empty()) return 1;
        if (keyword == "http") target = "http:" + target;
        return link_with(s, f.kind, target, text);
    }
    return 1;
}

int highlight(OutputStream *s, const std::string &segment)
{
    if (segment.empty()) {
        plain(s, "^");
        return 0;
    }
    with_class(s, TAGL_CLASS_HILITE, segment);
    return 0;
}

bool only_blanks(const char *p, const char *end)
{
    for (; p < end; p++)
        if (*p != ' ' && *p != '\t') return false;
    return true;
}

}  // namespace

void old_help_render_line(OutputStream *s, const char *start, const char *end)
{
    if (start < end && *start == '.') {
        const char *p = start + 1;
        while (p < end && (*p == ' ' || *p == '\t')) p++;
        if (p == end) return;
        if (*p == '-' && only_blanks(p + 1, end)) {
            tagl_put_rule(s, s->width);
            return;
        }
    }
    const char *p = start;
    const char *open, *after;
    std::string text;
    while (next_mark(p, end, &open, &after, text)) {
        plain(s, p, open);
        int rc = *open == '^' ? highlight(s, text) : link(s, text);
        if (rc) plain(s, open, after);
        p = after;
    }
    plain(s, p, end);
}
