// discard: drops the automatically loaded programs and the engine state that
// is rebuilt on demand (saved parses, calendars, string lists, stored
// results, S_E_ globals). The dataset, value labels, other global macros,
// matrices and scalars stay.
//
// Needs: the pool, the macro store, stored results, the program store.
#pragma once

int discard_cmd(int mode);
// The drop sequence of discard without its parse.
void discard_state();
