#include "console/console_commands.h"

#include "engine/interp/output_prims.h"

int console_view_cmd(int) {
    out_error("the -view- command is not available under Kelvo(console)");
    out_newline();
    return 199;
}

int console_nothing_cmd(int) { return 0; }
