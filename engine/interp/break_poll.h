// Polling for Break in long loops.
//
// A loop keeps its own counter (starting at 0) and calls break_poll(&counter)
// once per step; at the poll interval (`pollrate`, or `pollrate_coarse` for
// the per-value loops of file reads) the front end's events are let through,
// which is where a Break is seen, and the counter starts again. Both return 1
// when they let events through (then `out_break` is worth a look), else 0.
// The check is inline because it runs once per observation.
//
// `BreakPoller` is the loop-step form: step() polls and returns `out_break`,
// so a loop leaves as soon as a Break is seen.
//
// Needs: the poll settings of engine/system, the front end's event pump, the
// output primitives (out_break).
#pragma once

#include "engine/interp/output_prims.h"
#include "engine/system/settings.h"

// Lets the front end's events through and sets *counter back to 0.
void break_poll_pump(int *counter);

inline int break_poll(int *counter) {
    if (++*counter < pollrate) return 0;
    break_poll_pump(counter);
    return 1;
}
inline int break_poll_coarse(int *counter) {
    if (++*counter < pollrate_coarse) return 0;
    break_poll_pump(counter);
    return 1;
}

struct BreakPoller {
    int count = 0;
    bool coarse = false;
    int step() {
        if (coarse) break_poll_coarse(&count);
        else break_poll(&count);
        return out_break;
    }
};
