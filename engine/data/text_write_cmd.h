// outfile and outsheet: the dataset (a variable list, an in range and an if
// condition of it) written as text. outfile pads values to their display
// widths and wraps lines at 78 columns, or writes comma-separated fields, or
// starts the file with a dictionary that infile reads back; outsheet writes
// one delimited line per observation after a line of names.
//
// Numbers are always written with a decimal point. A failed write removes
// the partial file and returns 699.
//
// Needs: the parse record and options, the dataset store, display formats
// and value labels, the file-error reporter.
#pragma once

// Lines of outfile wrap before this column.
constexpr int OUTFILE_WRAP = 78;
// outsheet flushes its line buffer before it would pass this many bytes.
constexpr int OUTSHEET_LINE_BUF = 5307;

int outfile_cmd(int mode);
int outsheet_cmd(int mode);
