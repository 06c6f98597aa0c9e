// Puts the variables of a parsed variable list at the front of the current
// dataset in the order listed (the step of _order that does the moving).
// Repeats are dropped from the list first, keeping each first mention; the
// moves keep the record's variable numbers in step with the dataset.
// Every comparison, shift and move counts one poll step; Break is not read.
//
// Needs: dsa_move_var (dsa_shrink.h), the parse record, and the poll step
// of num_poll_break (engine/expr/num_search.h), whose Break answer is unused.
#pragma once

struct ParseRecord;

// Always 0.
int varlist_move_first(ParseRecord *rec);
