// Finding variables by name and abbreviation, adding variables, display
// abbreviations of names, and the weight helpers.
//
// Lookups in noisy modes (below 10) print the standard messages; quiet modes
// print nothing. Results are variable numbers 1..K, K+1 (free / not found in
// quiet modes) or a negated return code.
//
// Needs: the dataset store, name checks, errors and output primitives, the
// settings of engine/system, the parse record (weights), varlist.h.
#pragma once
#include <cstdint>

#include "engine/interp/names.h"

struct ParseRecord;

// Set while the engine performs an operation on its own behalf: name checks
// are skipped and weight notes are shown inside programs.
extern uint8_t internal_op;
// Set when var_add (outside internal_op) made a variable whose name begins
// with two underscores: a temporary variable that the program machinery
// drops when the level ends. The level machinery reads and clears it.
extern uint8_t tempvar_made;

// Lookup modes.
constexpr int VL_NEW = 0;           // may a new variable take the name?
constexpr int VL_EXISTING = 1;
constexpr int VL_QUIET = 10;        // add to a mode for its quiet form
constexpr int VL_NEW_QUIET = 10;
constexpr int VL_EXISTING_QUIET = 11;

// Names longer than this are refused by var_add.
constexpr int VAR_NAME_MAX_CHARS = 32;
constexpr int VAR_NAME_SIZE = NAME_SIZE;

int var_find(const char *name);
int var_find_rev(const char *name);
int var_index(const char *name, bool noisy);
int var_lookup(const char *name, int mode, int no_abbrev);
int var_lookup_in(const char *name, int mode, int no_abbrev,
                  const char *names, int count);
int name_lookup_in(const char *name, int no_abbrev, const char *names,
                   int count);
// name must hold VAR_NAME_SIZE bytes.
int var_unabbrev(char *name, int *ambiguous);

int var_add(const char *name, int type);
int var_add_scratch(int type, int retry);

const char *abbrev_varname(const char *name, int width);

int drop_zero_variance(double *matrix, char *names_out);
int matrix_drop_rowcol(double *matrix, int k, int last);

void weight_assume_note(ParseRecord *rec, int kind);
// "aweight", "fweight", "iweight" or "pweight"; out holds 8 bytes.
char *weight_name(char *out, int kind);
