#include "engine/interp/shell_escape.h"

#include "console/shell_terminal.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/tokenizer.h"
#include "engine/system/shell_escape_cmd.h"
#include "engine/system/startup.h"
#include "engine/system/system_services.h"

namespace {

const char *rest_after_blanks()
{
    const char *p = tok_rest(&cmd_tok);
    while (*p == ' ')
        ++p;
    return p;
}

}  // namespace

int shell_cmd(int)
{
    const char *tok = tok_get(&cmd_tok, tok_delims);
    if (tok[0] == '!') {
        if (by_state != 0)
            return error(190);
        return xshell_run(rest_after_blanks());
    }
    tok_unget(&cmd_tok);
    if (by_state != 0)
        return error(190);
    const char *rest = rest_after_blanks();
    // On a terminal the command (or a shell) gets the terminal itself.
    if (!plain_output)
        return console_shell_terminal(rest);
    // Without a terminal there is nobody to talk to an interactive shell.
    if (*rest == '\0')
        return error(8002);
    out_class = OUT_TEXT;
    out_apply_class();
    return shell_run(rest);
}

int xshell_cmd(int)
{
    if (by_state != 0)
        return error(190);
    return xshell_run(rest_after_blanks());
}

int winexec_cmd(int)
{
    if (by_state != 0)
        return error(190);
    const char *rest = rest_after_blanks();
    if (*rest == '\0')
        return error(198);
    return winexec_run(rest);
}
