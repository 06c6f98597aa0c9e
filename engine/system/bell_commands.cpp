#include "engine/system/bell_commands.h"

#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/tokenizer.h"
#include "engine/output/ostream.h"

namespace {

// 190 under by, 198 with arguments, else 0.
int check_plain() {
    if (by_state != 0) return error(190);
    if (*tok_peek_nonblank(&cmd_tok) != '\0') return error(198);
    return 0;
}

}  // namespace

int beep_cmd(int) {
    if (int rc = check_plain()) return rc;
    os_beep();
    return 0;
}

int more_cmd(int) {
    if (int rc = check_plain()) return rc;
    if (results_stream) ostream_more_prompt(results_stream);
    return out_break;
}

void os_beep() {}
