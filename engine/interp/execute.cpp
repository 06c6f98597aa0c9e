#include "engine/interp/execute.h"

#include <cstdio>
#include <cstring>

#include "console/frontend.h"
#include "engine/data/dsa_shrink.h"
#include "engine/data/dsa_store.h"
#include "engine/interp/command_table.h"
#include "engine/interp/dispatch.h"
#include "engine/interp/errors.h"
#include "engine/interp/exec_levels.h"
#include "engine/interp/kept_lines.h"
#include "engine/interp/macro_subst.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/scope_guard.h"
#include "engine/interp/str_copy.h"
#include "engine/interp/tokenizer.h"
#include "engine/interp/trace_lines.h"
#include "engine/matrix/stored_results.h"
#include "engine/matrix/matrix_store.h"
#include "engine/output/ostream.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/condition_tests.h"
#include "engine/system/line_input.h"
#include "engine/system/numeric_limits.h"
#include "engine/system/settings.h"
#include "engine/system/system_services.h"

namespace {
char line_buf_default[LINE_BUF_DEFAULT];

// Whether the line in line_buf came from a program body (then it gets no
// return-code line and is substituted under the program rules).
bool line_from_program = false;

int read_input_line(int mode);

}  // namespace

void cmd_word_set(const char *token)
{
    str_copy_bounded(cmd_word, token, static_cast<int>(sizeof cmd_word));
}

char *line_buf = line_buf_default;
int line_buf_size = LINE_BUF_DEFAULT;
Tokenizer cmd_tok;
char cmd_word[CMD_WORD_MAX + 1];
int last_rc = 0;

uint8_t engine_executing = 0;
uint8_t gui_run_active = 0;
uint8_t gui_drain_suppressed = 0;
uint8_t exit_requested = 0;
uint8_t exit_system = 0;
uint8_t cmd_execute = 1;
uint8_t in_loop = 0;
uint8_t loop_exit = 0;
uint8_t else_state = 0;
uint8_t in_program = 0;
uint8_t line_expanded = 0;
uint8_t level_start_quiet = 0;

int break_enabled = 1;
int break_off = 0;
int break_stash = 0;
int rc_captured = 0;
double rmsg_time_value = 0.0;
int scratch_var_floor = 0;
int by_state = 0;
int by_last_group = 1;

int exec_depth = 0;
int trace_base = 0;
std::FILE *input_file = nullptr;
uint8_t input_eof = 0;
int program_line = 0;
char cur_program[PROGRAM_NAME_SIZE];
char cur_owner[PROGRAM_NAME_SIZE];
uint8_t in_class_program = 0;
void *cur_program_entry = nullptr;

bool line_passed_over(const char *line)
{
    while (*line == ' ')
        ++line;
    return *line == '\0' || *line == '*';
}

int read_next_line(bool from_program, int mode)
{
    for (;;) {
        if (from_program && in_program) {
            if (program_body_next() != 0)
                return 1;
            line_from_program = true;
            if (trace)
                trace_show_line(0);
        } else {
            line_from_program = false;
            if (int rc = read_input_line(mode))
                return rc;
        }

        if (line_passed_over(line_buf))
            continue;
        tok_init(&cmd_tok, line_buf);
        return 0;
    }
}

namespace {
// The keyboard or do-file branch of read_next_line: 0 a line, 1 none.
int read_input_line(int mode)
{
    if (input_file && out_break)
        return 1;
    uint8_t busy = engine_busy;
    engine_busy = 0;
    int n = input_line_read(line_len_max, true, false, mode);
    // A modal operation of the windowed program may still be running.
    while (engine_busy)
        drain_gui_events();
    engine_busy = busy;
    if (n < 0)
        return 1;
    if (input_file && input_eof)
        return 1;
    return 0;
}
}  // namespace

int run_next_command()
{
    uint8_t busy = engine_busy;
    engine_busy = 1;
    by_last_group = 1;
    by_state = 0;
    break_stash = 0;
    out_break = 0;
    exit_requested = 0;

    TimeStamp start{};
    if (rmsg)
        timestamp_take(&start, false);
    else
        start.hour = -1;

    // A line run from what was kept of it needs only the dispatcher's
    // aftermath.
    kept_line_start();
    bool ran_kept = false;
    if (!line_from_program) {
        line_expanded = is_block_command(&cmd_tok) ? 0 : 1;
        // A loop command substitutes its own header.
        last_rc = line_expanded ? macro_expand_cmdline() : 0;
    } else if (!cmd_execute) {
        last_rc = 0;
    } else if (!trace && kept_line_run(&last_rc)) {
        ran_kept = true;
    } else if (trace && traceexpand) {
        uint32_t before = line_hash(line_buf);
        last_rc = macro_expand_cmdline();
        if (line_hash(line_buf) != before)
            trace_show_line(1);
    } else {
        last_rc = macro_expand_cmdline();
    }

    if (last_rc == 0 || ran_kept) {
        if (!ran_kept) {
            // A do-file or program run by this command reads lines of its
            // own; the return-code line is this line's.
            const bool from_program = line_from_program;
            cmd_word_set(tok_get(&cmd_tok, tok_delims));
            last_rc = cmd_dispatch();
            line_from_program = from_program;
        }
        drop_scratch_vars();
        if (exit_requested) {
            if (exit_system)
                exit_program(0);
            exit_requested = 0;
            engine_busy = busy;
            return 0;
        }
    }
    post_command_line(start);
    engine_busy = busy;
    return 1;
}

void post_command_line(const TimeStamp &start)
{
    int secs = 0;
    int hundredths = 0;
    TimeStamp now{};
    if (rmsg) {
        timestamp_take(&now, true);
        if (start.hour != -1)
            timestamp_hundredths(start, now, &secs, &hundredths);
    }
    auto timing = [&] {
        char text[96];
        std::snprintf(text, sizeof text, " t=%d.%02d %d:%02d:%02d\n", secs, hundredths, now.hour,
                      now.minute, now.second);
        out_text(text);
        rmsg_time_value = (secs * 100 + hundredths) / 100.0;
    };

    // The caller of a program reports its code once.
    if (line_from_program) {
        out_class = OUT_TEXT_DONE;
        return;
    }
    if (last_rc == 0) {
        out_class = OUT_TEXT_DONE;
        if (rmsg) {
            out_text("r;");
            timing();
        }
        return;
    }
    if (last_rc == 1) {
        out_class = OUT_ERROR;
        out_apply_class();
        ostream_more_reset(results_stream);
        out_tagl("{hline 2}Break{hline 2}\n");
    }
    out_class = OUT_TEXT_DONE;
    out_apply_class();
    char text[80];
    std::snprintf(text, sizeof text, "{search r(%d), local:r(%d);}", last_rc, last_rc);
    out_tagl(text);
    if (rmsg)
        timing();
    else
        out_newline();
}

int exec_command_text(const char *text)
{
    // The outer command goes on reading its own line afterwards.
    Tokenizer saved;
    tok_save(&cmd_tok, &saved);
    auto restore = on_scope_exit([&] { tok_restore(&cmd_tok, &saved); });

    // A text that does not fit is refused rather than cut: a cut command
    // could do something other than what was asked.
    size_t len = std::strlen(text);
    if (len >= static_cast<size_t>(std::min(line_max, line_buf_size)))
        return error(920);
    std::memcpy(line_buf, text, len + 1);
    tok_init(&cmd_tok, line_buf);
    cmd_word_set(tok_get(&cmd_tok, tok_delims));
    ostream_more_reset(main_results_stream);
    int rc = cmd_dispatch();
    drop_scratch_vars();
    out_flush();
    return rc;
}

int run_command_line(const char *text, int *rc_out, bool echo)
{
    if (engine_busy || engine_executing || gui_run_active)
        return 0;
    if (echo) {
        out_class = OUT_INPUT;
        out_text(text);
        out_newline();
        out_flush();
    }
    int saved_rate = pollrate;
    int saved_coarse = pollrate_coarse;
    int saved_time = polltime;
    pollrate = pollrate_coarse = polltime = POLL_SUSPENDED;
    gui_drain_suppressed = 1;
    gui_run_active = 1;

    int rc = exec_command_text(text);
    if (rc_out)
        *rc_out = rc;
    drop_scratch_vars();
    out_flush();

    pollrate = saved_rate;
    pollrate_coarse = saved_coarse;
    polltime = saved_time;
    gui_run_active = 0;
    gui_drain_suppressed = 0;
    return 1;
}

bool is_block_command(Tokenizer *tok)
{
    TokenPos pos;
    tok_save_pos(tok, &pos);
    bool block = false;
    for (;;) {
        const char *w = tok_get(tok, tok_delims);
        // A colon after a prefix is read as the next word and ends the test.
        if (abbrev_match(w, "capture", 3) || abbrev_match(w, "noisily", 1) ||
            abbrev_match(w, "quietly", 1))
            continue;
        block = abbrev_match(w, "forvalues", 4) || abbrev_match(w, "foreach", 7) ||
                abbrev_match(w, "while", 2);
        break;
    }
    tok_restore_pos(tok, &pos);
    return block;
}

uint32_t line_hash(const char *text)
{
    uint32_t h = 0;
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(text); *p; ++p)
        h = h * 31u + *p;
    return h % 1997333137u;
}

void cmd_state_reset()
{
    cond_eval_take();
    scratch_var_floor = cur_K;
    parse_record_reset_specs(&cmd_parse);
    matrix_namespace = MATNS_ESTIMATION;
    out_class = OUT_RESULT;
}

void drop_scratch_vars()
{
    if (dsa_current && cur_K > scratch_var_floor && scratch_var_floor >= 0)
        dsa_keep_vars(dsa_current, scratch_var_floor, false);
}

int push_cmd(int)
{
    const char *rest = tok_peek_nonblank(&cmd_tok);
    // The console program keeps no history: push accepts its line only.
    if (cmd_table_windowed && *rest)
        review_add(rest, 0);
    return 0;
}

void queue_command_keys(const char *text, bool no_prefix)
{
    if (!no_prefix)
        gui_putkey(255);
    gui_putstr(text);
    gui_putkey(13);
}

int set_break_enabled(int on)
{
    int before = break_enabled ? 1 : 0;
    on = on ? 1 : 0;
    if (on == before)
        return before;
    if (!on) {
        break_stash = out_break;
        out_break = 0;
        break_enabled = 0;
        break_off = 1;
    } else {
        out_break = break_stash;
        break_stash = 0;
        break_enabled = 1;
        break_off = 0;
    }
    return before;
}
