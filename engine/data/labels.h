// Value labels and variable labels, both kept in the named-object pool.
//
// A value label (pool kind 1, under its own name, user word = payload size) is
// one block: int32 n (0..65536), int32 textsize, int32 off[n], int32 val[n]
// (long storage codes, strictly ascending), then textsize bytes of
// NUL-terminated UTF-8 texts. The same image is the value-label table of
// dataset files. A variable label (pool kind 6, under the variable's name) is
// its NUL-terminated text of at most 80 characters; no entry means no label.
//
// Needs: the named-object pool, the current dataset, the UTF-8 routines.
#pragma once
#include <cstdint>

constexpr int32_t VLAB_MAX_ENTRIES = 65536;
constexpr int VARLABEL_MAX_CHARS = 80;
constexpr int VARLABEL_SIZE = 321;      // 80 UTF-8 characters and NUL

struct ValueLabel {
    int32_t n;
    int32_t textsize;
    // int32 off[n], int32 val[n], char txt[textsize] follow.
};

inline int32_t *vlab_off(ValueLabel *vl) { return reinterpret_cast<int32_t *>(vl + 1); }
inline const int32_t *vlab_off(const ValueLabel *vl) {
    return reinterpret_cast<const int32_t *>(vl + 1);
}
inline int32_t *vlab_val(ValueLabel *vl) { return vlab_off(vl) + vl->n; }
inline const int32_t *vlab_val(const ValueLabel *vl) { return vlab_off(vl) + vl->n; }
inline char *vlab_text_area(ValueLabel *vl) { return reinterpret_cast<char *>(vlab_val(vl) + vl->n); }
// Binary search for a long storage code: its index, or -(p+1) with p the
// insertion position.
int vlab_search(const ValueLabel *vl, int32_t code);
inline const char *vlab_text_area(const ValueLabel *vl) {
    return reinterpret_cast<const char *>(vlab_val(vl) + vl->n);
}

// The label of that name, or NULL (empty name or none).
ValueLabel *vlab_find(const char *name);
// Entries of the named label; -1 for no name, no label or a bad count.
int vlab_count(const char *name);
int vlab_size(const ValueLabel *vl);
int vlab_checked_count(const ValueLabel *vl);

// Lookup by value. The text of the entry is copied to dst (may be NULL), cut
// first to maxchars bytes (maxchars < 0 or >= dstsize: dstsize - 1), never
// inside a UTF-8 character; the _cols forms then cut to ncols display
// columns (ncols <= 0: no further cut), the _chars forms to nchars characters
// (nchars < 0: no further cut; 0: empty).
//
// vlab_find_value*: any x (converted to its long code, so 2.7 finds 2) ->
// the entry's index, or -(p+1) with p the insertion position; -1 for NULL or
// an empty label.
int vlab_find_value(const ValueLabel *vl, double x, char *dst, int maxchars, int dstsize);
int vlab_find_value_cols(const ValueLabel *vl, double x, char *dst, int ncols, int dstsize);
int vlab_find_value_chars(const ValueLabel *vl, double x, char *dst, int nchars, int dstsize);
// vlab_value_text*: 1 when x is a whole number of the long range or .a-.z
// and vl labels it, else 0 ("." is never labelled).
int vlab_value_text(const ValueLabel *vl, double x, char *dst, int maxchars, int dstsize);
int vlab_value_text_cols(const ValueLabel *vl, double x, char *dst, int ncols, int dstsize);
int vlab_value_text_chars(const ValueLabel *vl, double x, char *dst, int nchars, int dstsize);
// Byte length of the longest text; 0 for NULL or an empty label.
int vlab_max_text_len(const ValueLabel *vl);

// Replaces the label of variable v (1-based) of the current dataset; NULL or
// "" removes it. Longer than 80 characters is cut and *truncated set.
void var_label_set(int v, const char *text, int *truncated);
// out (VARLABEL_SIZE bytes) receives the label or "".
char *var_label_get(int v, char *out);
// The stored label text of the variable of that name, or NULL.
const char *var_label_find(const char *varname);
