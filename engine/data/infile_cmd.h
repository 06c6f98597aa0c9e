// infile varlist using file: free-format data, values separated by blanks
// or commas, read observation after observation (or variable after
// variable with byvariable(#)) into new variables of an empty dataset. Once
// a comma has separated two values, a line end also ends a field, so a
// missing last value of a line reads as missing. "infile using" is the
// dictionary form (infile_dct.h).
//
// Needs: the parse record (new-variable lists with _skip), the dataset
// store, value labels, raw_text_to_number.
#pragma once

// Longest token kept by the one-pass reader, and before version 13.
constexpr int FREE_TOKEN_PIPE_MAX = 2047;
constexpr int FREE_TOKEN_OLD_MAX = 245;

int infile_cmd(int mode);
