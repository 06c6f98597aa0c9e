// The text of a string cell, str# or strL, as the commands that turn texts
// into codes and back read it.
#pragma once
#include <string>

// At most max bytes of the text of variable v at observation i (a binary
// strL value up to its length); "" for an empty or unreadable cell.
std::string strcell_text(int v, int i, int max);
