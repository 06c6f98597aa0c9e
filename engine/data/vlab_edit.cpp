// Building and changing value labels. See vlab_edit.h.
#include "engine/data/vlab_edit.h"

#include <cstring>
#include <string>

#include "engine/data/byte_reverse.h"
#include "engine/data/ds_changes.h"
#include "engine/data/dsa_cells.h"
#include "engine/data/dsa_store.h"
#include "engine/data/pool.h"
#include "engine/interp/errors.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/str_copy.h"
#include "engine/output/number_format.h"
#include "engine/output/number_output.h"
#include "engine/system/fd_io.h"
#include "engine/system/numeric_limits.h"
#include "engine/system/settings.h"

namespace {

constexpr const char *VALUE_FORMAT = "%12.0g";

int vlab_status_word = 0;

double code_to_double(int32_t c) {
    if (c < MissingValue::LONG_DOT) return c;
    return MissingValue::of_double(static_cast<int>(c - MissingValue::LONG_DOT));
}

const char *entry_text(const ValueLabel *vl, int i) { return vlab_text_area(vl) + vlab_off(vl)[i]; }


// A new entry of n entries and textsize bytes under name, or null with the
// status set; the caller fills it. The old entry, if any, stays.
ValueLabel *make(const char *name, int64_t n, int64_t textsize) {
    int64_t bytes = 8 + 8 * n + textsize;
    if (n > VLAB_MAX_ENTRIES || textsize > VLAB_MAX_TEXTSIZE || bytes > VLAB_MAX_TEXTSIZE) {
        vlab_status_word = VLAB_TOO_MANY;
        return nullptr;
    }
    auto len = static_cast<int32_t>(bytes);
    auto *vl = static_cast<ValueLabel *>(pool_create(name, POOL_VALUE_LABEL, len, len));
    if (!vl) {
        vlab_status_word = VLAB_NO_MEMORY;
        return nullptr;
    }
    vl->n = static_cast<int32_t>(n);
    vl->textsize = static_cast<int32_t>(textsize);
    return vl;
}

// Insertion of (code, text) at pos into vl; the rebuilt label or null.
ValueLabel *insert_code(ValueLabel *vl, int pos, int32_t code, const char *text) {
    if (!vl) {
        vlab_status_word = VLAB_NO_LABEL;
        return nullptr;
    }
    int64_t len = static_cast<int64_t>(std::strlen(text));
    int32_t n = vl->n;
    if (pos < 0) pos = 0;
    if (pos > n) pos = n;
    // The name is copied: the old entry goes before the new one is returned.
    char name[POOL_NAME_SIZE];
    str_copy_bounded(name, pool_entry(vl)->name, sizeof name);
    ValueLabel *nv = make(name, static_cast<int64_t>(n) + 1, vl->textsize + len + 1);
    if (!nv) return nullptr;
    const int32_t *off = vlab_off(vl), *val = vlab_val(vl);
    int32_t *noff = vlab_off(nv), *nval = vlab_val(nv);
    for (int i = 0; i < pos; i++) {
        noff[i] = off[i];
        nval[i] = val[i];
    }
    noff[pos] = vl->textsize;
    nval[pos] = code;
    for (int i = pos; i < n; i++) {
        noff[i + 1] = off[i];
        nval[i + 1] = val[i];
    }
    char *ntxt = vlab_text_area(nv);
    std::memcpy(ntxt, vlab_text_area(vl), static_cast<size_t>(vl->textsize));
    std::memcpy(ntxt + vl->textsize, text, static_cast<size_t>(len) + 1);
    pool_free(vl);
    vlab_status_word = 0;
    ds_vallabel_count++;
    return vlab_find(name);
}

// The value as label define writes it: "%12.0g" without its blanks.
std::string value_word(double x) {
    char buf[64];
    format_number_n(buf, sizeof buf, VALUE_FORMAT, x);
    return trim_blanks(buf);
}

}  // namespace

ValueLabel *vlab_alloc(const char *name, int32_t n, int32_t textsize) {
    ValueLabel *vl = make(name, n < 0 ? 0 : n, textsize < 0 ? 0 : textsize);
    if (vl) vlab_status_word = 0;
    return vl;
}

int vlab_status() { return vlab_status_word; }

int vlab_last_error() {
    if (vlab_status_word == VLAB_TOO_MANY) error(VLAB_TOO_MANY);
    return vlab_status_word;
}

int vlab_value_of_text(const ValueLabel *vl, const char *text, double *value) {
    if (!vl || !text) return 1;
    for (int i = 0; i < vl->n; i++)
        if (std::strcmp(entry_text(vl, i), text) == 0) {
            if (value) *value = code_to_double(vlab_val(vl)[i]);
            return 0;
        }
    return 1;
}

double vlab_text_to_value(const ValueLabel *vl, const char *text) {
    double x = MissingValue::DOUBLE_DOT;
    if (vlab_value_of_text(vl, text, &x) != 0) return MissingValue::DOUBLE_DOT;
    return x;
}

void vlab_entry(ValueLabel *vl, int i, char **text, int32_t *code) {
    if (!vl) return;
    if (text) *text = vlab_text_area(vl) + vlab_off(vl)[i];
    if (code) *code = vlab_val(vl)[i];
}

void vlab_entry_copy(const ValueLabel *vl, int i, char *text, int textsize, double *value) {
    if (!vl) return;
    str_copy_bounded(text, entry_text(vl, i), textsize);
    if (value) *value = vlab_val(vl)[i];
}

void vlab_entry_fetch(const ValueLabel *vl, int i, double *value, char *text, int textsize) {
    if (value) *value = MissingValue::DOUBLE_DOT;
    if (text && textsize > 0) text[0] = '\0';
    if (!vl || i < 0 || i >= vl->n) return;
    if (value) *value = code_to_double(vlab_val(vl)[i]);
    str_copy_bounded(text, entry_text(vl, i), textsize);
}

void vlab_value_range(const ValueLabel *vl, double *min, double *max, int *has_missing, int *n) {
    double lo = MissingValue::DOUBLE_DOT, hi = MissingValue::DOUBLE_DOT;
    int miss = 0, count = vl ? vl->n : 0;
    if (vl && vl->n > 0) {
        const int32_t *val = vlab_val(vl);
        lo = code_to_double(val[0]);
        if (lo >= MissingValue::DOUBLE_DOT) {
            lo = hi = MissingValue::DOUBLE_DOT;
            miss = 1;
        } else {
            int k = vl->n - 1;
            if (val[k] >= MissingValue::LONG_DOT) {
                miss = 1;
                while (val[k] >= MissingValue::LONG_DOT) k--;
            }
            hi = code_to_double(val[k]);
        }
    }
    if (min) *min = lo;
    if (max) *max = hi;
    if (has_missing) *has_missing = miss;
    if (n) *n = count;
}

ValueLabel *vlab_insert(ValueLabel *vl, int pos, double value, const char *text) {
    return insert_code(vl, pos, dsa_long_code(value), text ? text : "");
}

ValueLabel *vlab_delete_entry(ValueLabel *vl, int pos) {
    if (!vl) {
        vlab_status_word = VLAB_NO_LABEL;
        return nullptr;
    }
    if (pos < 0 || pos >= vl->n) {
        vlab_status_word = 0;
        return vl;
    }
    const int32_t *off = vlab_off(vl), *val = vlab_val(vl);
    int32_t at = off[pos];
    auto removed = static_cast<int32_t>(std::strlen(vlab_text_area(vl) + at) + 1);
    char name[POOL_NAME_SIZE];
    str_copy_bounded(name, pool_entry(vl)->name, sizeof name);
    ValueLabel *nv = make(name, vl->n - 1, vl->textsize - removed);
    if (!nv) return nullptr;
    int32_t *noff = vlab_off(nv), *nval = vlab_val(nv);
    for (int i = 0, j = 0; i < vl->n; i++) {
        if (i == pos) continue;
        noff[j] = off[i] > at ? off[i] - removed : off[i];
        nval[j++] = val[i];
    }
    const char *txt = vlab_text_area(vl);
    char *ntxt = vlab_text_area(nv);
    std::memcpy(ntxt, txt, static_cast<size_t>(at));
    std::memcpy(ntxt + at, txt + at + removed, static_cast<size_t>(vl->textsize - at - removed));
    pool_free(vl);
    vlab_status_word = 0;
    return vlab_find(name);
}

int32_t vlab_append_next(const char *name, const char *text) {
    vlab_status_word = 0;
    if (!name || !*name) return 0;
    if (!text) text = "";
    ValueLabel *vl = vlab_find(name);
    if (vl) {
        // After a labelled missing value the next ordinary value follows the
        // largest ordinary one, inserted before the missing codes, so val[]
        // stays ascending; when every ordinary value is taken nothing is added.
        const int32_t *val = vlab_val(vl);
        int k = vl->n - 1;
        while (k >= 0 && val[k] >= MissingValue::LONG_DOT) k--;
        int64_t next = k >= 0 ? static_cast<int64_t>(val[k]) + 1 : 1;
        if (next < 1) next = 1;
        if (next > MissingValue::LONG_MAX_VALUE) {
            vlab_status_word = VLAB_TOO_MANY;
            return 0;
        }
        return insert_code(vl, k + 1, static_cast<int32_t>(next), text) ? static_cast<int32_t>(next)
                                                                         : 0;
    }
    ValueLabel *empty = make(name, 0, 0);
    if (!empty) return 0;
    if (!insert_code(empty, 0, 1, text)) {
        pool_free(empty);
        return 0;
    }
    return 1;
}

int vlab_from_old_table(const char *name, int n, const int16_t *values, const char *texts) {
    if (!name || !*name) {
        vlab_status_word = VLAB_NO_LABEL;
        return 1;
    }
    ValueLabel *vl = make(name, 0, 0);
    if (!vl) return 1;
    for (int i = 0; i < n; i++) {
        char text[VLAB_OLD_TEXT_BYTES + 1];
        std::memcpy(text, texts + static_cast<size_t>(i) * VLAB_OLD_TEXT_BYTES, VLAB_OLD_TEXT_BYTES);
        text[VLAB_OLD_TEXT_BYTES] = '\0';
        int32_t code = values[i];
        int at = vlab_search(vl, code);
        if (at >= 0) continue;
        ValueLabel *nv = insert_code(vl, -at - 1, code, text);
        if (!nv) {
            pool_free(vl);
            return 1;
        }
        vl = nv;
    }
    vlab_status_word = 0;
    return 0;
}

void vlab_swap_bytes(ValueLabel *vl) {
    if (!vl) return;
    // The entry count in either byte order must fit the pool entry, so a
    // damaged image is never read past its end; the native one decides.
    int64_t room = (static_cast<int64_t>(pool_entry(vl)->used) - 8) / 8;
    auto fits = [room](int32_t n) { return n >= 0 && n <= room; };
    int32_t before = vl->n;
    byte_reverse(&vl->n, 4);
    byte_reverse(&vl->textsize, 4);
    int32_t count = fits(vl->n) ? vl->n : fits(before) ? before : 0;
    int32_t *off = reinterpret_cast<int32_t *>(vl + 1);
    int32_t *val = off + count;
    for (int32_t i = 0; i < count; i++) {
        byte_reverse(&val[i], 4);
        byte_reverse(&off[i], 4);
    }
}

int vlab_save_lines(int fd, const ValueLabel *vl) {
    if (!vl || vl->n <= 0) return 0;
    const char *name = pool_entry(vl)->name;
    for (int i = 0; i < vl->n; i++) {
        std::string line = "label define ";
        line += name;
        line += ' ';
        line += value_word(code_to_double(vlab_val(vl)[i]));
        const char *text = entry_text(vl, i);
        if (version_in_force >= VLAB_OLD_VERSION) {
            line += " `\"";
            for (const char *p = text; *p; p++) {
                if (*p == '`') line += '\\';
                line += *p;
            }
            line += "\"', modify";
        } else {
            line += " \"";
            for (int k = 0; k < VLAB_OLD_TEXT_BYTES && text[k]; k++) line += text[k] == '"' ? '|' : text[k];
            line += "\", modify";
        }
        line += '\n';
        fd_write_all(fd, line.data(), static_cast<int>(line.size()));
        if (out_break) return out_break;
    }
    return 0;
}

int vlab_list(const ValueLabel *vl) {
    if (!vl) return 0;
    for (int i = 0; i < vl->n; i++) {
        int rc = out_number(VALUE_FORMAT, code_to_double(vlab_val(vl)[i]));
        if (!rc) rc = out_spaces(1);
        if (!rc) rc = out_text(entry_text(vl, i));
        if (!rc) rc = out_newline();
        if (rc) return rc;
    }
    return 0;
}

char *var_label_copy(int v, char *out, int outsize) {
    char label[VARLABEL_SIZE];
    var_label_get(v, label);
    str_copy_bounded(out, label, outsize);
    return out;
}
