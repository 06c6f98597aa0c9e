// The do-file statement reader.
//
// `dofile_read_statement` reads the next statement of an open do-file: it
// removes comments (`//` after a blank or at the start, nested `/* */`; `*`
// lines are the interpreter's), joins lines continued by `///`, ends the
// statement at the line end or, under `#delimit ;`, at a ';' outside double
// quotes, expands tabs, and echoes every physical line it consumes as text
// in the current output class, continuation lines marked "> ". The prompt
// before the first line is the caller's.
//
// Needs: the output primitives, the interpreter's current do-file.
#pragma once
#include <cstdio>

// Echo lines are written out in pieces of at most this many characters.
constexpr int DOFILE_ECHO_MAX = 500;

// The statement's length in line (terminated; at most size - 1 bytes), or 0
// with line empty and *at_end set when the file ends or the statement is too
// long. semicolon: the current delimiter (0 line end, 1 ';'). Lines are
// echoed only when file is the do-file being run (`input_file`).
int dofile_read_statement(char *line, std::FILE *file, int size, int semicolon, int *at_end);

// A statement of the do-file being run that did not fit ends the file
// early: its statements after that were skipped, so the file's level fails
// with this code (the message was written when reading stopped).
constexpr int DOFILE_RC_TOO_LONG = 1004;
// 1 once after a statement of the running do-file was too long; cleared.
int dofile_overflow_take();
