// Appending entries to a value label, one command at a time, in amortised
// constant time.
//
// A label is one contiguous block (labels.h), so every entry added in place
// would move the whole text area. Entries whose values lie above every value
// the label holds ("label define name # "text", add" in a loop) wait beside
// the label instead, in a block that has room reserved for them; the pool
// puts them in place (pool_register_settle) before anything else finds,
// lists, copies, saves or frees a value label, so every other reader sees
// the label whole. Room grows by doubling.
//
// Needs: the named-object pool, the value-label layout, the change counters.
#pragma once
#include <cstdint>

// vlab_append's answer when the entry cannot simply go last: the caller
// rebuilds the label instead.
constexpr int VLAB_APPEND_REBUILD = -1;

// Entries of label name and, when it has any, its highest value code in
// *last; -1 when there is no such label. Waiting entries are counted without
// being put in place.
int vlab_tail(const char *name, int32_t *last);
// Appends (code, text) to label name. 0 done; VLAB_APPEND_REBUILD when there
// is no such label, code is not above every value it holds or the label is
// full; 950 when memory is refused (the pool has printed its message; the
// label is as it was).
int vlab_append(const char *name, int32_t code, const char *text);
// Bytes of the longest text of label name, waiting entries included; 0 when
// there is no such label.
int vlab_longest_text(const char *name);
