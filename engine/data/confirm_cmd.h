// confirm: programs assert that their arguments are what they expect and
// fail with a specific return code when they are not. Nothing is printed
// when the assertion holds; nothing in the dataset or the pool changes
// (`confirm new file` creates and at once removes a probe file).
//
// Needs: the command tokenizer, variable lookup, name checks, display
// formats, the pool (scalars, matrices), stored results, path helpers.
#pragma once

int confirm_cmd(int mode);
