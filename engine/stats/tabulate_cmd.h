// The handler behind tabulate (mode 0) and oneway (mode 1): parses the
// common syntax, checks the number of variables and runs the one-way or
// two-way frequency table. r() never keeps stale results: whatever road
// runs, results it did not post are cleared.
//
// Needs: tab_oneway.h, tab_twoway.h, oneway_cmd.h, the parse record, r().
#pragma once

int tabulate_cmd(int is_oneway);
