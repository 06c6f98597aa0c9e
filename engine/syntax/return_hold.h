// _return hold | restore | drop | dir: setting the current r() results
// aside under a name and bringing them back.
//
//   _return hold name            r() moves into the hold and is then empty
//   _return restore name [, hold]  r() comes back (a copy with hold)
//   _return drop name | _all
//   _return dir
//
// At most RETURN_HOLDS_MAX holds exist at a time; each is a pool entry of
// kind RETURN_HOLD_KIND named by the hold name whose user word is its index.
// Holds made under temporary names are released when the level that made
// them ends.
//
// Needs: the tokenizer, name checks, the parse record and option readers,
// the pool, r() results, the temporary names of engine/system.
#pragma once

constexpr int RETURN_HOLDS_MAX = 10;
constexpr int RETURN_HOLD_KIND = 38;

// Dispatcher handler.
int return_hold_cmd(int mode);
// Releases the holds whose names are temporary names made since mark.
void return_hold_drop_since(int mark);
