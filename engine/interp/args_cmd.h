// args: names the positional arguments of the running level.
//
//   args name1 [name2 ...]
//
// Local n is copied into the local named by the n-th name; a missing
// argument leaves its name undefined (dropped).
//
// Needs: the tokenizer, the macro store and scratch stack, name checks, the
// Break flag of the output primitives.
#pragma once

// Dispatcher handler of args.
int args_cmd(int mode);
