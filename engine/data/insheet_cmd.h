// insheet: reads a delimited text file (as spreadsheets write it) into an
// empty dataset. The delimiter is found from the first rows unless given,
// the first row is taken for variable names when a column is numeric below
// it and a string with it, and every column gets the narrowest storage type
// that holds all its values.
//
// Quoted fields may hold the delimiter and line ends (read as blanks); a
// doubled double quote inside a quoted field stands for one double quote.
// The file is read once into memory and scanned twice: once for the shape
// and the types, once for the values.
//
// Needs: the parse record and options, the dataset store, storage types,
// variable names and labels.
#pragma once

// Longest field text kept; longer fields are cut without notice.
constexpr int SHEET_FIELD_MAX = 2045;
constexpr int SHEET_FIELD_MAX_OLD = 244;

int insheet_cmd(int mode);

// Turns a heading into a valid variable name in place (keep_case keeps
// capitals): 1 when the result is a valid name, 0 otherwise.
int text_to_varname(char *text, bool keep_case);
