#include "engine/interp/prefix_cmds.h"

#include <cstring>

#include "engine/interp/dispatch.h"
#include "engine/interp/execute.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/tokenizer.h"
#include "engine/system/settings.h"

namespace {

// The rest of a prefix command's line is a command of its own.
int dispatch_rest()
{
    cmd_word_set(tok_get(&cmd_tok, tok_delims));
    int rc = cmd_dispatch();
    drop_scratch_vars();
    return rc;
}

// One ":" right after the prefix word is skipped.
void skip_prefix_colon()
{
    const char *t = tok_get(&cmd_tok, tok_delims);
    if (std::strcmp(t, ":") != 0)
        tok_unget(&cmd_tok);
}

}  // namespace

int capture_cmd(int)
{
    skip_prefix_colon();
    uint8_t saved = out_quiet_level;
    out_quiet_level = QUIET_CAPTURE;
    int rc = dispatch_rest();
    out_quiet_level = saved;
    // capture absorbs a Break as well as an error.
    if (cmd_execute) {
        rc_captured = rc;
        break_stash = 0;
        out_break = 0;
    }
    return 0;
}

int quietly_cmd(int mode)
{
    uint8_t before = out_quiet_level;
    uint8_t level = before;
    if (cmd_execute) {
        if (mode == 1)
            level = before == QUIET_CAPTURE ? before : static_cast<uint8_t>(QUIET_QUIETLY);
        else
            level = version_in_force < 220 ? 0 : level_start_quiet;
    }
    out_quiet_level = level;
    skip_prefix_colon();
    int rc = dispatch_rest();
    // A command that changed the level itself keeps its change.
    if (out_quiet_level == level)
        out_quiet_level = before;
    return rc;
}

int break_prefix_cmd(int mode)
{
    int before = set_break_enabled(mode);
    int rc = dispatch_rest();
    set_break_enabled(before);
    return rc;
}

int varabbrev_cmd(int mode)
{
    uint8_t before = varabbrev;
    varabbrev = mode == 0 ? 1 : 0;
    int rc = dispatch_rest();
    varabbrev = before;
    return rc;
}
