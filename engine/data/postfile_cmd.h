// postfile, post, postclose and postutil: named, buffered writers of new
// datasets. postfile writes an empty dataset with the declared variables;
// post evaluates one expression per variable into a buffered row; a full
// block, postclose, postutil clear, a failing post and the exit append the
// rows to the file and rewrite its count and closing sections.
//
// Promise: the file on disk is always a complete dataset holding every
// observation flushed so far. A block that cannot be written is reported
// and the file is put back to the observations it held before; it is
// never deleted.
//
// Needs: the dataset-file writer, the expression compiler, the parse record.
#pragma once

int postfile_cmd(int mode);
int post_cmd(int mode);
int postclose_cmd(int mode);
int postutil_cmd(int mode);
// Appends the buffered rows of the named postfile to its file; 0 or the code.
int post_flush_named(const char *name);
// Flushes and closes every open postfile (the exit calls it).
void postfile_close_all();
