// The input command: observations typed line by line (keyboard or do-file)
// until a line beginning with "end". New variable names create variables;
// without them the lines append observations to every variable.
//
// Needs: the parse record, the dataset store, value labels, the line reader
// of the interpreter (read_next_line), text_to_number.
#pragma once

struct ValueLabel;

int input_cmd(int mode);
int input_run(const ValueLabel ***labels);
int input_rows_new_vars(int first, int last, int obs, const ValueLabel **labels,
                        bool automatic);
int input_varlist_all(int first, int last);
