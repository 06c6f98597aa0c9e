// infile using dictfile: fixed-column data read by a dictionary, a short
// text file that declares the variables (type, name, value-label name,
// input format, label) and where each field lies. The data follow the
// dictionary, or lie in the file it names or in the file of using(). The
// dictionary's lines are shown as they are read; a failure removes the
// variables declared so far (value labels stay).
//
// Needs: the record reader and reading pass (raw_reader.h), the parse
// record, variable creation and labels.
#pragma once

// The body reached from infile when its first word is "using"; the command
// tokenizer stands just after that word.
int infile_dct_cmd();
