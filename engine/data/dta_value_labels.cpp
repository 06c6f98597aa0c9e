#include "engine/data/dta_value_labels.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/data/dsa_store.h"
#include "engine/data/labels.h"
#include "engine/data/pool.h"
#include "engine/data/vlab_edit.h"
#include "engine/interp/errors.h"
#include "engine/interp/output_prims.h"

namespace {

// A table is used only when its parts agree with its length: the count, the
// text size, every offset inside the text area, every text ended by a NUL
// inside the area, values ascending.
bool table_consistent(const ValueLabel *vl, int32_t len)
{
    if (len < 8) return false;
    int64_t n = vl->n, ts = vl->textsize;
    if (n < 0 || n > VLAB_MAX_ENTRIES || ts < 0) return false;
    if (8 + 8 * n + ts != len) return false;
    if (n > 0 && (ts == 0 || vlab_text_area(vl)[ts - 1] != '\0')) return false;
    const int32_t *off = vlab_off(vl);
    const int32_t *val = vlab_val(vl);
    for (int64_t i = 0; i < n; ++i) {
        if (off[i] < 0 || off[i] >= ts) return false;
        if (i > 0 && val[i] <= val[i - 1]) return false;
    }
    return true;
}

bool attached(const char *name)
{
    for (int v = 1; v <= cur_K; ++v)
        if (std::strcmp(dsa_var_vlabel(dsa_current, v), name) == 0) return true;
    return false;
}

// Releases below 106: a 16-bit count, a 10-byte name, the 16-bit values
// and 8-byte texts; the entries run to the end of the file.
int read_oldest(DataFile *f, DtaHeader *h, int attached_only)
{
    for (;;) {
        unsigned char head[12];
        if (dta_read_raw(f, head, 12) != 12) return 0;
        int n = static_cast<int16_t>(dta_needs_swap(h) ? (head[0] << 8 | head[1]) : (head[1] << 8 | head[0]));
        char name[11] = {};
        std::memcpy(name, head + 2, 10);
        // Counts the reader cannot hold, or longer than the file, end the section.
        int64_t left = dta_bytes_left(f);
        if (n < 0 || n > 256 || left < 0 || int64_t{n} * 10 > left) return 0;
        std::vector<int16_t> values(static_cast<size_t>(n) + 1);
        std::vector<char> texts(static_cast<size_t>(n) * 8 + 1);
        std::vector<unsigned char> raw(static_cast<size_t>(n) * 2 + 1);
        if (dta_read_raw(f, raw.data(), 2 * n) != 2 * n ||
            dta_read_raw(f, texts.data(), 8 * n) != 8 * n)
            return 0;
        for (int i = 0; i < n; ++i)
            values[i] = static_cast<int16_t>(dta_needs_swap(h) ? (raw[2 * i] << 8 | raw[2 * i + 1])
                                                                : (raw[2 * i + 1] << 8 | raw[2 * i]));
        if (attached_only && !attached(name)) continue;
        if (vlab_find(name)) {
            out_class = OUT_TEXT;
            out_apply_class();
            out_text("(label ");
            out_text(name);
            out_text(" already defined)");
            out_newline();
            continue;
        }
        if (vlab_from_old_table(name, n, values.data(), texts.data())) {
            vlab_last_error();
            out_class = OUT_ERROR;
            out_apply_class();
            out_text("above message refers to value label ");
            out_text(name);
            out_text("; value label not loaded");
            out_newline();
        }
    }
}

}  // namespace

bool vlab_is_used(const char *name)
{
    return name && *name && attached(name);
}

int dta_vlabels_read(DataFile *f, DtaHeader *h, int attached_only, int skip)
{
    dta_trace("<value_labels>");
    const bool old = h->release < 116;
    if (old && skip) return 0;
    if (h->release < 106) return read_oldest(f, h, attached_only);
    int rc = dta_open_read(f, h, DTA_MAP_VALUE_LABELS, "<value_labels>");
    if (rc) return rc;
    const int namefield = h->release >= 118 ? 132 : h->release >= 110 ? 36 : 12;
    const int namewidth = h->release >= 118 ? 129 : h->release >= 110 ? 33 : 9;
    int dropped = 0;
    for (;;) {
        int32_t len;
        char field[132];
        if (old) {
            // The entries run to the end of the file; a short piece ends them.
            unsigned char b[4];
            if (dta_read_raw(f, b, 4) != 4) break;
            len = static_cast<int32_t>(dta_needs_swap(h) ? (uint32_t{b[0]} << 24 | b[1] << 16 | b[2] << 8 | b[3])
                                                         : (uint32_t{b[3]} << 24 | b[2] << 16 | b[1] << 8 | b[0]));
            if (len <= 0) break;
            if (dta_read_raw(f, field, namefield) != namefield) break;
        } else {
            int r = dta_expect_either_tag(f, "<lbl>", "</value_labels>");
            if (r < 0) return -r;
            if (r == 2) break;
            if ((rc = dta_read_i32(f, h, &len))) return rc;
            if (len < 1) return error(688);
            if ((rc = dta_read_bytes(f, field, namefield))) return rc;
        }
        field[namewidth - 1] = '\0';
        char name[POOL_NAME_SIZE] = {};
        std::memcpy(name, field, strnlen(field, sizeof name - 1));
        bool keep = !skip && (!attached_only || attached(name));
        if (keep && vlab_find(name)) {
            keep = false;
            out_class = OUT_TEXT;
            out_apply_class();
            out_text("(label ");
            out_text(name);
            out_text(" already defined)");
            out_newline();
        }
        bool done = false;
        if (keep) {
            int64_t left = dta_bytes_left(f);
            if (left < 0 || len > left) return dta_ended_early();
            if (len < 8) {
                dta_corrupt_message("A value-label table in the file is damaged.\n", nullptr);
                return 688;
            }
            void *obj = pool_create(name, POOL_VALUE_LABEL, len, len);
            if (obj) {
                if ((rc = dta_read_bytes(f, obj, len))) {
                    pool_free(obj);
                    return rc;
                }
                ValueLabel *vl = static_cast<ValueLabel *>(obj);
                if (dta_needs_swap(h)) {
                    // Swap the two counts first so the swap of the arrays can
                    // be bounded by them.
                    vlab_swap_bytes(vl);
                }
                if (!table_consistent(vl, len)) {
                    pool_free(obj);
                    dta_corrupt_message("A value-label table in the file is damaged.\n", nullptr);
                    return 688;
                }
                if (vlab_max_text_len(vl) > DTA_VLAB_TEXT_MAX) {
                    ++dropped;
                    out_class = OUT_TEXT;
                    out_apply_class();
                    out_tagl("{p 0 13}\n");
                    out_tagl("value label\n");
                    out_text(name);
                    out_newline();
                    out_tagl("contains labels longer than ");
                    out_tagl("32000");
                    out_tagl(" characters\n");
                    out_tagl("{p_end}\n");
                    pool_free(obj);
                }
                done = true;
            } else {
                out_class = OUT_ERROR;
                out_apply_class();
                out_text("above message refers to value label ");
                out_text(name);
                out_text("; value label not loaded");
                out_newline();
            }
        }
        if (!done) {
            unsigned char piece[1024];
            for (int64_t left = len; left > 0;) {
                int64_t n = left > 1024 ? 1024 : left;
                if ((rc = dta_read_bytes(f, piece, n))) return rc;
                left -= n;
            }
        }
        if (!old && (rc = dta_expect_tag(f, "</lbl>"))) return rc;
    }
    if (dropped) {
        out_class = OUT_TEXT;
        out_apply_class();
        out_tagl("{p 4 4 2}\n");
        out_tagl("The maximum length of labels in this version of Kelvo is ");
        out_tagl("32000");
        out_tagl(".\n");
        out_tagl("The value label");
        if (dropped > 1) out_tagl("s");
        out_tagl(" mentioned ");
        out_tagl(dropped == 1 ? "was" : "were");
        out_tagl(" not loaded.\n");
        out_tagl("{p_end}\n");
    }
    return 0;
}

int dta_vlabels_write(DataFile *f, DtaHeader *h, int all, int empty)
{
    dta_trace("<value_labels>");
    int rc = dta_open_write(f, h, DTA_MAP_VALUE_LABELS, "<value_labels>");
    if (rc) return rc;
    if (!empty) {
        char name[POOL_NAME_SIZE];
        int32_t len = 0;
        for (void *p = pool_next(nullptr, name, POOL_VALUE_LABEL, &len); p;
             p = pool_next(p, name, POOL_VALUE_LABEL, &len)) {
            if (!all && !vlab_is_used(name)) continue;
            char field[132] = {};
            if (h->release >= 118) {
                std::memcpy(field, name, strnlen(name, 128));
            } else {
                if ((rc = dta_check_old_text(name, 32, "value label name"))) return rc;
                dta_note_unicode(name, "value label name", 0);
                std::memcpy(field, name, strnlen(name, 32));
            }
            if ((h->release >= 116 && (rc = dta_write_tag(f, "<lbl>"))) || (rc = dta_write_i32(f, len)) ||
                (rc = dta_write_bytes(f, field, h->release >= 118 ? 132 : 36)) ||
                (rc = dta_write_bytes(f, p, len)) ||
                (h->release >= 116 && (rc = dta_write_tag(f, "</lbl>"))))
                return rc;
        }
    }
    return dta_close_write(f, h, "</value_labels>");
}
