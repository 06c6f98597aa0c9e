#include "engine/interp/break_poll.h"

#include "console/frontend.h"

void break_poll_pump(int *counter) {
    *counter = 0;
    pump_gui_events();
}
