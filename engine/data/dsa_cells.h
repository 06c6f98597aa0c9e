// Cell access of a dataset store: numbers as doubles with the system's
// missing values, fixed-width strings, strL cells and whole rows.
//
// Observations are numbered 1.._N, variables from 1; row 0 is the scratch
// row. Cell operations do not check their arguments: callers pass valid
// numbers. Numeric cells keep each type's own missing codes: byte 101..127,
// int 32741..32767, long 2147483621..2147483647, float 2^127 (+ 0x800 * k),
// double 2^1023 with the code in bits 40..47; legacy types one missing each.
#pragma once
#include <cstdint>

#include "engine/data/dsa_store.h"
#include "engine/data/fsa_map.h"
#include "engine/data/storage_type.h"

struct Dsablob;
struct GSO;

inline unsigned char *dsa_row_ptr(const DsaStore *s, uint32_t i) {
    uint32_t seg = fsa_segment(s, i);
    return s->seg[seg] + static_cast<size_t>(i - seg * s->n_per_S) * s->width;
}
inline unsigned char *dsa_cell_ptr(const DsaStore *s, int v, int i) {
    return dsa_row_ptr(s, static_cast<uint32_t>(i)) + s->off[v - 1];
}
inline uint32_t dsa_lrec(const DsaStore *s) { return s->lrec; }
// Rows from i up to last that share i's segment, so that they lie s->width
// bytes apart from dsa_row_ptr(s, i): loops walk them without a lookup each.
inline int dsa_row_run(const DsaStore *s, int i, int last) {
    const int64_t seg_end = (static_cast<int64_t>(static_cast<uint32_t>(i) / s->n_per_S) + 1) *
                                s->n_per_S - 1;
    const int64_t stop = seg_end < last ? seg_end : last;
    return static_cast<int>(stop - i + 1);
}

// Double value of a numeric cell; string and unknown types give ".".
double dsa_get_num(const DsaStore *s, int v, int i);
// Stores x by the cell's type (missing values become the type's codes, values
// out of range "."); returns the raw value stored. String cells are untouched
// and the type code is returned.
double dsa_set_num(DsaStore *s, int v, int i, double x);

// The long storage code of x, as a long cell stores it: a missing value
// gives 2147483621 plus its code; a number is truncated toward zero, and
// one outside -2147483647..2147483620 (or NaN) gives 2147483621.
int32_t dsa_long_code(double x);

// Raw cells without a type check.
int dsa_get_byte(const DsaStore *s, int v, int i);
void dsa_set_byte(DsaStore *s, int v, int i, int value);
int32_t dsa_get_i32(const DsaStore *s, int v, int i);
void dsa_set_i32(DsaStore *s, int v, int i, int32_t value);
int dsa_get_double_as_int(const DsaStore *s, int v, int i);
void dsa_set_double_from_int(DsaStore *s, int v, int i, int value);

// Rows.
void dsa_put_row(DsaStore *s, const void *src, int i, int len);
void dsa_copy_obs(DsaStore *s, int a, int b);
void dsa_swap_obs(DsaStore *s, int a, int b);
void dsa_lower_N(DsaStore *s, int n);

// Text of a string cell: str# its whole width and a NUL (dst holds width + 1
// bytes), strL at most 2045 bytes and a NUL; numeric cells give "".
char *dsa_get_str(const DsaStore *s, int v, int i, char *dst);
// The same limited to dstlen bytes (dst holds dstlen + 1).
char *dsa_get_str_n(const DsaStore *s, int v, int i, char *dst, int dstlen);
// Stores text into a str# cell (cut at the width, no NUL when it fills it);
// other types are left untouched.
void dsa_set_str(DsaStore *s, int v, int i, const char *text);
void dsa_store_str(DsaStore *s, int v, int i, const char *text);

// strL cells: the cell's reference and value (the shared empty value for an
// empty cell or another type).
Dsablob *dsa_get_strl_ref(const DsaStore *s, int v, int i);
void dsa_set_strl_ref(DsaStore *s, int v, int i, Dsablob *ref);
void dsa_get_strl_gso(Dsablob **ref_out, GSO **gso_out, const DsaStore *s, int v, int i);
void dsa_get_strl_gso_or_null(Dsablob **ref_out, GSO **gso_out, const DsaStore *s, int v,
                              int i);
// New value of a strL cell (or the text of a str# cell); 0 or the strL
// storage error's code after its message.
int dsa_set_string_bytes(DsaStore *s, int v, int i, int gsotype, int len, const void *bytes);
int dsa_set_strl_bytes(DsaStore *s, int v, int i, int gsotype, int len, const void *bytes);
