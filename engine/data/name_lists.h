// object_name_list: reads a list of names of pool objects of one kind (or
// _all) from cmd_tok and checks that each exists.
#pragma once
#include <cstdint>

// Results besides a positive return code.
constexpr int NAMELIST_GIVEN = 0;
constexpr int NAMELIST_ALL = -1;
constexpr int NAMELIST_EMPTY = -2;

int object_name_list(int kind, bool allow_empty, bool allow_trailing, const char *kind_word);
