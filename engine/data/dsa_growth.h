// Growth of a dataset store: room for more variables, wider rows and more
// observations, the capacity policy of its tables, the growth policy that adds
// segments or takes a new accounted width (the figures and history follow it;
// the rows themselves grow by dsa_rows.h), and the two entry points nearly
// every data command uses, dsa_add_var and dsa_add_obs.
//
// A failed growth leaves K, lrec and _No_ unchanged. Codes: 900 too many
// variables, 901 too many observations, 902 row too wide, 909 memory refused,
// 9203/9255/96xx internal refusals, 9666 the map could not follow.
#pragma once
#include <cstdint>

#include "engine/data/dsa_store.h"

int dsa_reserve(DsaStore *s, int n_vars, int width_add, int n_obs);
int dsa_grow(DsaStore *s, uint32_t new_lrec, uint32_t rows, uint32_t K_new);
// Appends variable K+1 (types 0 and 1 give str1; format NULL gives "").
int dsa_add_var(DsaStore *s, StorageType type, const char *name, const char *format = nullptr);
// Appends n observations; with init every cell is "." or empty.
int dsa_add_obs(DsaStore *s, int n, bool init);
int dsa_set_width(DsaStore *s, uint32_t new_width);
int dsa_set_S(DsaStore *s, int n);
int dsa_add_segments(DsaStore *s, uint32_t n);
uint32_t dsa_probe_S(DsaStore *s);
uint32_t dsa_obs_capacity(const DsaStore *s, bool by_segments_in_use);

// Table resizers: n >= 1 asks for n more entries, n < 1 for a shrink.
int dsa_resize_off(DsaStore *s, int n);
int dsa_resize_typ(DsaStore *s, int n);
int dsa_resize_vartab(DsaStore *s, NameTable *t, int n);
int dsa_resize_srt(DsaStore *s, int n);
int dsa_resize_segtab(DsaStore *s, int n);
// First allocation of every table (the start of a store).
int dsa_tables_first_alloc(DsaStore *s);

// Recomputes off[] from the types, and lrec.
void dsa_fix_offsets(DsaStore *s);
