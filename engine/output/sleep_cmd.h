// The sleep command and the plural ending of counted words.
//
// `sleep_cmd` waits the given number of milliseconds, testing Break every
// millisecond, and returns the Break flag (0 when the wait completed);
// `out_plural_s` writes "s" (unless n is 1) and a blank in the current
// output class.
//
// Needs: the tokenizer, the output primitives, `error`, the front end's
// event drain.
#pragma once

int sleep_cmd(int mode);
int out_plural_s(int n);
