// Estimation-result holds: `_estimates hold|unhold|dir|drop|clear`.
//
// A program that must run an estimation command without losing the user's
// results sets them aside under a name and later puts them back or drops
// them. The hold table has ESTHOLD_SLOTS slots; the last one is kept for
// holds made with the estsystem option. A hold made with restore comes back
// automatically when the level that made it ends (the level records the
// caller's mark); holds under temporary names go when their level ends.
//
// The held results wait in the slot's pool kinds of the stored-results
// store; the sample marker "(e)" waits as a byte variable under the hold's
// e(sample) name (a copy with copy), which takes the name "(e)" again on
// restore and goes when the hold is dropped.
//
// Needs: the tokenizer, name checks, variable lookup and renaming, the
// parse record and option readers, r() and e() results, the temporary
// names of engine/system.
#pragma once
#include <cstdint>

constexpr int ESTHOLD_SLOTS = 301;
constexpr int ESTHOLD_SYSTEM_SLOT = ESTHOLD_SLOTS - 1;

// Slot plus one of the hold to restore when the running level ends; 0 none.
extern int32_t esthold_auto;
// 1 when some hold has a temporary name.
extern uint8_t esthold_temp;

// Dispatcher handlers: _estimates, and estimates of old versions (the
// ereturn subcommands, then hold, unhold, dir and drop).
int estimates_cmd(int mode);
int estimates_old_cmd(int mode);
// Puts the results of slot back and frees it (nothing for a free slot).
void esthold_restore(int slot);
// Drops the holds under temporary names made since mark.
void esthold_drop_level(int mark);
// Drops every hold.
void esthold_clear_all();
