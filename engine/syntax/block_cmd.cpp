#include "engine/syntax/block_cmd.h"

#include <cstring>

#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/tokenizer.h"
#include "engine/output/text_ops.h"
#include "engine/system/settings.h"

namespace {

// Blocks keep the newer header and body rules from this version on.
constexpr int16_t VERSION_BLOCK_RULES = 800;

// Runs the lines of a block after its header: 0, the first failing line's
// code, 1 after Break, 198 when the input ends first. `exit` ends the block
// at once with the request kept.
int run_body(bool missing_brace_is_error)
{
    const uint8_t saved_execute = cmd_execute;
    const uint8_t saved_exit = loop_exit;
    const uint8_t saved_else = else_state;
    int rc = 0;
    for (;;) {
        if (out_break) {
            cmd_execute = 0;
            rc = 1;
        }
        if (read_next_line(true, 0) != 0) {
            if (rc == 0 && missing_brace_is_error)
                rc = err_close_brace_missing();
            break;
        }
        const BlockLine kind = block_line_kind(line_buf);
        if (kind == BLOCK_LINE_CLOSE_WITH_TEXT && rc == 0)
            rc = err_code_after_brace('}');
        if (kind == BLOCK_LINE_CLOSE || kind == BLOCK_LINE_CLOSE_WITH_TEXT)
            break;
        if (kind == BLOCK_LINE_EMPTY)
            continue;
        if (run_next_command() == 0) {
            exit_requested = 1;
            cmd_execute = saved_execute;
            else_state = saved_else;
            return 0;
        }
        if (last_rc != 0) {
            cmd_execute = 0;
            rc = last_rc;
        }
    }
    // A continue or break inside keeps the rest of the loop body scanned.
    if (!(saved_exit == 0 && loop_exit != 0))
        cmd_execute = saved_execute;
    else_state = saved_else;
    return rc;
}

}  // namespace

BlockLine block_line_kind(const char *line)
{
    const char *p = skip_blanks_tabs(line);
    if (*p == '}')
        return *skip_blanks_tabs(p + 1) != '\0' ? BLOCK_LINE_CLOSE_WITH_TEXT : BLOCK_LINE_CLOSE;
    return *p == '\0' ? BLOCK_LINE_EMPTY : BLOCK_LINE_COMMAND;
}

int block_cmd(int)
{
    return version_in_force >= VERSION_BLOCK_RULES ? block_run() : block_run_old();
}

int block_run()
{
    if (*tok_peek_nonblank(&cmd_tok) != '\0')
        return err_code_after_brace('{');
    return run_body(true);
}

int block_run_body()
{
    return run_body(true);
}

int block_run_old()
{
    const uint8_t saved_execute = cmd_execute;
    const uint8_t saved_exit = loop_exit;
    const uint8_t saved_else = else_state;
    int rc = 0;

    // The text after the header's "{" is the block's first line.
    char *open = std::strchr(line_buf, '{');
    if (open)
        *open = ' ';
    bool first = true;
    for (;;) {
        if (!first) {
            if (read_next_line(true, 0) != 0)
                break;
        }
        first = false;
        if (out_break) {
            cmd_execute = 0;
            rc = 1;
        }
        bool last = false;
        bool quoted = false;
        for (char *p = line_buf; *p; ++p) {
            if (*p == '"') {
                quoted = !quoted;
            } else if (!quoted && *p == '{') {
                break;
            } else if (!quoted && *p == '}') {
                *p = '\0';
                last = true;
                break;
            }
        }
        if (*skip_blanks_tabs(line_buf) != '\0') {
            tok_init(&cmd_tok, line_buf);
            if (run_next_command() == 0) {
                exit_requested = 1;
                cmd_execute = saved_execute;
                else_state = saved_else;
                return 0;
            }
            if (last_rc != 0) {
                cmd_execute = 0;
                rc = last_rc;
            }
        }
        if (last)
            break;
    }
    if (!(saved_exit == 0 && loop_exit != 0))
        cmd_execute = saved_execute;
    else_state = saved_else;
    return rc;
}
