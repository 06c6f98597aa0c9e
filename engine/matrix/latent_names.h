// The engine's one list of latent-variable names and the mode in which
// names are recognised as latent: capital-letter mode (any name beginning
// with A-Z) or latent() mode (only the stored names). Names are unique and
// kept in insertion order; the store holds at most maxvar names.
//
// Needs: the name check, maxvar.
#pragma once
#include <string>

constexpr int LV_NAME_MAX = 128;

// 0, or 950 when maxvar is not a usable size.
int lv_store_reset(bool capital_mode);
// 0, the name check's code (reported), or 103 when the store is full.
int lv_store_add(const std::string &name);
// Removes the name when present.
void lv_store_remove(const std::string &name);
// 1-based position, 0 absent, -1 ambiguous (with allow_abbrev).
int lv_store_find(const std::string &name, bool allow_abbrev);
// "" outside 1..count.
std::string lv_store_name(int position);
int lv_store_count();
int lv_store_capacity();
bool lv_store_capital_mode();

// _lvset [names]: resets the store and adds the names.
int lvset_cmd(int mode);
// _lvlist [, noisily]: r(varlist) (each name after a blank), r(k), r(max).
int lvlist_cmd(int mode);
