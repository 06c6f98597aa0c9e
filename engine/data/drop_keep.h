// Emptying and reloading the current dataset, and dropping the variables of
// a parsed list. The drop and keep commands build on these.
#pragma once

struct ParseRecord;

// The interpreter's sortlist_cut (the sort list ends at the first listed
// variable), plugged in by the interpreter; while null drop_varlist cuts
// the current store's sort list itself.
extern void (*sortlist_cut_hook)(ParseRecord *pr);

// Empties the current dataset: variables, observations, characteristics,
// variable labels, calendars, file name, label and sort order; value labels
// too when drop_labels is set.
void dataset_clear(bool drop_labels);
// Drops the variables of the record's list (keep: every other variable but
// "(e)"; the list becomes the variables dropped). "(e)" goes only with every
// other variable, and then the whole dataset is cleared. 0, 909 (no mask),
// 1000 (more variables than maxvar) or the store's code.
int drop_varlist(ParseRecord *pr, bool keep);
int drop_varlist_masked(ParseRecord *pr, bool keep, unsigned char *mask);
// A whole new dataset was just loaded. Returns 1.
int dataset_note_changed();
