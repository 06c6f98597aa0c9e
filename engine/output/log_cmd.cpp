#include "engine/output/log_cmd.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

#include "engine/data/pool.h"
#include "engine/interp/dispatch.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/macro_store.h"
#include "engine/interp/names.h"
#include "engine/interp/options.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/str_copy.h"
#include "engine/interp/tokenizer.h"
#include "engine/matrix/stored_results.h"
#include "engine/output/log_translate.h"
#include "engine/output/ostream.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/fd_io.h"
#include "engine/system/paths.h"
#include "engine/system/set_cmd.h"
#include "engine/system/settings.h"

LogRecord log_unnamed = {};
int cmdlog_fd = 0;
char cmdlog_path[LOG_PATH_SIZE] = "";
uint8_t cmdlog_on = 0;
uint8_t cmdlog_writable = 0;

namespace {

constexpr const char *UNNAMED = "<unnamed>";
// Before this version log using took the proc option and the log
// subcommands fell back on the command log.
constexpr int16_t VERSION_PROC_OPTION = 700;

// Subcommand words and their minimum abbreviations.
constexpr int MIN_ON_OFF = 2;
constexpr int MIN_CLOSE = 1;
constexpr int MIN_TRANSLATE = 2;
constexpr int MIN_TEXMAN = 6;
constexpr int MIN_HTML = 4;
constexpr int MIN_WEBHTML = 7;

bool word_is(const char *word, const char *name, int minlen)
{
    return abbrev_match(word, name, minlen) != 0;
}

// The log type when neither tagl nor text was given nor the suffix says.
bool default_type_is_tagl()
{
    return logtype != LOGTYPE_TEXT;
}

// The message of a failed open, in the error class; the return code.
int open_failure(const char *path, int err)
{
    int rc = 603;
    const char *tail = " could not be opened";
    if (err == EEXIST) {
        rc = 602;
        tail = " already exists";
    } else if (err == EROFS) {
        rc = 608;
        tail = " is read-only; cannot be modified or erased";
    }
    std::string text = "file ";
    text += path;
    text += tail;
    text += '\n';
    out_error(text.c_str());
    return rc;
}

void post_macro(const char *name, int index, const char *value)
{
    char key[48];
    if (index > 0)
        std::snprintf(key, sizeof key, "%s%d", name, index);
    else
        std::snprintf(key, sizeof key, "%s", name);
    rresult_set_macro(key, value, static_cast<int>(std::strlen(value)));
}

void write_label(const char *label)
{
    out_class = OUT_TEXT;
    out_text(label);
}

void write_value(const char *value)
{
    out_class = OUT_RESULT;
    out_text(value);
}

// A named log's record, copied out of the pool; false when there is none.
bool named_fetch(const char *name, LogRecord *rec)
{
    return pool_fetch(name, POOL_NAMED_LOG, nullptr, rec, sizeof *rec) != nullptr;
}

void named_store(const LogRecord *rec)
{
    void *payload = pool_find(rec->name, POOL_NAMED_LOG);
    if (payload)
        std::memcpy(payload, rec, sizeof *rec);
}

int log_not_found(const char *name)
{
    std::string text = "log ";
    text += name;
    text += " not found\n";
    out_error(text.c_str());
    return 111;
}

// The next word of the line, split at blanks only (so that "<unnamed>"
// stays one word); "" at the end.
std::string next_word()
{
    tok_skip_blanks(&cmd_tok);
    return tok_get(&cmd_tok, " ");
}

bool at_line_end()
{
    return *tok_peek_nonblank(&cmd_tok) == '\0';
}

// ---- the command log ---------------------------------------------------------------

void cmdlog_message(const char *event)
{
    out_class = OUT_TEXT;
    std::string text = "(cmdlog ";
    text += cmdlog_path;
    text += ' ';
    text += event;
    text += ")\n";
    out_text(text.c_str());
}

void cmdlog_post()
{
    if (cmdlog_fd <= 0)
        return;
    post_macro("filename", 0, cmdlog_path);
    post_macro("status", 0, cmdlog_on ? "on" : "off");
    post_macro("type", 0, "text");
}

int cmdlog_close()
{
    if (cmdlog_fd <= 0)
        return error(607);
    cmdlog_message("closed");
    ::close(cmdlog_fd);
    cmdlog_fd = 0;
    cmdlog_path[0] = '\0';
    cmdlog_on = 0;
    cmdlog_writable = 0;
    return 0;
}

int cmdlog_switch(bool on)
{
    if (cmdlog_fd <= 0)
        return error(607);
    if (cmdlog_on == (on ? 1 : 0)) {
        out_tagl(on ? "{txt}(cmdlog already on)\n" : "{txt}(cmdlog already off)\n");
    } else {
        cmdlog_on = on ? 1 : 0;
        cmdlog_message(on ? "resumed" : "paused");
    }
    cmdlog_post();
    return 0;
}

void cmdlog_query()
{
    out_class = OUT_TEXT;
    if (cmdlog_fd <= 0) {
        out_text("(closed)\n");
        return;
    }
    write_label("    cmdlog:  ");
    write_value(cmdlog_path);
    write_label(", ");
    write_value(cmdlog_on ? "on" : "off");
    out_newline();
    cmdlog_post();
}

// ---- using ------------------------------------------------------------------------

struct UsingArgs {
    char path[LOG_PATH_SIZE];
    int mode;
    bool tagl;
    bool type_given;
    bool as_cmdlog;
    bool retvals;
    char name[LOG_NAME_SIZE];
};

int parse_using(bool is_cmdlog, UsingArgs *args)
{
    ParseRecord *rec = &cmd_parse;
    rec->varlist_spec = CLAUSE_NOT_ALLOWED;
    rec->in_spec = CLAUSE_NOT_ALLOWED;
    rec->if_spec = CLAUSE_NOT_ALLOWED;
    rec->using_spec = CLAUSE_REQUIRED;
    rec->options_spec = CLAUSE_OPTIONAL;
    int rc = parse_std_syntax(&cmd_tok, rec);
    if (rc != 0)
        return rc;

    args->as_cmdlog = is_cmdlog;
    if (!is_cmdlog && version_in_force < VERSION_PROC_OPTION) {
        if (opt_switch(&cmd_tok, rec, "proc", 1, -1) == 0)
            args->as_cmdlog = true;
    }
    bool replace = opt_switch(&cmd_tok, rec, "replace", 7, 0) == 1;
    bool append = opt_switch(&cmd_tok, rec, "append", 6, 0) == 1;
    args->type_given = false;
    args->tagl = false;
    args->name[0] = '\0';
    args->retvals = true;
    if (!is_cmdlog) {
        // Whichever of tagl and text comes first decides; the other is left
        // for the final check to refuse.
        int tagl = opt_switch(&cmd_tok, rec, "tagl", 2, -1);
        if (tagl >= 0) {
            args->type_given = true;
            args->tagl = tagl == 1;
        } else {
            int text = opt_switch(&cmd_tok, rec, "text", 1, -1);
            if (text >= 0) {
                args->type_given = true;
                args->tagl = text == 0;
            }
        }
        opt_text(&cmd_tok, rec, "name", 4, args->name, sizeof args->name);
    }
    if (opt_switch(&cmd_tok, rec, "retvals", 7, 1) == 0)
        args->retvals = false;
    rc = opt_check_leftover(&cmd_tok, rec);
    if (rc != 0)
        return rc;
    if (replace && append) {
        out_error("options replace and append may not be combined\n");
        return 198;
    }
    args->mode = append ? LOG_MODE_APPEND : replace ? LOG_MODE_REPLACE : LOG_MODE_NEW;

    char path[LOG_PATH_SIZE];
    str_copy_bounded(path, rec->using_name, sizeof path);
    path_expand_tilde_sized(path, sizeof path, 1);
    if (args->as_cmdlog) {
        args->tagl = false;
        path_complete_ext(path, sizeof path, "txt");
    } else {
        if (!args->type_given) {
            const char *slash = std::strrchr(path, '/');
            const char *dot = std::strrchr(slash ? slash : path, '.');
            std::string suffix = dot ? dot + 1 : "";
            for (char &c : suffix)
                if (c >= 'A' && c <= 'Z')
                    c = static_cast<char>(c - 'A' + 'a');
            if (suffix == "log")
                args->tagl = false;
            else if (suffix == "tagl")
                args->tagl = true;
            else
                args->tagl = default_type_is_tagl();
        }
        path_complete_ext(path, sizeof path, args->tagl ? "tagl" : "log");
    }
    str_copy_bounded(args->path, path, sizeof args->path);
    return 0;
}

int cmdlog_using(const UsingArgs &args)
{
    if (cmdlog_fd > 0)
        return error(604);
    int fd = ostream_log_file_open(args.path, args.mode == LOG_MODE_NEW ? LOG_MODE_NEW : args.mode);
    if (fd < 0)
        return open_failure(args.path, errno);
    cmdlog_fd = fd;
    str_copy_bounded(cmdlog_path, args.path, sizeof cmdlog_path);
    cmdlog_on = 1;
    cmdlog_writable = 1;
    cmdlog_message("opened");
    if (args.retvals)
        cmdlog_post();
    return 0;
}

int log_using(bool is_cmdlog)
{
    UsingArgs args;
    int rc = parse_using(is_cmdlog, &args);
    if (rc != 0)
        return rc;
    if (args.retvals)
        rresult_clear();
    out_class = OUT_TEXT;
    if (args.as_cmdlog)
        return cmdlog_using(args);

    bool named = args.name[0] != '\0';
    if (named) {
        if (name_check(args.name, true) != 0)
            return 198;
        if (pool_find(args.name, POOL_NAMED_LOG))
            return error(604);
    } else if (log_unnamed.fd > 0) {
        return error(604);
    }

    LogRecord rec = {};
    rc = log_open(args.path, args.mode, &rec, args.tagl, args.type_given, false);
    if (rc != 0)
        return rc;
    str_copy_bounded(rec.name, named ? args.name : UNNAMED, sizeof rec.name);
    if (named) {
        if (!pool_create_from(rec.name, POOL_NAMED_LOG, 0, &rec, sizeof rec)) {
            LogRecord lost = rec;
            log_close(&lost, true);
            return 950;
        }
    } else {
        log_unnamed = rec;
    }
    if (out_quiet_level < QUIET_QUIETLY)
        log_print_header(&rec, "opened", -1);
    if (args.retvals)
        log_post_results(&rec, false, 0);
    return 0;
}

// ---- the other subcommands -----------------------------------------------------------

// The record a subcommand names: the unnamed log for "" or "<unnamed>", else
// a named log from the pool. 0 found, else the return code (message given).
int find_record(const std::string &name, LogRecord *rec, bool *named)
{
    if (name.empty() || name == UNNAMED) {
        *rec = log_unnamed;
        *named = false;
        return 0;
    }
    *named = true;
    if (!named_fetch(name.c_str(), rec))
        return log_not_found(name.c_str());
    return 0;
}

void store_record(const LogRecord &rec, bool named)
{
    if (named)
        named_store(&rec);
    else
        log_unnamed = rec;
}

// True when the old-version rule hands a subcommand to the command log.
bool falls_back_to_cmdlog(const std::string &name)
{
    return version_in_force < VERSION_PROC_OPTION && name.empty() && log_unnamed.fd <= 0 &&
           cmdlog_fd > 0;
}

int subcmd_switch(const std::string &name, bool on)
{
    if (falls_back_to_cmdlog(name))
        return cmdlog_switch(on);
    LogRecord rec;
    bool named = false;
    int rc = find_record(name, &rec, &named);
    if (rc != 0)
        return rc;
    if (rec.fd <= 0)
        return error(606);
    if (!on && rec.on)
        log_print_header(&rec, "paused", 1);
    bool was_on = rec.on != 0;
    rc = log_set_on(&rec, on);
    store_record(rec, named);
    if (rc != 0)
        return rc;
    if (on && !was_on)
        log_print_header(&rec, "resumed", -1);
    log_post_results(&rec, false, 0);
    return 0;
}

void close_one(LogRecord *rec, bool named)
{
    log_print_header(rec, "closed", 1);
    std::string name = rec->name;
    log_close(rec, false);
    if (named) {
        if (void *payload = pool_find(name.c_str(), POOL_NAMED_LOG))
            pool_free(payload);
    } else {
        log_unnamed = *rec;
    }
}

int subcmd_close(const std::string &name)
{
    if (name == "_all") {
        if (log_unnamed.fd > 0)
            close_one(&log_unnamed, false);
        char key[POOL_NAME_SIZE];
        while (void *payload = pool_next(nullptr, key, POOL_NAMED_LOG, nullptr)) {
            LogRecord rec;
            std::memcpy(&rec, payload, sizeof rec);
            close_one(&rec, true);
            // A record that could not be freed would loop forever.
            if (pool_find(key, POOL_NAMED_LOG) == payload)
                break;
        }
        return 0;
    }
    if (falls_back_to_cmdlog(name))
        return cmdlog_close();
    LogRecord rec;
    bool named = false;
    int rc = find_record(name, &rec, &named);
    if (rc != 0)
        return rc;
    if (rec.fd <= 0)
        return error(606);
    close_one(&rec, named);
    return 0;
}

// One log's query block; true when the log is open.
bool query_one(const LogRecord &rec, int index)
{
    if (rec.fd <= 0) {
        out_class = OUT_TEXT;
        out_text("(closed)\n");
        return false;
    }
    log_print_header(&rec, nullptr, 0);
    log_post_results(&rec, false, index);
    return true;
}

int subcmd_query(const std::string &name)
{
    if (name != "_all") {
        LogRecord rec;
        bool named = false;
        int rc = find_record(name, &rec, &named);
        if (rc != 0)
            return rc;
        query_one(rec, 0);
        return 0;
    }
    // The unnamed log comes first; its "(closed)" shows only when no log at
    // all is open.
    int open = 0;
    bool any_named = pool_next(nullptr, nullptr, POOL_NAMED_LOG, nullptr) != nullptr;
    if (log_unnamed.fd > 0 || !any_named) {
        if (query_one(log_unnamed, 1))
            open++;
    }
    for (void *p = pool_next(nullptr, nullptr, POOL_NAMED_LOG, nullptr); p;
         p = pool_next(p, nullptr, POOL_NAMED_LOG, nullptr)) {
        LogRecord rec;
        std::memcpy(&rec, p, sizeof rec);
        if (open > 0)
            out_newline();
        if (query_one(rec, open + 1))
            open++;
    }
    if (open > 0)
        rresult_set_scalar("numlogs", open, 0);
    return 0;
}

int word_invalid(const std::string &word)
{
    std::string text = word + " invalid\n";
    out_error(text.c_str());
    return 198;
}

int cmdlog_subcommand(const std::string &word)
{
    if (!at_line_end())
        return error(198);
    if (word.empty() || word == "query") {
        cmdlog_query();
        return 0;
    }
    if (word_is(word.c_str(), "off", MIN_ON_OFF))
        return cmdlog_switch(false);
    if (word_is(word.c_str(), "on", MIN_ON_OFF))
        return cmdlog_switch(true);
    if (word_is(word.c_str(), "close", MIN_CLOSE))
        return cmdlog_close();
    return word_invalid(word);
}

int log_subcommand(const std::string &word)
{
    const char *w = word.c_str();
    bool is_query = word.empty() || word == "query";
    bool is_off = word_is(w, "off", MIN_ON_OFF);
    bool is_on = word_is(w, "on", MIN_ON_OFF);
    bool is_close = word_is(w, "close", MIN_CLOSE);
    if (word_is(w, "translate", MIN_TRANSLATE) || word_is(w, "texman", MIN_TEXMAN) ||
        word_is(w, "html", MIN_HTML) || word_is(w, "webhtml", MIN_WEBHTML)) {
        int kind = word_is(w, "translate", MIN_TRANSLATE) ? LOG_TR_TEXT
                   : word_is(w, "texman", MIN_TEXMAN)     ? LOG_TR_TEXMAN
                   : word_is(w, "html", MIN_HTML)         ? LOG_TR_HTML
                                                          : LOG_TR_WEBHTML;
        return log_translate(kind);
    }
    if (!is_query && !is_off && !is_on && !is_close)
        return word_invalid(word);
    std::string name = word.empty() ? "" : next_word();
    if (!at_line_end())
        return error(198);
    if (is_query)
        return subcmd_query(name);
    if (is_close)
        return subcmd_close(name);
    return subcmd_switch(name, is_on);
}

}  // namespace

// ---- operations ------------------------------------------------------------------

int log_open(const char *path, int mode, LogRecord *rec, bool tagl, bool /*type_given*/,
             bool quiet)
{
    int fd = ostream_log_file_open(path, mode);
    if (fd < 0)
        return open_failure(path, errno);
    rec->fd = fd;
    rec->tagl = tagl ? 1 : 0;
    rec->on = 1;
    str_copy_bounded(rec->path, path, sizeof rec->path);
    ostream_flush(main_stream);
    int refused = tagl ? ostream_tagl_log(main_stream, fd, OSTREAM_LOG_ATTACH)
                       : ostream_text_log(main_stream, fd, OSTREAM_LOG_ATTACH);
    if (refused) {
        ::close(fd);
        *rec = LogRecord{};
        if (!quiet)
            out_error("tagl refused log request -- log not opened\n");
        return 603;
    }
    return 0;
}

int log_close(LogRecord *rec, bool /*quiet*/)
{
    if (rec->fd <= 0)
        return error(606);
    ostream_flush(main_stream);
    if (rec->tagl)
        ostream_tagl_log(main_stream, rec->fd, OSTREAM_LOG_DETACH);
    else
        ostream_text_log(main_stream, rec->fd, OSTREAM_LOG_DETACH);
    ::close(rec->fd);
    *rec = LogRecord{};
    return 0;
}

int log_set_on(LogRecord *rec, bool on)
{
    if (rec->fd <= 0)
        return error(606);
    if ((rec->on != 0) == on) {
        out_tagl(on ? "{txt}(log already on)\n" : "{txt}(log already off)\n");
        return 0;
    }
    rec->on = on ? 1 : 0;
    ostream_flush(main_stream);
    int op = on ? OSTREAM_LOG_ATTACH : OSTREAM_LOG_DETACH;
    int refused = rec->tagl ? ostream_tagl_log(main_stream, rec->fd, op)
                            : ostream_text_log(main_stream, rec->fd, op);
    if (refused && on) {
        rec->on = 0;
        out_error("tagl refused log request -- log not opened\n");
        return 603;
    }
    return 0;
}

void log_print_header(const LogRecord *rec, const char *event, int mode)
{
    if (out_quiet_level > 2)
        return;
    if (mode == -1) {
        out_class = OUT_TEXT;
        out_apply_class();
        out_tagl("{.-}\n");
    }
    write_label("      name:  ");
    write_value(rec->name);
    out_newline();
    write_label("       log:  ");
    write_value(rec->path);
    if (!event) {
        write_label(", ");
        write_value(rec->on ? "on" : "off");
    }
    out_newline();
    write_label("  log type:  ");
    write_value(rec->tagl ? "tagl" : "text");
    out_newline();
    if (event) {
        int pad = 7 - static_cast<int>(std::strlen(event));
        out_class = OUT_TEXT;
        out_spaces(pad > 0 ? pad : 0);
        out_text(event);
        out_text(" on:  ");
        char date[DATE_TIME_TEXT_SIZE], time[DATE_TIME_TEXT_SIZE];
        date_time_text(date, 0);
        date_time_text(time, 1);
        std::string stamp = date;
        stamp += ", ";
        stamp += time;
        write_value(stamp.c_str());
        out_newline();
    }
    if (mode == 1)
        out_tagl("{txt}{.-}\n");
    out_class = OUT_TEXT;
}

void log_post_results(const LogRecord *rec, bool is_cmdlog, int index)
{
    if (rec->fd <= 0)
        return;
    post_macro("filename", index, rec->path);
    post_macro("status", index, rec->on ? "on" : "off");
    post_macro("type", index, is_cmdlog || !rec->tagl ? "text" : "tagl");
    if (!is_cmdlog)
        post_macro("name", index, rec->name);
}

void cmdlog_write(const char *line)
{
    if (cmdlog_fd <= 0 || !cmdlog_on || !cmdlog_writable || !line)
        return;
    if (out_class < out_quiet_level)
        return;
    const char *p = line;
    while (*p == ' ' || *p == '\t')
        ++p;
    if (std::strncmp(p, "cmdlog", 6) == 0 && (p[6] == '\0' || p[6] == ' ' || p[6] == '\t'))
        return;
    // A proxy password typed in the line never reaches the file.
    std::string text = set_line_masked(line);
    text += '\n';
    int len = static_cast<int>(text.size());
    if (fd_write_all(cmdlog_fd, text.data(), len) != len)
        cmdlog_writable = 0;
}

int log_cmd(int mode)
{
    bool is_cmdlog = mode == 1;
    std::string word = tok_get(&cmd_tok, tok_delims);
    if (word == "using") {
        tok_unget(&cmd_tok);
        return log_using(is_cmdlog);
    }
    rresult_clear();
    if (is_cmdlog)
        return cmdlog_subcommand(word);
    return log_subcommand(word);
}
