// Listings of stored results (return list, ereturn list, sreturn list) and
// the stamp words that group them.
//
// A listing shows the visible results (stamp -1) without a heading; with
// the option all every stamp follows in ascending order under its heading
// (Hidden, Historical, Category #). Names are written as r(name), e(name)
// or s(name) in a column that puts the separator in column 24.
//
// Needs: the stores, the matrix listing's matrices section, UTF-8 widths,
// the linesize setting, number formatting.
#pragma once

int result_list_cmd(int store);
void result_name_column(const char *name, int store, char sep);
int result_list_matrix_line(int store, const char *name, int rows, int cols);

// Stamp words: visible -1, hidden 98, historical 10000, a version v*100.
char *result_stamp_text(char *buf, int stamp);
int result_stamp_from_text(const char *text);
// Reads an optional stamp prefix from cmd_tok: the current word w (already
// read) is replaced by the word after the prefix. 0 or 198.
int result_stamp_parse(int *stamp, char *word, int wordsize);
