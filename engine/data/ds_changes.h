// Change bookkeeping of the current dataset: the data-changed number (0 while
// the data equal what was last loaded or saved, else 1..32766, wrapping back
// to 1), nine change counters the front end's views compare, two refresh
// flags and the noted number of variables. Changes through temporary
// variables (names beginning "(" or "__"; "_" before version 11.1) do not
// count as changes of the data.
#pragma once
#include <cstdint>

extern int ds_changed;
// The nine counters, in this order.
extern int ds_obs_count;
extern int ds_change_count;
extern int ds_varlabel_count;
extern int ds_vallabel_count;
extern int ds_format_count;
extern int ds_sort_count;
extern int ds_char_count;
extern int ds_snapshot_count;
extern int ds_rename_count;
extern uint8_t ds_refresh_data;
extern uint8_t ds_refresh_vars;
extern int ds_vars_seen;

// Advances ds_changed with its wrap (32766 -> 1).
void ds_changed_bump();
// All nine counters up by one and both refresh flags set.
void ds_counters_bump_all();
int ds_var_changed(int var);
int ds_vars_noted(int nvars);
