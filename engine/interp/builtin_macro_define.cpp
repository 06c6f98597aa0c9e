#include "engine/interp/builtin_cmds.h"

#include "engine/interp/macro_cmd.h"

// The rows of local (1), global (2) and c_local (7) pass their target as
// the row's mode.
int macro_define_cmd(int scope)
{
    return macro_define(scope, -1);
}
