// debug [section]: diagnostic dumps of internal state in sections (basic
// counters, type sizes, the terminal description, memory, the pool map, the
// stack position). Each section's body comes from the module owning the
// state; this command chooses sections and writes their header lines.
//
// Needs: the terminal description, the pool, the memory tracker, settings.
#pragma once

int debug_cmd(int mode);
void debug_sizes();
// The terminal section: returns out_break when the user stopped the output.
int debug_term();
