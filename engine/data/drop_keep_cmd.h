// The drop and keep commands: variables (drop varlist, keep varlist) or
// observations (drop if/in, keep if/in, by allowed), and drop _all.
// The variable half and the clear sequence live in drop_keep.h.
//
// Needs: the standard parse record, the dataset store's masks and
// compaction, the change counters, the by state of the interpreter.
#pragma once

struct ParseRecord;

// Handler of both commands (mode 1: keep).
int drop_keep_cmd(int keep);
// The observation half, on cmd_parse's range and if condition and by_state.
int obs_drop_keep(bool keep);
