#include "engine/syntax/command_names.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "console/frontend.h"
#include "engine/data/file_services.h"
#include "engine/interp/break_poll.h"
#include "engine/interp/by_prefix.h"
#include "engine/interp/command_table.h"
#include "engine/interp/dispatch.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/names.h"
#include "engine/interp/options.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/str_copy.h"
#include "engine/interp/tokenizer.h"
#include "engine/matrix/stored_results.h"
#include "engine/output/ostream.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/paths.h"
#include "engine/system/settings.h"

namespace {

// Estimation commands whose built-in part is internal: unabcmd maps their
// abbreviations to the command users know.
struct EstAbbrev {
    const char *name;
    int min;
};
constexpr EstAbbrev est_abbrevs[] = {
    {"cnreg", 3}, {"logit", 4},   {"mlogit", 4}, {"ologit", 4},
    {"oprobit", 5}, {"probit", 4}, {"regress", 3}, {"tobit", 3},
};

// File kinds that may live on the ado path, and which of them are text.
struct FileKind {
    const char *suffix;
    bool text;
};
constexpr FileKind ado_kinds[] = {
    {".ado", true},    {".class", true}, {".dlg", true},   {".idlg", true},
    {".hlp", true},    {".ihlp", true},  {".kvhlp", true}, {".mnu", true},
    {".tagl", true},   {".maint", true}, {".style", true}, {".scheme", true},
    {".key", true},    {".dct", true},   {".do", true},    {".png", false},
    {".plugin", false}, {".jar", false}, {".tlib", false}, {".tvo", false},
};

const FileKind *ado_kind_of(const char *suffix)
{
    for (const FileKind &k : ado_kinds)
        if (std::strcmp(k.suffix, suffix) == 0)
            return &k;
    return nullptr;
}

bool is_help_suffix(const char *s)
{
    static const char *const help[] = {".kvhlp", ".KVHLP", ".hlp", ".HLP", ".ihlp", ".IHLP"};
    for (const char *h : help)
        if (std::strcmp(s, h) == 0)
            return true;
    return false;
}

int poll_count = 0;

// Counts one unit on the poll counter; the pending Break code.
int poll_step()
{
    break_poll(&poll_count);
    return out_break;
}

int open_or_report(const char *path)
{
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        file_error_report(601, path);
    return fd;
}

// Makes r(cmd) and returns 0.
int post_cmd(const char *name)
{
    rresult_set_macro("cmd", name, static_cast<int>(std::strlen(name)));
    return 0;
}

int invalid_command_name(const char *text)
{
    out_class = OUT_ERROR;
    out_text(text);
    out_text(" is an invalid command name\n");
    return 198;
}

int not_found_anywhere(const char *word)
{
    out_class = OUT_ERROR;
    out_text("command ");
    out_text(word);
    out_text(" not found as either built-in or ado-file\n");
    return 111;
}

// The using-file form shared by which and type: the name arrives as the
// using clause so that quoted and path-like names parse as file names.
int parse_name_as_using()
{
    tok_push_back(&cmd_tok, "using");
    ParseRecord *rec = &cmd_parse;
    parse_record_reset_specs(rec);
    rec->varlist_spec = CLAUSE_NOT_ALLOWED;
    rec->if_spec = CLAUSE_NOT_ALLOWED;
    rec->in_spec = CLAUSE_NOT_ALLOWED;
    rec->using_spec = CLAUSE_REQUIRED;
    rec->options_spec = CLAUSE_OPTIONAL;
    return parse_std_syntax(&cmd_tok, rec);
}

// Lists every match of stem+ext along the ado path (the first only without
// all); with_lines: each file's version lines too.
int which_files(const char *stem, const char *ext, bool all, bool help_kind,
                bool plugin, bool text_kind, bool *found)
{
    char path[PATH_SERVICE_BUF];
    for (int nth = 1; adopath_find_file(stem, ext, nth, path); ++nth) {
        *found = true;
        if (all) {
            out_class = OUT_TEXT;
            out_newline();
        }
        out_class = OUT_TEXT;
        out_text(path);
        out_newline();
        int rc = 0;
        if (plugin)
            rc = show_plugin_version(path);
        else if (text_kind)
            rc = list_file_lines(path, false, false, help_kind, -1);
        if (rc != 0)
            return rc;
        if (!all || out_break)
            break;
    }
    return out_break;
}

// Streams a file through the results stream as tagl.
int stream_tagl_file(const char *path)
{
    int fd = open_or_report(path);
    if (fd < 0)
        return 601;
    if (out_quiet_level < QUIET_QUIETLY && results_stream != nullptr) {
        char buf[FILE_LIST_PIECE];
        char pending = 0;
        ostream_lines_begin(&pending, results_stream);
        for (;;) {
            ssize_t n = read(fd, buf, sizeof buf);
            if (n <= 0)
                break;
            ostream_write_lines(results_stream, buf, static_cast<int>(n), &pending);
            if (poll_step())
                break;
        }
    }
    close(fd);
    return out_break;
}

// The body of type once its options are read.
int type_file(const char *path, bool asis, bool tagl, bool starbang, bool showtabs, int lines)
{
    if (asis)
        return list_file_lines(path, !starbang, showtabs, false, lines);
    char suffix[TYPE_SUFFIX_MAX + 1];
    path_get_suffix(suffix, path, sizeof suffix);
    // Old-format help is announced to the renderer; .kvhlp files are tagl.
    const bool help = std::strcmp(suffix, ".hlp") == 0 || std::strcmp(suffix, ".HLP") == 0;
    const bool tagl_help = std::strcmp(suffix, ".kvhlp") == 0 || std::strcmp(suffix, ".KVHLP") == 0;
    if (tagl || help || tagl_help || std::strcmp(suffix, ".tagl") == 0 ||
        std::strcmp(suffix, ".TAGL") == 0) {
        if (help) {
            // Existence first, so a missing file adds no marker line.
            if (!file_exists(path))
                return file_error_report(601, path);
            out_class = OUT_RESULT;
            out_tagl("{k6hlp}\n");
        }
        return stream_tagl_file(path);
    }
    return list_file_lines(path, !starbang, showtabs, false, lines);
}

}  // namespace

int unabcmd_cmd(int)
{
    std::string word = tok_get(&cmd_tok, tok_delims);
    rresult_clear();
    if (word.empty())
        return error(198);
    const bool period = word == ".";
    if (!period && name_check(word.c_str(), false) != 0)
        return invalid_command_name(word.c_str());
    const char *second = tok_get(&cmd_tok, tok_delims);
    if (second[0] != '\0')
        return invalid_command_name(("\"" + word + " " + second + "\"").c_str());
    if (period)
        return post_cmd(".");
    if (const char *full = cmd_canonical_name(word.c_str()))
        return post_cmd(full);
    for (const EstAbbrev &e : est_abbrevs)
        if (abbrev_match(word.c_str(), e.name, e.min))
            return post_cmd(e.name);
    if (const char *full = ado_library_name(word.c_str()))
        return post_cmd(full);
    char path[PATH_SERVICE_BUF];
    if (adopath_find_file(word.c_str(), "ado", 1, path))
        return post_cmd(word.c_str());
    return not_found_anywhere(word.c_str());
}

int which_cmd(int)
{
    if (int rc = parse_name_as_using())
        return rc;
    ParseRecord *rec = &cmd_parse;
    const bool all = opt_switch(&cmd_tok, rec, "all", 1, 0) == 1;
    if (int rc = opt_check_leftover(&cmd_tok, rec))
        return rc;

    std::string name = rec->using_name;
    char suffix[CMDNAME_SUFFIX_MAX + 1];
    path_get_suffix(suffix, name.c_str(), sizeof suffix);
    bool found = false;

    if (suffix[0] == '\0' || std::strcmp(suffix, ".ado") == 0) {
        if (suffix[0] != '\0')
            name.resize(name.size() - 4);
        const CmdRow *row = cmd_row_find(name.c_str(), false);
        char path[PATH_SERVICE_BUF];
        // A table row without a handler whose work an ado-file does is
        // reported as that ado-file, not as a built-in.
        if (row != nullptr && row->handler == nullptr &&
            adopath_find_file(row->name, "ado", 1, path)) {
            name = row->name;
        } else if (row == nullptr && ado_library_name(name.c_str()) != nullptr) {
            name = ado_library_name(name.c_str());
        } else if (row != nullptr) {
            found = true;
            out_class = OUT_TEXT;
            if (all)
                out_newline();
            out_text("built-in command:  ");
            out_text(row->name);
            out_newline();
            if (!all)
                return 0;
        }
        if (name_check(name.c_str(), false) == 0) {
            if (int rc = which_files(name.c_str(), "ado", all, false, false, true, &found))
                return rc;
        }
        if (!found) {
            out_class = OUT_ERROR;
            out_tagl_reset();
            std::string msg = "command {bf}" + name + "{sf} not found as either built-in or ado-file\n";
            out_tagl(msg.c_str());
            return 111;
        }
        return 0;
    }

    const FileKind *kind = ado_kind_of(suffix);
    if (kind == nullptr) {
        out_class = OUT_ERROR;
        out_text("file ");
        out_text(name.c_str());
        out_text(" not allowable filetype\n");
        return 610;
    }
    std::string stem = name.substr(0, name.size() - std::strlen(suffix));
    if (int rc = which_files(stem.c_str(), suffix + 1, all, is_help_suffix(suffix),
                             std::strcmp(suffix, ".plugin") == 0, kind->text, &found))
        return rc;
    if (!found) {
        out_class = OUT_ERROR;
        out_text("file ");
        out_text(name.c_str());
        out_text(" not found along ado-path\n");
        return 111;
    }
    return 0;
}

int type_cmd(int)
{
    if (int rc = parse_name_as_using())
        return rc;
    ParseRecord *rec = &cmd_parse;
    const bool showtabs = opt_switch(&cmd_tok, rec, "showtabs", 1, 0) == 1;
    const bool asis = opt_switch(&cmd_tok, rec, "asis", 1, 0) == 1;
    bool tagl = false;
    bool starbang = false;
    if (!asis)
        tagl = opt_switch(&cmd_tok, rec, "tagl", 4, 0) == 1;
    if (!tagl)
        starbang = opt_switch(&cmd_tok, rec, "starbang", 4, 0) == 1;
    const int lines = opt_int(&cmd_tok, rec, "lines", 5, -1);
    if (int rc = opt_check_leftover(&cmd_tok, rec))
        return rc;

    char path[PARSE_USING_SIZE];
    str_copy_bounded(path, rec->using_name, static_cast<int>(sizeof path));
    path_make_absolute_sized(path, sizeof path);
    // The file's links may not change how later output's links act.
    OutputStream *stream = results_stream;
    const uint8_t link_cmd = stream != nullptr ? stream->link_cmd_code : 0;
    const uint8_t link_tolva = stream != nullptr ? stream->link_tolva_code : 0;
    const int rc = type_file(path, asis, tagl, starbang, showtabs, lines);
    if (stream != nullptr) {
        stream->link_cmd_code = link_cmd;
        stream->link_tolva_code = link_tolva;
    }
    return rc;
}

int list_file_lines(const char *path, bool all, bool showtabs, bool help_kind,
                    int max_lines)
{
    int fd = open_or_report(path);
    if (fd < 0)
        return 601;
    out_class = OUT_RESULT;
    std::string line;
    bool show = all;
    bool decided = all;
    bool last_cr = false, last_lf = false;
    int shown = 0;
    const char *marker = help_kind ? "{* *!" : "*!";
    const size_t marker_len = std::strlen(marker);

    auto emit = [&](bool newline) {
        for (size_t at = 0; at < line.size(); at += FILE_LIST_WIDTH + 1)
            out_text(line.substr(at, FILE_LIST_WIDTH + 1).c_str());
        if (newline)
            out_newline();
    };
    // Returns true when the listing is complete.
    auto end_line = [&]() {
        bool done = false;
        if (!decided)
            show = false;
        if (show) {
            ++shown;
            done = max_lines > 0 && shown >= max_lines;
            emit(!done);
        }
        line.clear();
        show = all;
        decided = all;
        return done;
    };

    char buf[FILE_LIST_PIECE];
    bool done = false;
    int rc = 0;
    while (!done) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0)
            break;
        for (ssize_t i = 0; i < n && !done; ++i) {
            if (poll_step()) {
                rc = 1;
                done = true;
                break;
            }
            const unsigned char c = static_cast<unsigned char>(buf[i]);
            if (c == '\r' || c == '\n') {
                // CR LF and LF CR end one line.
                if ((c == '\n' && last_cr) || (c == '\r' && last_lf)) {
                    last_cr = last_lf = false;
                    continue;
                }
                last_cr = c == '\r';
                last_lf = c == '\n';
                done = end_line();
                continue;
            }
            last_cr = last_lf = false;
            if (c == '\t') {
                if (showtabs)
                    line += "<T>";
                else
                    do
                        line += ' ';
                    while (line.size() % 8 != 0);
            } else {
                line += c < 32 ? '.' : static_cast<char>(c);
            }
            if (!decided && line.size() >= marker_len) {
                show = line.compare(0, marker_len, marker) == 0;
                decided = true;
            }
        }
    }
    if (!done && rc == 0 && !line.empty()) {
        if (!decided)
            show = false;
        if (show)
            emit(true);
    }
    close(fd);
    return rc;
}

int show_plugin_version(const char *path)
{
    static const char marker[] = "pluginversionnumber*!";
    const size_t mlen = sizeof marker - 1;
    int fd = open_or_report(path);
    if (fd < 0)
        return 601;
    if (out_quiet_level < QUIET_QUIETLY) {
        std::string data;
        char buf[FILE_LIST_PIECE];
        size_t from = 0;
        for (;;) {
            ssize_t n = read(fd, buf, sizeof buf);
            if (n <= 0)
                break;
            data.append(buf, static_cast<size_t>(n));
            for (size_t at; (at = data.find(marker, from)) != std::string::npos;) {
                size_t start = at + mlen - 2;
                // The text may reach into the next piece.
                if (data.size() - start < FILE_LIST_WIDTH) {
                    ssize_t more = read(fd, buf, sizeof buf);
                    if (more > 0) {
                        data.append(buf, static_cast<size_t>(more));
                        continue;
                    }
                }
                size_t end = start;
                while (end < data.size() && end - start < FILE_LIST_WIDTH &&
                       data[end] != '\r' && data[end] != '\n' && data[end] != '\0')
                    ++end;
                out_class = OUT_RESULT;
                out_text(data.substr(start, end - start).c_str());
                out_newline();
                from = at + mlen;
            }
            if (poll_step())
                break;
            // Keep only a tail that may hold the start of a split marker.
            if (data.size() > mlen && from < data.size() - mlen) {
                data.erase(0, data.size() - mlen);
                from = 0;
            } else if (from > 0) {
                data.erase(0, from);
                from = 0;
            }
        }
    }
    close(fd);
    return out_break;
}
