// The internal _s57 command: checks of engine services from the command
// language. `_s57 ufile` drives one buffered dataset file stream held
// between commands; `_s57 sortvar0` probes the index sort; `_s57 strL`
// shows the strL store's counters and the sharing of a cell's value, and
// checks its reference list and a cell's chain.
// Words are matched exactly; results go to r().
//
// Needs: the dataset file stream, the index sort, the strL counters, r().
#pragma once

// Longest string `_s57 ufile write` takes.
constexpr int S57_WRITE_MAX = 9999;

int s57_cmd(int mode);
