#include "engine/syntax/help_lookup.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/data/file_services.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/str_copy.h"
#include "engine/interp/tokenizer.h"
#include "engine/matrix/stored_results.h"
#include "engine/output/ostream.h"
#include "engine/output/tagl_state.h"
#include "engine/syntax/text_spool.h"
#include "engine/system/settings.h"

namespace {

// Longest return-code topic r(n) read, in characters.
constexpr size_t HELP_RC_TOPIC_MAX = 11;
// The redirection marker is looked for within the first bytes of a file.
constexpr size_t HELP_REDIRECT_SCAN = 80;

// Reads one line ending at LF, CR, CR LF or LF CR; false at the end.
bool read_line(std::FILE *f, std::string *line)
{
    line->clear();
    int c = std::fgetc(f);
    if (c == EOF)
        return false;
    while (c != EOF && c != '\n' && c != '\r') {
        line->push_back(static_cast<char>(c));
        c = std::fgetc(f);
    }
    if (c != EOF) {
        const int other = c == '\n' ? '\r' : '\n';
        const int next = std::fgetc(f);
        if (next != other && next != EOF)
            std::ungetc(next, f);
    }
    return true;
}

std::string trim(const std::string &s)
{
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t'))
        ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t'))
        --e;
    return s.substr(b, e - b);
}

// The alias file of a name's first letter: <c><kind>.maint on the ado path.
bool alias_file_for(const char *name, const char *kind, char *path)
{
    if (name[0] == '\0')
        return false;
    const std::string stem = std::string(1, name[0]) + kind;
    return adopath_find_file(stem.c_str(), "maint", 1, path) != 0;
}

// The help file of a topic: topic.kvhlp, else topic.hlp.
bool find_topic_file(const std::string &topic, char *path)
{
    return adopath_find_file(topic.c_str(), "kvhlp", 1, path) ||
           adopath_find_file(topic.c_str(), "hlp", 1, path);
}

// The topic a redirection file names, or "" for an ordinary help file.
std::string redirect_target(const char *path)
{
    std::FILE *f = std::fopen(path, "rb");
    if (f == nullptr)
        return "";
    char head[HELP_REDIRECT_SCAN + 1] = {};
    const size_t n = std::fread(head, 1, HELP_REDIRECT_SCAN, f);
    std::fclose(f);
    head[n] = '\0';
    if (std::strncmp(head, ".h ", 3) != 0)
        return "";
    std::string topic = head + 3;
    const size_t end = topic.find_first_of("\r\n");
    if (end != std::string::npos)
        topic.resize(end);
    return trim(topic);
}

// Tabs to the next multiple of 8 columns; cut at the line width.
std::string expand_help_line(const std::string &line)
{
    std::string out;
    for (char c : line) {
        if (static_cast<int>(out.size()) >= HELP_LINE_COLS)
            break;
        if (c == '\t') {
            do
                out.push_back(' ');
            while (out.size() % 8 != 0 && static_cast<int>(out.size()) < HELP_LINE_COLS);
        } else {
            out.push_back(c);
        }
    }
    return out;
}

int type_file(const char *path, int depth)
{
    std::FILE *f = std::fopen(path, "rb");
    if (f == nullptr)
        return file_error_report(601, path);
    static const char include_marker[] = "INCLUDE help ";
    std::string line;
    int rc = 0;
    while (read_line(f, &line)) {
        if (out_break) {
            rc = out_break;
            break;
        }
        const std::string text = expand_help_line(line);
        if (text.compare(0, sizeof include_marker - 1, include_marker) == 0 &&
            depth < HELP_INCLUDE_DEPTH) {
            std::string name = trim(text.substr(sizeof include_marker - 1));
            if (name.size() >= 2 && name.front() == '"' && name.back() == '"')
                name = name.substr(1, name.size() - 2);
            const size_t dot = name.rfind('.');
            std::string stem = name, ext = "ihlp";
            if (dot != std::string::npos && name.find('/', dot) == std::string::npos) {
                stem = name.substr(0, dot);
                ext = name.substr(dot + 1);
            }
            char inc[PATH_SERVICE_BUF];
            if (!stem.empty() && adopath_find_file(stem.c_str(), ext.c_str(), 1, inc)) {
                if ((rc = type_file(inc, depth + 1)) != 0)
                    break;
                continue;
            }
        }
        out_class = OUT_RESULT;
        out_tagl((text + "\n").c_str());
    }
    std::fclose(f);
    return rc;
}

void not_found_message(const std::string &shown, const std::string &topic)
{
    out_class = OUT_TEXT;
    out_tagl(("help for {hilite:" + shown + "} not found\n").c_str());
    if (topic.empty())
        out_tagl("try {help contents:help contents}\n");
    else
        out_tagl(("try {help contents:help contents} or {search " + topic + ":search " + topic +
                  "}\n")
                     .c_str());
}

// The pager of help typed outside the log: every rendered line is kept in
// a line spool and passed on to the stream the help stream replaced; at a
// --more-- prompt q stops the help and b shows again from two pages back.
struct HelpPager {
    OutputStream *target = nullptr;
    TextSpool *store = nullptr;
    int stored = 0;
    bool stopped = false;
};

void show_again(HelpPager *p, int from_index);

// Acts on the key of a --more-- prompt after line `at` was shown.
void pager_key(HelpPager *p, int key, int at)
{
    if (key == 'q') {
        p->stopped = true;
    } else if (key == 'b') {
        const int page = p->target->page_len > 0 ? p->target->page_len : 1;
        show_again(p, at - 2 * page);
    }
}

void show_again(HelpPager *p, int from_index)
{
    int i = from_index < 1 ? 1 : from_index;
    ostream_write_text(p->target, "\n\n", 2);
    const int last = p->stored;
    while (i <= last && !p->stopped) {
        int len = 0;
        const char *rec = textspool_get(p->store, i, &len);
        if (rec == nullptr)
            break;
        RenderedLine line;
        std::memcpy(line.bytes, rec, static_cast<size_t>(len < RENDERED_LINE_MAX ? len : RENDERED_LINE_MAX));
        const int key = ostream_emit_stored_line(p->target, &line, false);
        if (key == 'q') {
            p->stopped = true;
        } else if (key == 'b') {
            const int page = p->target->page_len > 0 ? p->target->page_len : 1;
            i = i - 2 * page < 1 ? 1 : i - 2 * page;
            ostream_write_text(p->target, "\n\n", 2);
            continue;
        }
        ++i;
    }
}

int pager_line(void *user, RenderedLine *line, int code)
{
    auto *p = static_cast<HelpPager *>(user);
    if (line == nullptr || code != OSTREAM_LINE || p->stopped)
        return 0;
    if (textspool_put(p->store, reinterpret_cast<const char *>(line->bytes), rline_size(line)))
        p->stored += 1;
    pager_key(p, ostream_emit_stored_line(p->target, line, false), p->stored);
    return 0;
}

// Types the help for text through a stream of its own with the pager.
int show_paged(const char *text)
{
    HelpPager pager;
    pager.target = results_stream;
    OutputStream *help = ostream_new(0);
    pager.store = textspool_new(RENDERED_LINE_MAX);
    if (help == nullptr || pager.store == nullptr || pager.target == nullptr) {
        if (help != nullptr)
            ostream_close(help);
        textspool_free(pager.store);
        return help_show(text, false);
    }
    ostream_set_width(help, pager.target->width);
    ostream_set_line_callback(help, pager_line, &pager);
    results_stream = help;
    int rc = help_show(text, false);
    ostream_flush(help);
    if (!pager.stopped)
        pager_key(&pager, ostream_more_prompt(pager.target), pager.stored);
    results_stream = pager.target;
    ostream_close(help);
    textspool_free(pager.store);
    // q ends the help as asked, not as a failure.
    if (pager.stopped) {
        out_break = 0;
        rc = 0;
    }
    return rc;
}

}  // namespace

bool help_topic_normalize(const char *topic, char *out, int size)
{
    std::string t = topic;
    const bool function = t.size() >= 2 && t.compare(t.size() - 2, 2, "()") == 0;
    std::string n;
    for (size_t i = 0; i < t.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(t[i]);
        if (c == ':' || c == ' ') {
            while (i + 1 < t.size() && (t[i + 1] == ':' || t[i + 1] == ' '))
                ++i;
            n.push_back('_');
        } else if (c >= 'A' && c <= 'Z') {
            n.push_back(static_cast<char>(c - 'A' + 'a'));
        } else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_') {
            n.push_back(static_cast<char>(c));
        }
    }
    if (function) {
        static const char tolva_prefix[] = "tolva_";
        if (n.compare(0, sizeof tolva_prefix - 1, tolva_prefix) == 0)
            n = "tf_" + n.substr(sizeof tolva_prefix - 1);
        else
            n = "f_" + n;
    }
    if (static_cast<int>(n.size()) > HELP_TOPIC_MAX || static_cast<int>(n.size()) >= size)
        return false;
    std::memcpy(out, n.c_str(), n.size() + 1);
    return true;
}

bool help_alias_lookup(const char *path, const char *key, char *out, int size, bool normalize)
{
    std::FILE *f = std::fopen(path, "rb");
    if (f == nullptr)
        return false;
    const size_t klen = std::strlen(key);
    std::string line;
    bool found = false;
    while (!found && read_line(f, &line)) {
        if (line.size() > HELP_ALIAS_LINE_MAX)
            line.resize(HELP_ALIAS_LINE_MAX);
        if (line.size() <= klen || line.compare(0, klen, key) != 0 ||
            (line[klen] != ' ' && line[klen] != '\t'))
            continue;
        const std::string alias = trim(line.substr(klen + 1));
        if (normalize) {
            found = help_topic_normalize(alias.c_str(), out, size);
        } else {
            str_copy_bounded(out, alias.c_str(), size);
            found = true;
        }
    }
    std::fclose(f);
    return found;
}

int tagl_alias(const char *name, char *out, int size)
{
    char path[PATH_SERVICE_BUF];
    if (name == nullptr || name[0] == '\0' || !alias_file_for(name, "tagl_alias", path))
        return 1;
    return help_alias_lookup(path, name, out, size, false) ? 0 : 1;
}

int help_show(const char *text, bool check_only)
{
    while (*text == ' ')
        ++text;
    std::string topic = text;
    bool rc_topic = false;
    if (topic.compare(0, 2, "r(") == 0) {
        size_t p = 2;
        while (p < topic.size() && topic[p] == ' ')
            ++p;
        const size_t end = topic.find_first_of(") ", p);
        std::string n = topic.substr(p, end == std::string::npos ? std::string::npos : end - p);
        if (n.size() > HELP_RC_TOPIC_MAX)
            n.resize(HELP_RC_TOPIC_MAX);
        topic = n;
        rc_topic = true;
    }
    while (!topic.empty() && topic.back() == ' ')
        topic.pop_back();
    if (topic.empty())
        topic = "help";
    const std::string typed = topic;

    char path[PATH_SERVICE_BUF];
    bool found = false;
    // The first lookup and up to HELP_REDIRECT_MAX redirections.
    for (int round = 0; round <= HELP_REDIRECT_MAX && !found; ++round) {
        char norm[HELP_TOPIC_MAX + 1];
        if (!help_topic_normalize(topic.c_str(), norm, sizeof norm))
            break;
        char alias_path[PATH_SERVICE_BUF];
        char alias[HELP_TOPIC_MAX + 1];
        if (alias_file_for(norm, "help_alias", alias_path) &&
            help_alias_lookup(alias_path, norm, alias, sizeof alias, true))
            str_copy_bounded(norm, alias, sizeof norm);
        if (!find_topic_file(norm, path))
            break;
        const std::string next = redirect_target(path);
        if (next.empty())
            found = true;
        else
            topic = next;
    }
    if (!found) {
        if (check_only)
            return 198;
        not_found_message(rc_topic ? "r(" + typed + ")" : typed, typed);
        return 0;
    }
    if (check_only)
        return 0;
    out_class = OUT_RESULT;
    // Old-format files are announced to the renderer; a .kvhlp file is tagl
    // and is rendered as such.
    const size_t len = std::strlen(path);
    if (len >= 4 && (std::strcmp(path + len - 4, ".hlp") == 0 ||
                     std::strcmp(path + len - 4, ".HLP") == 0))
        out_tagl("{k6hlp}\n");
    return type_file(path, 0);
}

int chelp_cmd(int)
{
    if (loghelp)
        return help_show(tok_rest(&cmd_tok), false);
    // Without loghelp a batch job has no window to show help in.
    if (batch_mode != 0)
        return error(8002);
    return show_paged(tok_rest(&cmd_tok));
}

int findhlpalias_cmd(int)
{
    const std::string topic = tok_get(&cmd_tok, tok_delims);
    if (tok_get(&cmd_tok, tok_delims)[0] != '\0')
        return error(198);
    rresult_clear();
    char norm[HELP_TOPIC_MAX + 1];
    char path[PATH_SERVICE_BUF];
    char alias[HELP_TOPIC_MAX + 1];
    if (topic.empty() || !help_topic_normalize(topic.c_str(), norm, sizeof norm) ||
        !alias_file_for(norm, "help_alias", path) ||
        !help_alias_lookup(path, norm, alias, sizeof alias, true))
        return 111;
    rresult_set_macro("name", alias, static_cast<int>(std::strlen(alias)));
    return 0;
}

int haver_cmd(int)
{
    out_class = OUT_ERROR;
    out_text("haver");
    out_text(" is not supported on this platform.");
    out_newline();
    return 198;
}
