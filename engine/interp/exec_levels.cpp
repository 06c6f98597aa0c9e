#include "engine/ext/plugin.h"
#include "engine/interp/exec_levels.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/data/file_services.h"
#include "engine/data/pool.h"
#include "engine/data/preserve_cmd.h"
#include "engine/interp/ado_autoload.h"
#include "engine/interp/dispatch.h"
#include "engine/interp/do_files.h"
#include "engine/interp/errors.h"
#include "engine/interp/macro_store.h"
#include "engine/interp/options.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/str_copy.h"
#include "engine/interp/tokenizer.h"
#include "engine/interp/trace_lines.h"
#include "engine/interp/var_lookup.h"
#include "engine/output/more_switch.h"
#include "engine/syntax/level_cleanup.h"
#include "engine/interp/by_prefix.h"
#include "engine/interp/est_hold.h"
#include "engine/syntax/version_cmd.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/dofile_reader.h"
#include "engine/system/line_input.h"
#include "engine/system/paths.h"
#include "engine/system/profiler.h"
#include "engine/system/program_cmd.h"
#include "engine/system/temp_files.h"

uint8_t dofile_active = 0;
int preserve_mark = -1;
int level_id = 0;
int16_t caller_version = 0;
uint8_t program_results_class = 0;
uint8_t sortpreserve_active = 0;
ProgramEntry *level_program_override = nullptr;

namespace {

// Temporary files are unwound at a level's end from this version on.
constexpr int16_t VERSION_TEMPFILE_UNWIND = 310;

const char *entry_owner(void *payload, PoolObjectType kind)
{
    // A plug-in program's payload begins with its owner name as well.
    return kind == POOL_PROGRAM ? static_cast<ProgramEntry *>(payload)->owner
                                : static_cast<const char *>(payload);
}

// The program being read by the running program level.
ProgramEntry *running_entry()
{
    if (cur_program_entry)
        return static_cast<ProgramEntry *>(cur_program_entry);
    void *p = nullptr;
    if (in_class_program) {
        int found = 0;
        p = program_find_local(cur_program, cur_owner, &found);
    } else {
        p = program_find(cur_program, cur_owner, 1);
    }
    cur_program_entry = p;
    return static_cast<ProgramEntry *>(p);
}

// The file name as the user gave it, with ".do" added when its last
// component has no extension: the name shown in the not-found message.
std::string shown_file_name(const char *name)
{
    std::string s = name;
    if (!s.empty() && s.back() != ':' && !std::strchr(path_split(name), '.'))
        s += ".do";
    return s;
}

int open_error(int err, const char *shown)
{
    return file_error_report(err == ENOENT || err == ENOTDIR ? 601 : 603, shown);
}

// Reads the file name and the options of do, run and include, and opens the
// file. The reader is left in level->reader.
int open_level_file(ExecLevel *level, int kind)
{
    int rc = tok_get_filename(&cmd_tok, cmd_parse.using_name);
    if (rc)
        return error(rc);
    const std::string typed = cmd_parse.using_name;

    // Options follow the last comma of the line; quotes are not considered.
    char *rest = tok_rest(&cmd_tok);
    char *comma = std::strrchr(rest, ',');
    bool system_opt = false;
    bool adopath_opt = false;
    level->stop = 1;
    if (comma) {
        *comma = '\0';
        Tokenizer opt_tok;
        tok_init(&opt_tok, comma + 1);
        cmd_parse.noptions = 0;
        cmd_parse.options_spec = CLAUSE_OPTIONAL;
        if ((rc = parse_option_list(&opt_tok, &cmd_parse)) != 0)
            return rc;
        // The token the option list stopped at, if any, is left over.
        const std::string left = opt_tok.token;
        if (kind == LEVEL_INCLUDE) {
            system_opt = opt_switch(&opt_tok, &cmd_parse, "system", 3, 0) != 0;
            adopath_opt = opt_switch(&opt_tok, &cmd_parse, "adopath", 3, 0) != 0;
        } else {
            level->stop = static_cast<uint8_t>(opt_switch(&opt_tok, &cmd_parse, "stop", 1, 1));
            opt_switch(&opt_tok, &cmd_parse, "delay", 1, 0);
        }
        if ((rc = opt_check_leftover(&opt_tok, &cmd_parse)) != 0)
            return rc;
        if (!left.empty())
            return err_not_allowed(left.c_str());
    }
    if (kind == LEVEL_INCLUDE && *tok_peek_nonblank(&cmd_tok))
        return error(198);

    path_expand_tilde_sized(cmd_parse.using_name, sizeof cmd_parse.using_name, 1);
    parse_using_path_complete(&cmd_parse, "do");
    errno = 0;
    level->reader = std::fopen(cmd_parse.using_name, "r");
    if (level->reader)
        return 0;
    int err = errno;
    if (err == ENOMEM)
        return error(909);
    if (kind == LEVEL_INCLUDE && (system_opt || adopath_opt)) {
        char found[PATH_SERVICE_BUF];
        std::string base = path_split(cmd_parse.using_name);
        if (adopath_find_file(base.c_str(), nullptr, 1, found) &&
            std::strlen(found) < sizeof cmd_parse.using_name) {
            level->reader = std::fopen(found, "r");
            if (level->reader) {
                std::memcpy(cmd_parse.using_name, found, std::strlen(found) + 1);
                return 0;
            }
        }
        return file_error_report(601, shown_file_name(typed.c_str()).c_str());
    }
    return open_error(err, shown_file_name(typed.c_str()).c_str());
}

// Saves what every level kind keeps of its caller.
void save_caller(ExecLevel *level)
{
    level->outer_file = input_file;
    level->outer_dofile_active = dofile_active;
    level->outer_level_id = level_id;
    level->outer_delimit = input_delimiter;
    level->outer_line = program_line;
    level->tempfile_mark = tmpfile_counter;
    level->outer_preserve = preserve_mark;
    level->outer_trace_base = trace_base;
    level->outer_caller_version = caller_version;
    level->quiet = out_quiet_level;
    level->level_quiet = level_start_quiet;
    std::memcpy(level->program, cur_program, sizeof level->program);
    std::memcpy(level->owner, cur_owner, sizeof level->owner);
    level->outer_in_program = in_program;
    level->outer_in_class = in_class_program;
    level->in_loop = in_loop;
    level->loop_exit = loop_exit;
    level->var_temps = tempvar_made;
    level->else_state = else_state;
    level->program_class = program_results_class;
    level->sortpreserve = sortpreserve_active;
    level->outer_version8 = version8;
    level_settings_save(&level->settings);
}


// Undoes a push whose arguments could not be stored.
void undo_failed_push(ExecLevel *level)
{
    level_end_cleanup(level_id, false);
    local_macro_level -= 1;
    if (level->reader) {
        std::fclose(level->reader);
        level->reader = nullptr;
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Running a level

int level_run(int kind, bool keep_class_return)
{
    if (by_state != 0)
        return error(190);
    ExecLevel level;
    if (int rc = level_push(&level, kind))
        return rc;
    for (;;) {
        break_stash = 0;
        out_break = 0;
        if (kind != LEVEL_PROGRAM) {
            // The blank line before each echoed command of a file.
            out_class = OUT_TEXT;
            out_newline();
        }
        if (read_next_line(true, 0) != 0) {
            last_rc = out_break ? 1 : 0;
            if (dofile_overflow_take() && last_rc == 0)
                last_rc = DOFILE_RC_TOO_LONG;
            break;
        }
        if (out_break) {
            last_rc = 1;
            break;
        }
        int go_on = run_next_command();
        if ((level.stop && last_rc != 0) || go_on == 0)
            break;
    }
    int rc = last_rc;
    level_pop(&level, kind, keep_class_return);
    last_rc = rc;
    return rc;
}

int level_push(ExecLevel *level, int kind)
{
    if (exec_depth >= EXEC_DEPTH_MAX)
        return error(1000);
    // The caller's time up to here is its own, not the callee's.
    if (kind == LEVEL_PROGRAM)
        profiler_charge(cur_owner, cur_program, false);

    ProgramEntry *entry = nullptr;
    char prog_name[PROGRAM_NAME_SIZE];
    if (kind == LEVEL_PROGRAM) {
        level->stop = 1;
        str_copy_bounded(prog_name, cmd_word, PROGRAM_NAME_SIZE);
        entry = level_program_override;
        level_program_override = nullptr;
        if (!entry)
            entry = static_cast<ProgramEntry *>(program_find(prog_name, cur_owner, 1));
        if (!entry)
            return error(199);
    } else if (int rc = open_level_file(level, kind)) {
        return rc;
    }

    save_caller(level);
    if (kind != LEVEL_INCLUDE) {
        local_macro_level += 1;
        level_id = tempname_counter;
        if (int rc = level_set_args(&cmd_tok)) {
            undo_failed_push(level);
            level_id = level->outer_level_id;
            return rc;
        }
    }

    if (kind == LEVEL_PROGRAM)
        trace_boundary(0, entry->owner, prog_name);

    program_line = 0;
    cur_program_entry = nullptr;
    if (kind != LEVEL_INCLUDE)
        preserve_mark = -1;
    if (kind == LEVEL_PROGRAM) {
        rmsg = 0;
        str_copy_bounded(cur_program, prog_name, PROGRAM_NAME_SIZE);
        str_copy_bounded(cur_owner, entry->owner[0] ? entry->owner : prog_name, PROGRAM_NAME_SIZE);
        level->was_running = entry->running;
        entry->running = 1;
        entry->cmd_stamp = cmd_counter;
        program_results_class = entry->results_class;
        in_class_program = entry->class_program;
        sortpreserve_active = entry->sortpreserve;
        in_program = 1;
        cur_program_entry = entry;
        if (by_pending.kind != 0)
            by_program_enter();
    } else {
        input_file = level->reader;
        input_eof = 0;
        input_delimiter = 0;
        dofile_active = 1;
        if (kind != LEVEL_INCLUDE) {
            program_results_class = 0;
            // While the autoloader runs an ado-file its name stays the owner,
            // so the file's other programs become local to it.
            if (not_loading_ado)
                cur_owner[0] = '\0';
        }
        in_program = 0;
        in_class_program = 0;
        sortpreserve_active = 0;
    }
    if (kind != LEVEL_INCLUDE) {
        level_start_quiet = out_quiet_level;
        tempvar_made = 0;
        level->outer_esthold_auto = esthold_auto;
        esthold_auto = 0;
        // A sortpreserve program gives the data back in the order it got
        // them, however it ends.
        if (kind == LEVEL_PROGRAM && sortpreserve_active && sortpreserve_save() == 0)
            level->sorted_saved = 1;
        if (kind == LEVEL_RUN)
            out_quiet_level = QUIET_QUIETLY;
    }
    exec_depth += 1;
    level->counted = true;
    if (kind == LEVEL_INCLUDE)
        return 0;
    caller_version = version_in_force;
    in_loop = 0;
    loop_exit = 0;
    return 0;
}

void level_pop(ExecLevel *level, int kind, bool keep_class_return)
{
    // The ending program's class decides whether its return level becomes
    // r(); the caller's class comes back below.
    const uint8_t ending_class = program_results_class;
    if (kind == LEVEL_PROGRAM)
        profiler_charge(cur_owner, cur_program, true);
    if (kind != LEVEL_PROGRAM) {
        if (level->reader)
            std::fclose(level->reader);
        level->reader = nullptr;
        input_file = level->outer_file;
        input_eof = 0;
        input_delimiter = level->outer_delimit;
        dofile_active = level->outer_dofile_active;
    } else if (!level->was_running) {
        void *p = nullptr;
        if (in_class_program) {
            int found = 0;
            p = program_find_local(cur_program, cur_owner, &found);
        } else {
            p = program_find(cur_program, cur_owner, 1);
        }
        if (p)
            static_cast<ProgramEntry *>(p)->running = 0;
    }

    if (kind != LEVEL_INCLUDE) {
        out_quiet_level = level->quiet;
        level_start_quiet = level->level_quiet;
        if (version_in_force >= VERSION_TEMPFILE_UNWIND)
            tmpfiles_unwind(level->tempfile_mark);
        // rmsg belongs to the level only for programs; do and run leave a
        // change in place.
        const uint8_t rmsg_now = rmsg;
        const uint8_t more_now = more_setting;
        level_settings_restore(&level->settings);
        version8 = level->outer_version8;
        if (kind != LEVEL_PROGRAM)
            rmsg = rmsg_now;
        if (more_setting != more_now) {
            const uint8_t want = more_setting;
            more_setting = more_now;
            more_set(want ? 0 : 1);
        }
        trace_base = level->outer_trace_base;
        caller_version = level->outer_caller_version;
        program_results_class = level->program_class;
        in_loop = level->in_loop;
        loop_exit = level->loop_exit;
    }

    in_program = level->outer_in_program;
    program_line = level->outer_line;
    in_class_program = level->outer_in_class;
    else_state = level->else_state;
    sortpreserve_active = level->sortpreserve;

    if (kind != LEVEL_INCLUDE) {
        // The level's pending preserve comes back however the level ended.
        if (preserve_mark != -1)
            restore_data(0);
        preserve_mark = level->outer_preserve;
        // After the data came back from a preserve, before temporary
        // variables go: the order index is one of them.
        if (level->sorted_saved) {
            sortpreserve_restore(true);
            level->sorted_saved = 0;
        }
        if (tempvar_made)
            level_drop_tempvars(level_id);
        // The caller's own mark, so that its temporaries go at its end.
        tempvar_made = level->var_temps;
        // A hold made with restore comes back however the level ended.
        if (esthold_auto != 0)
            esthold_restore(esthold_auto - 1);
        esthold_auto = level->outer_esthold_auto;
        const bool post_return = kind == LEVEL_PROGRAM && ending_class == 1;
        level_end_cleanup(level_id, post_return);
        level_id = level->outer_level_id;
    }

    if (kind == LEVEL_PROGRAM && trace) {
        exec_depth -= 1;
        trace_boundary(1, std::strcmp(cur_owner, cur_program) != 0 ? cur_owner : "", cur_program);
        exec_depth += 1;
    }
    std::memcpy(cur_program, level->program, sizeof level->program);
    std::memcpy(cur_owner, level->owner, sizeof level->owner);
    cur_program_entry = nullptr;
    if (level->counted)
        exec_depth -= 1;
    if (kind == LEVEL_INCLUDE)
        return;

    local_macro_level -= 1;
    if (!keep_class_return)
        cret_clear();
    if (kind == LEVEL_DO) {
        out_class = OUT_TEXT;
        out_newline();
        out_text("end of do-file\n");
        if (exec_depth == 0 && !batch_mode)
            out_newline();
    }
}

int level_set_args(Tokenizer *tok)
{
    char *text = tok_rest(tok);
    while (*text == ' ')
        ++text;
    const size_t len = std::strlen(text);
    if (len >= static_cast<size_t>(line_max))
        return error(1004);
    if (len > 0 && macro_put("_0", text) != 0)
        return error(950);

    std::string value;
    int n = 0;
    const char *p = text;
    while (*p) {
        value.clear();
        if (p[0] == '`' && p[1] == '"') {
            int left = 0;
            const char *after = skip_compound_quoted(p, &left);
            const char *s = left == 0 ? after - 2 : after;
            value.assign(p + 2, static_cast<size_t>(s - p - 2));
            p = after;
        } else if (p[0] == '"') {
            const char *s = p + 1;
            while (*s && *s != '"' && !(s[0] == '`' && s[1] == '"'))
                ++s;
            value.assign(p + 1, static_cast<size_t>(s - p - 1));
            p = *s == '"' ? s + 1 : s;
        } else {
            const char *s = p;
            while (*s && *s != ' ' && *s != '"' && !(s[0] == '`' && s[1] == '"'))
                ++s;
            value.assign(p, static_cast<size_t>(s - p));
            p = s;
        }
        while (*p == ' ')
            ++p;
        if (value.size() >= static_cast<size_t>(line_max))
            return error(198);
        char key[32];
        std::snprintf(key, sizeof key, "_%d", ++n);
        int rc = value.empty() ? macro_set_empty(key) : macro_put(key, value.c_str());
        if (rc)
            return error(950);
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Program lookup

void *program_find(const char *name, const char *owner, int which)
{
    void *global = nullptr;
    for (PoolObjectType kind : {POOL_PROGRAM, POOL_PLUGIN}) {
        if ((which == 1 && kind != POOL_PROGRAM) || (which == 2 && kind != POOL_PLUGIN))
            continue;
        for (void *p = pool_find(name, kind); p; p = pool_next_same_name(p, kind)) {
            const char *o = entry_owner(p, kind);
            if (owner && owner[0] && std::strcmp(o, owner) == 0)
                return p;
            if (o[0] == '\0')
                global = p;
        }
    }
    return global;
}

void *program_find_local(const char *name, const char *owner, int *found)
{
    int dummy = 0;
    if (!found)
        found = &dummy;
    *found = 0;
    if (std::strcmp(name, owner) == 0) {
        for (void *p = pool_find(name, POOL_PROGRAM); p; p = pool_next_same_name(p, POOL_PROGRAM))
            if (static_cast<ProgramEntry *>(p)->owner[0] == '\0') {
                *found = 1;
                return p;
            }
        return nullptr;
    }
    for (void *p = pool_find(name, POOL_PROGRAM); p; p = pool_next_same_name(p, POOL_PROGRAM))
        if (std::strcmp(static_cast<ProgramEntry *>(p)->owner, owner) == 0) {
            *found = 1;
            return p;
        }
    for (void *p = pool_find(owner, POOL_PROGRAM); p; p = pool_next_same_name(p, POOL_PROGRAM))
        if (static_cast<ProgramEntry *>(p)->owner[0] == '\0')
            *found = 1;
    return nullptr;
}

int program_drop(const char *name)
{
    std::string dropped_name = name;  // name may live in an entry freed below
    ProgramEntry *global = nullptr;
    for (void *p = pool_find(dropped_name.c_str(), POOL_PROGRAM); p;
         p = pool_next_same_name(p, POOL_PROGRAM))
        if (static_cast<ProgramEntry *>(p)->owner[0] == '\0')
            global = static_cast<ProgramEntry *>(p);
    void *plugin = nullptr;
    for (void *p = pool_find(dropped_name.c_str(), POOL_PLUGIN); p;
         p = pool_next_same_name(p, POOL_PLUGIN))
        if (static_cast<const char *>(p)[0] == '\0')
            plugin = p;
    if (!global && !plugin)
        return 0;
    if (global && global->running)
        return 0;

    // The programs local to name, of both kinds.
    std::vector<void *> locals;
    for (PoolObjectType kind : {POOL_PROGRAM, POOL_PLUGIN}) {
        for (void *p = pool_next(nullptr, nullptr, kind, nullptr); p;
             p = pool_next(p, nullptr, kind, nullptr))
            if (dropped_name == entry_owner(p, kind))
                locals.push_back(p);
    }
    if (global && global->class_program) {
        for (void *p : locals)
            if (pool_entry(p)->kind == POOL_PROGRAM && static_cast<ProgramEntry *>(p)->running)
                return 0;
    }
    for (void *p : locals) {
        if (pool_entry(p)->kind == POOL_PLUGIN)
            plugin_release(p);
        pool_free(p);
    }
    if (global)
        pool_free(global);
    if (plugin) {
        plugin_release(plugin);
        pool_free(plugin);
    }
    return 1;
}

// ---------------------------------------------------------------------------
// Body lines

namespace {

// Copies the running program's next body line (its indentation byte as one
// blank) and advances; 1 at the end of the body.
int body_line_copy(char *dst, int size)
{
    ProgramEntry *p = running_entry();
    if (!p || program_line < 0 || program_line >= p->nlines)
        return 1;
    const char *line = program_line_at(p, program_line);
    // A blank, then the line after its first byte, cut to fit.
    if (size < 2) {
        if (size == 1) dst[0] = '\0';
    } else {
        // As str_copy_bounded(dst + 1, line + 1, size - 1), without the
        // call: every line of a loop body comes through here.
        dst[0] = ' ';
        const size_t n = strnlen(line + 1, static_cast<size_t>(size - 2));
        std::memcpy(dst + 1, line + 1, n);
        dst[n + 1] = '\0';
    }
    program_line += 1;
    return 0;
}

}  // namespace

int program_body_next()
{
    return body_line_copy(line_buf, line_buf_size);
}

const char *program_body_line(int index)
{
    ProgramEntry *p = in_program ? running_entry() : nullptr;
    if (!p || index < 0 || index >= p->nlines)
        return nullptr;
    return program_line_at(p, index);
}

int program_body_fetch(char *dst, int size)
{
    if (!in_program || !dst || size < 1)
        return 1;
    return body_line_copy(dst, size);
}
