// infix: fixed-column text data into an empty dataset, the columns typed
// on the command line (infix id 1-3 str name 4-13 using file) or kept in a
// file that begins "infix dictionary". Every failure before the reading pass
// leaves an empty dataset.
//
// Needs: the record reader and reading pass (raw_reader.h), the parse
// record, variable creation.
#pragma once

int infix_cmd(int mode);
