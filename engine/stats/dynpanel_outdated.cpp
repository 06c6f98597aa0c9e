// The retired dynamic-panel command words (see the header).
#include "engine/stats/dynpanel_outdated.h"

#include "engine/interp/output_prims.h"

int xtab_outdated_cmd(int) {
    out_class = OUT_ERROR;
    out_text("you are using an outdated version of xtabond\n");
    out_text("    to update your ado-files, type -update ado- at the Kelvo prompt.\n");
    return XTAB_RC_OUTDATED;
}
