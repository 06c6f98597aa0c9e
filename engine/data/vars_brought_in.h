// Variables a command brings into the dataset.
//
// After each command the dispatcher drops the variables beyond the
// scratch-variable floor: the floor is the variable count when the command
// began, so whatever a command adds is taken for its own scratch work unless
// the command says otherwise. A command that loads, restores, merges,
// appends or reads variables from text, or makes new ones for the user,
// calls `ds_vars_brought_in` once the dataset holds its result (and before
// it returns, also on a partial result it keeps): every variable then in the
// dataset survives the command, any prefix around it and the end of the
// level that ran it. Without the call, a command that replaces the dataset
// keeps only as many variables as there were when it began.
//
// The noted variable count is the caller's business (ds_vars_noted):
// loading and restoring set the data-changed number themselves.
//
// Needs: the scratch floor of the command loop, the dataset's variable count.
#pragma once

void ds_vars_brought_in();
