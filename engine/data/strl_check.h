// Consistency checks of the strL store, for diagnostics (_s57 strL): the
// reference list of a store and the chain of one cell (reference, shared
// value record, value object). A check walks, never changes, and never
// follows more links than the store has references, so a looped list is
// reported instead of hanging.
//
// Each check returns 0, or writes what is wrong in the error class and
// returns STRL_CHECK_FAILED.
//
// Needs: the strL records and counters (strl.h), the dataset store.
#pragma once
#include <string>

struct DsaStore;
struct Dsablob;

// The strL store's "something happened that should not" code.
constexpr int STRL_CHECK_FAILED = 9377;

int strl_list_check(const Dsablob *head);
// The cell of strL variable v at observation i (both in range).
int strl_cell_check(const DsaStore *s, int v, int i);
// "Dsablob <addr> -> Dsaigso <addr> (linkcnt <n>) -> GSO <addr>", as far as
// the chain goes.
std::string strl_cell_chain_text(const DsaStore *s, int v, int i);
