// The working directory: the cd and pwd commands and the directory change
// other commands use, and the two deprecated commands that only print a
// notice (who, simulinit).
//
// Needs: the tokenizer and by state of the interpreter, path helpers.
#pragma once

// Changes to path (PATH_BUF_SIZE bytes): empty means "~"; a path other than
// "." and ".." has a leading "~" or "~user" expanded. On success the new
// working directory is written back into path and, unless quiet, printed
// with a new line. On failure 170, after "unable to change to " and the
// path in the error class unless quiet.
int change_dir(char *path, bool quiet);

int cd_cmd(int mode);
int pwd_cmd(int mode);
int who_cmd(int mode);
int simulinit_cmd(int mode);
