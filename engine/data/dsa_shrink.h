// Shrinking of a dataset store and removal of variables and observations.
// Removals keep the data in place and never fail for lack of memory except
// where a work array is needed (masks, run lists): then the data stay as
// they were. The shrink check after a removal gives segments back after the
// niceness wait.
#pragma once
#include <cstdint>

#include "engine/data/dsa_store.h"

struct ParseRecord;

// The interpreter's var_attrs_drop (characteristics and variable label of a
// variable, NULL: of every owner), plugged in by the interpreter; while it is
// null the removals delete only variable labels.
extern void (*var_attrs_drop_hook)(const char *owner);
// Drops the characteristics and variable label of owner (a variable name;
// NULL: of every owner, the dataset's own included). Until the hook is set
// only variable labels go.
void dsa_attrs_drop(const char *owner);

int dsa_downsize(DsaStore *s);
int dsa_downsize_now(DsaStore *s);
int dsa_shrink_check(DsaStore *s);

// Keeps the first k variables; with drop_chars their characteristics, labels
// and sort keys go too. Then the shrink check.
void dsa_keep_vars(DsaStore *s, int k, bool drop_chars);
// Cuts to the first k variables when there are more (strL cells released).
void dsa_truncate_vars(DsaStore *s, int k);
// Removes the variables whose mask byte is set.
int dsa_drop_vars_masked(DsaStore *s, const unsigned char *mask, bool drop_chars);
int dsa_drop_var(DsaStore *s, int v, bool drop_chars);
unsigned char *dsa_drop_mask_open(DsaStore *s, unsigned char fill);
void dsa_drop_mask_close(DsaStore *s, unsigned char *mask);

// A byte working variable (an observation mask) added beyond maxvar:
// the ticket remembers K_max and the variable; drop restores both and frees
// the ticket. Null when the variable could not be added (K_max restored).
struct ScratchVarTicket {
    int saved_K_max;
    int var;
};
ScratchVarTicket *dsa_add_scratch_var(DsaStore *s, bool retry);
void dsa_drop_scratch_var(DsaStore *s, ScratchVarTicket *ticket);

void dsa_keep_obs(DsaStore *s, int n);
void dsa_truncate_obs(DsaStore *s, int n);
void dsa_drop_all_obs(DsaStore *s);
void dsa_drop_obs_marked(DsaStore *s, int marker_var);

// Moves variable from to position to (1-based); with pr and renumber_pr the
// parse record's variable list follows.
void dsa_move_var(DsaStore *s, int from, int to, ParseRecord *pr, bool renumber_pr);

// Releases the strL cells of columns first_col..last_col (0-based) in rows
// first_row..last_row; returns the new strL count when whole columns went.
uint32_t dsa_release_strl_cols(DsaStore *s, int first_col, int last_col, int first_row,
                               int last_row);
uint32_t dsa_release_strl_cols_masked(DsaStore *s, const unsigned char *mask, int first_row,
                                      int last_row);
// Releases the strL cells of columns first_col..last_col (0-based) in the
// rows whose byte in column marker_col (0-based) is nonzero; with
// store_empty the cells are emptied (else they must not be read again).
void dsa_release_strl_marked(DsaStore *s, int first_col, int last_col, int marker_col,
                             bool store_empty);
