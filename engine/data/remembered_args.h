// Two routines other commands call:
// - cmd_args_remember keeps, per command word, the arguments the command
//   was last typed with, and gives them back when it is typed without any:
//   the line becomes "cmd remembered-arguments" (added to the review
//   history outside programs) and the tokenizer is pointed at them.
// - line_copy_sink is the line callback of the paginated text printer: a
//   finished line (its first two bytes its length, little-endian, counting
//   those two bytes) is copied into the printer's line buffer.
//
// Needs: the command tokenizer and line buffer, the named-object pool, the
// review history.
#pragma once

void cmd_args_remember(const char *cmd);
// code 1: a finished line; other codes are ignored. Always 0.
int line_copy_sink(void *dst, const unsigned char *line, int code);
