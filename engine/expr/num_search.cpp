#include "engine/expr/num_search.h"

#include "console/frontend.h"
#include "engine/interp/command_table.h"
#include "engine/interp/output_prims.h"
#include "engine/system/settings.h"

// Only the windowed program has events to let through; both programs stop
// a search on Break.
bool num_poll_break() {
    if (cmd_table_windowed && ++out_suppressed_count >= pollrate) pump_gui_events();
    return out_break != 0;
}

void num_poll_coarse() {
    if (cmd_table_windowed && ++out_suppressed_count >= pollrate_coarse) pump_gui_events();
}
