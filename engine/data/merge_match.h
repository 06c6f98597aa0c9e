// _merge: matches a dataset file to the data in memory, by key variables
// that both are sorted by, or observation by observation without keys. It
// adds the byte variable _merge (1 master only, 2 using only, 3 matched,
// 4 missing master values updated, 5 conflicting values), can update or
// replace master values, checks that keys identify observations when asked
// and leaves the five counts in a local macro (tabulate()).
//
// Runs on the merge engine (merge_engine.h) and keeps its promise: a failed
// merge leaves the master as it was.
#pragma once

int merge_cmd(int mode);
