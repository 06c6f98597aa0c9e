// _label: variable, values, data, dir, list, drop, define, copy, save and
// language subcommands. label is an ado-file over it.
#pragma once

// The longest text of a variable or dataset label, in characters.
constexpr int LABEL_MAX_CHARS = 80;
constexpr int LABEL_READ_SIZE = 321;
constexpr int VLAB_TEXT_MAX = 32000;

int label_cmd(int mode);
// Reads one label text from cmd_tok. 0 or 9710.
int label_text_read(char *out, int size, char *truncated);
