// The name-list check of commands that list or drop named objects (scalar
// list/drop, matrix drop): the rest of the line is words, each "_all" or the
// name of an existing object of one pool kind.
//
// Needs: the command tokenizer, the pool, name checks and error routines.
#pragma once
#include <string>
#include <vector>

// Reads the rest of cmd_tok. Returns 0 with the names in order (all set
// when "_all" was among them); 100 ("name or _all required") for an empty
// list; 198 for a stray token; 111 ("noun name not found") for a name that
// has no object of the kind; the name check's code for an invalid name.
int names_or_all_check(int kind, const char *noun, std::vector<std::string> *names, bool *all);
