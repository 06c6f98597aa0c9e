// Blocks: the "{" command and the two body runners that if, while, foreach
// and forvalues use. A runner reads the lines after a block header up to the
// matching "}" and runs them; after a failing line (or Break) the rest is
// only scanned, so nested braces still match. A continue or break requested
// inside keeps scan mode alive for the enclosing loop body.
//
// Needs: the line reader and command runner (execute.h), errors, the output
// primitives.
#pragma once

// Handler of the "{" command.
int block_cmd(int mode);
// Body runners, called with cmd_tok just after the "{" of the header line:
// 0 or the first failing line's code (198 for a missing "}", 1 for Break).
int block_run();
int block_run_old();
// The body of a block whose header was already checked (loops re-run it).
int block_run_body();
// What a body line (as read) is to the runner: nothing to run, the closing
// "}", a "}" with more after it (an error), or a command.
enum BlockLine { BLOCK_LINE_EMPTY, BLOCK_LINE_CLOSE, BLOCK_LINE_CLOSE_WITH_TEXT, BLOCK_LINE_COMMAND };
BlockLine block_line_kind(const char *line);
