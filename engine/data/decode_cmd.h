// decode numvar, generate(newvar) [maxlength(#)], and the listing helpers
// that list-like commands share.
#pragma once
struct ParseRecord;
struct ValueLabel;

int decode_cmd(int mode);
// The value label of each list entry (null without with_labels or when
// none); the array is the caller's (free with std::free). 0, 103 or 909.
int varlist_value_labels(ParseRecord *rec, bool with_labels, ValueLabel ***out);
// Columns for observation numbers up to n.
int obs_number_width(int n);
int varlist_heading(ParseRecord *rec, bool obs_column);
void obs_drop_marked_var(int v);
