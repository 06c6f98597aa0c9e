// Value labels and variable labels in the named-object pool. See labels.h.
#include "engine/data/labels.h"

#include <cstring>

#include "engine/data/ds_changes.h"
#include "engine/data/dsa_cells.h"
#include "engine/data/dsa_store.h"
#include "engine/data/pool.h"
#include "engine/system/numeric_limits.h"
#include "engine/system/utf8.h"

int vlab_search(const ValueLabel *vl, int32_t code) {
    const int32_t *val = vlab_val(vl);
    int lo = 0, hi = vl->n - 1;
    while (lo <= hi) {
        int mid = static_cast<int>((static_cast<unsigned>(lo) + static_cast<unsigned>(hi)) / 2);
        if (code == val[mid]) return mid;
        if (code < val[mid]) hi = mid - 1;
        else lo = mid + 1;
    }
    return -(lo + 1);
}

namespace {

// The long code of x when x is a whole number of the long range or one of
// .a to .z; false otherwise ("." itself, fractions, NaN, out of range).
bool labelable_code(double x, int32_t *code) {
    if (x < MissingValue::DOUBLE_DOT) {
        if (!(x >= MissingValue::LONG_MIN_VALUE && x <= MissingValue::LONG_MAX_VALUE)) return false;
        auto c = static_cast<int32_t>(x);
        if (static_cast<double>(c) != x) return false;
        *code = c;
        return true;
    }
    int k = MissingValue::code_of(x);
    if (k < 1 || x != MissingValue::of_double(k)) return false;
    *code = MissingValue::LONG_DOT + k;
    return true;
}

// Byte length of text cut to maxchars bytes (below 0 or not below dstsize:
// dstsize - 1), never inside a UTF-8 character.
int byte_cut(const char *text, int maxchars, int dstsize) {
    if (maxchars < 0 || maxchars >= dstsize) maxchars = dstsize - 1;
    int len = static_cast<int>(strnlen(text, static_cast<size_t>(maxchars) + 1));
    if (len > maxchars) {
        len = utf8_char_start(text, maxchars, -1);
        if (len < 0) len = maxchars;
    }
    return len;
}

// How the copied text is cut after the byte cut.
enum class Cut { BYTES, COLUMNS, CHARS };

void copy_cut(char *dst, const char *text, int limit, int dstsize, Cut cut) {
    if (!dst || dstsize < 1) return;
    int len = byte_cut(text, cut == Cut::BYTES ? limit : -1, dstsize);
    if (cut == Cut::COLUMNS && limit > 0) {
        int n = utf8_column_offset(text, len, limit);
        if (n >= 0 && n < len) len = n;
    } else if (cut == Cut::CHARS && limit >= 0) {
        int n = utf8_char_offset(text, len, limit);
        if (n >= 0 && n < len) len = n;
    }
    std::memcpy(dst, text, static_cast<size_t>(len));
    dst[len] = '\0';
}

// The shared search of the index-returning lookups.
int find_value(const ValueLabel *vl, double x, char *dst, int limit, int dstsize, Cut cut) {
    if (!vl || vl->n <= 0) return -1;
    int idx = vlab_search(vl, dsa_long_code(x));
    if (idx >= 0) copy_cut(dst, vlab_text_area(vl) + vlab_off(vl)[idx], limit, dstsize, cut);
    return idx;
}

// The shared search of the 1-or-0 lookups.
int value_text(const ValueLabel *vl, double x, char *dst, int limit, int dstsize, Cut cut) {
    int32_t code;
    if (!vl || vl->n <= 0 || !labelable_code(x, &code)) return 0;
    int idx = vlab_search(vl, code);
    if (idx < 0) return 0;
    copy_cut(dst, vlab_text_area(vl) + vlab_off(vl)[idx], limit, dstsize, cut);
    return 1;
}

const char *var_name_of(int v) {
    if (!dsa_current || v < 1 || v > static_cast<int>(dsa_current->K)) return nullptr;
    return dsa_var_name(dsa_current, v);
}

}  // namespace

ValueLabel *vlab_find(const char *name) {
    if (!name || !*name) return nullptr;
    return static_cast<ValueLabel *>(pool_lookup(name, POOL_VALUE_LABEL, nullptr));
}

int vlab_size(const ValueLabel *vl) { return vl ? vl->n : 0; }

int vlab_count(const char *name) {
    const ValueLabel *vl = vlab_find(name);
    return vlab_checked_count(vl);
}

int vlab_checked_count(const ValueLabel *vl) {
    return (!vl || vl->n > VLAB_MAX_ENTRIES) ? -1 : vl->n;
}

int vlab_find_value(const ValueLabel *vl, double x, char *dst, int maxchars, int dstsize) {
    return find_value(vl, x, dst, maxchars, dstsize, Cut::BYTES);
}

int vlab_find_value_cols(const ValueLabel *vl, double x, char *dst, int ncols, int dstsize) {
    return find_value(vl, x, dst, ncols, dstsize, Cut::COLUMNS);
}

int vlab_find_value_chars(const ValueLabel *vl, double x, char *dst, int nchars, int dstsize) {
    return find_value(vl, x, dst, nchars, dstsize, Cut::CHARS);
}

int vlab_value_text(const ValueLabel *vl, double x, char *dst, int maxchars, int dstsize) {
    return value_text(vl, x, dst, maxchars, dstsize, Cut::BYTES);
}

int vlab_value_text_cols(const ValueLabel *vl, double x, char *dst, int ncols, int dstsize) {
    return value_text(vl, x, dst, ncols, dstsize, Cut::COLUMNS);
}

int vlab_value_text_chars(const ValueLabel *vl, double x, char *dst, int nchars, int dstsize) {
    return value_text(vl, x, dst, nchars, dstsize, Cut::CHARS);
}

int vlab_max_text_len(const ValueLabel *vl) {
    if (!vl) return 0;
    int longest = 0;
    for (int32_t i = 0; i < vl->n; i++) {
        int len = static_cast<int>(std::strlen(vlab_text_area(vl) + vlab_off(vl)[i]));
        if (len > longest) longest = len;
    }
    return longest;
}

void var_label_set(int v, const char *text, int *truncated) {
    const char *name = var_name_of(v);
    if (truncated) *truncated = 0;
    if (!name) return;
    pool_free(pool_find(name, POOL_VAR_LABEL));
    ds_varlabel_count++;
    if (!text || !*text) return;
    int len = static_cast<int>(std::strlen(text));
    if (utf8_char_count(text, len) > VARLABEL_MAX_CHARS) {
        len = utf8_char_offset(text, len, VARLABEL_MAX_CHARS);
        if (truncated) *truncated = 1;
    }
    // Invalid bytes count one character each, so the cut stays in the buffer.
    if (len > VARLABEL_SIZE - 1) len = VARLABEL_SIZE - 1;
    char *p = static_cast<char *>(pool_create(name, POOL_VAR_LABEL, len + 1, len + 1));
    if (!p) return;
    std::memcpy(p, text, static_cast<size_t>(len));
    p[len] = '\0';
}

char *var_label_get(int v, char *out) {
    const char *name = var_name_of(v);
    const char *label = name ? static_cast<const char *>(pool_find(name, POOL_VAR_LABEL)) : nullptr;
    if (!label) {
        out[0] = '\0';
        return out;
    }
    size_t len = strnlen(label, VARLABEL_SIZE - 1);
    std::memcpy(out, label, len);
    out[len] = '\0';
    return out;
}

const char *var_label_find(const char *varname) {
    if (!varname) return nullptr;
    return static_cast<const char *>(pool_find(varname, POOL_VAR_LABEL));
}
