// Building and changing value labels, their entries by index and by text,
// and writing a label out as label-define lines or as a listing.
//
// A rebuild (insert, delete, append, old-format table) makes a new pool
// entry of the same name and kind, copies, frees the old block and returns
// the new payload: a ValueLabel pointer is valid only until the next rebuild.
// A failed rebuild leaves the old label as it was. The status word holds the
// outcome of the last creating or rebuilding operation: 0, VLAB_TOO_MANY
// (134), VLAB_NO_MEMORY (950, the pool has printed its message) or
// VLAB_NO_LABEL (9270).
//
// Needs: the named-object pool, the change counters, the output primitives,
// the number formats and the version in force.
#pragma once
#include <cstdint>

#include "engine/data/labels.h"

constexpr int VLAB_TOO_MANY = 134;
constexpr int VLAB_NO_MEMORY = 950;
constexpr int VLAB_NO_LABEL = 9270;
constexpr int32_t VLAB_MAX_TEXTSIZE = 2147483647;
constexpr int VLAB_OLD_TEXT_BYTES = 8;   // text field of the old-format table
constexpr int VLAB_OLD_VERSION = 600;    // below it saved texts are cut to 8 bytes

// A new label of n entries and textsize text bytes, entries unfilled.
ValueLabel *vlab_alloc(const char *name, int32_t n, int32_t textsize);
int vlab_status();
// The status, after printing "too many values" for 134.
int vlab_last_error();

// Lookup by text (first entry in value order whose text matches bytewise).
int vlab_value_of_text(const ValueLabel *vl, const char *text, double *value);
double vlab_text_to_value(const ValueLabel *vl, const char *text);

// Entries by index. The copying forms copy at most textsize - 1 bytes.
void vlab_entry(ValueLabel *vl, int i, char **text, int32_t *code);
void vlab_entry_copy(const ValueLabel *vl, int i, char *text, int textsize, double *value);
void vlab_entry_fetch(const ValueLabel *vl, int i, double *value, char *text, int textsize);

// Range of the labelled values; a label without entries gives ".", ".", 0.
void vlab_value_range(const ValueLabel *vl, double *min, double *max, int *has_missing, int *n);

ValueLabel *vlab_insert(ValueLabel *vl, int pos, double value, const char *text);
ValueLabel *vlab_delete_entry(ValueLabel *vl, int pos);
// The value text was given (>= 1), or 0 when nothing was added.
int32_t vlab_append_next(const char *name, const char *text);
int vlab_from_old_table(const char *name, int n, const int16_t *values, const char *texts);
void vlab_swap_bytes(ValueLabel *vl);

// 0, or the Break code when output was stopped.
int vlab_save_lines(int fd, const ValueLabel *vl);
int vlab_list(const ValueLabel *vl);

// The label of variable v cut to outsize - 1 bytes ("" when none).
char *var_label_copy(int v, char *out, int outsize);
