// The sleep command and the plural ending of counted words.
//
// `cmd_sleep` waits the given number of milliseconds, testing Break every
// millisecond, and returns the Break flag (0 when the wait completed);
// `out_plural_s` writes "s" (unless n is 1) and a blank in the current
// output class.
//
// Needs: the tokenizer, the output primitives, `error`, the front end's
// event drain.
#pragma once

int cmd_sleep(int mode);
int out_plural_s(int n);
