#include "engine/output/more_switch.h"

#include "engine/output/ostream.h"
#include "engine/system/settings.h"

uint8_t more_off_flag = 0;

void more_set(int off)
{
    more_off_flag = static_cast<uint8_t>(off);
    more_setting = off == 1 ? 0 : 1;
    // Paging is a setting of the Results window's stream, not of a stream
    // that output is redirected to for a while.
    if (main_results_stream)
        main_results_stream->more_on = off == 1 ? 0 : 1;
}

void more_set_off(int off)
{
    if (off == more_off_flag)
        return;
    more_set(off);
}

int more_get() { return main_results_stream ? main_results_stream->more_on : 0; }
