#include "engine/data/dta_descriptors.h"

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "engine/data/dsa_growth.h"
#include "engine/data/dsa_shrink.h"
#include "engine/data/dsa_store.h"
#include "engine/data/labels.h"
#include "engine/data/storage_type.h"
#include "engine/interp/characteristics.h"
#include "engine/interp/errors.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/var_lookup.h"
#include "engine/data/pool.h"
#include "engine/system/settings.h"

namespace {

bool tagged(const DtaHeader *h) { return h->release >= 116; }

// Reads K fields of `width` bytes into slots of `slot` bytes, each ended by
// a NUL in its last byte read.
int read_fields(DataFile *f, const DtaHeader *h, char *slots, int slot, int width)
{
    if (width == slot) {
        int rc = dta_read_bytes(f, slots, static_cast<int64_t>(h->K) * width);
        if (rc) return rc;
        for (int i = 0; i < h->K; ++i) slots[static_cast<int64_t>(i) * slot + slot - 1] = '\0';
        return 0;
    }
    for (int i = 0; i < h->K; ++i) {
        char *dst = slots + static_cast<int64_t>(i) * slot;
        int n = width < slot ? width : slot;
        int rc = dta_read_bytes(f, dst, n);
        if (rc) return rc;
        if (width > n && (rc = dta_skip(f, width - n, 1))) return rc;
        dst[n - 1] = '\0';
    }
    return 0;
}

// One text in a field of `width` bytes: the text, then zero bytes.
int write_field(DataFile *f, const char *text, int width)
{
    std::vector<char> buf(static_cast<size_t>(width), '\0');
    size_t n = strnlen(text, static_cast<size_t>(width) - 1);
    std::memcpy(buf.data(), text, n);
    return dta_write_bytes(f, buf.data(), width);
}

bool valid_tagged_code(unsigned code)
{
    return code <= ST_STR_MAX || code == 32768 || code >= 65526;
}

int invalid_codes_message(int n, const char *last_sentence)
{
    char buf[64];
    out_class = OUT_ERROR;
    out_apply_class();
    out_text("file not Kelvo format");
    out_newline();
    out_tagl("{p 4 4 2}\n");
    out_tagl(".dta file contains\n");
    std::snprintf(buf, sizeof buf, "%d invalid storage-type code%s.\n", n, n > 1 ? "s" : "");
    out_tagl(buf);
    out_tagl(last_sentence);
    out_tagl("{p_end}\n");
    return 610;
}

// Renames variables called "strL" in files of release 116 and older.
void rename_reserved_strl(const DtaHeader *h, char *names)
{
    if (h->release > 116) return;
    auto taken = [&](const char *cand, int self) {
        for (int j = 0; j < h->K; ++j)
            if (j != self && std::strcmp(names + static_cast<int64_t>(j) * DSA_NAME_SIZE, cand) == 0)
                return true;
        return false;
    };
    for (int i = 0; i < h->K; ++i) {
        char *nm = names + static_cast<int64_t>(i) * DSA_NAME_SIZE;
        if (std::strcmp(nm, "strL") != 0) continue;
        char cand[DSA_NAME_SIZE] = "strl";
        for (int k = 1; taken(cand, i) && k <= h->K; ++k) std::snprintf(cand, sizeof cand, "strl%d", k);
        std::snprintf(nm, DSA_NAME_SIZE, "%s", cand);
        out_class = OUT_TEXT;
        out_apply_class();
        out_tagl("{p 4 4 2}\n");
        out_text("dataset contained a variable ");
        out_text("named \"");
        out_text("strL");
        out_text("\" which is now a reserved word.\n");
        out_text("It has been renamed to \"");
        out_text(cand);
        out_text("\".\n");
        out_tagl("{p_end}\n");
    }
}

}  // namespace

int dta_vartype_width(int release) { return release >= 116 ? 2 : 1; }
int dta_varname_width(int release) { return release >= 118 ? 129 : release >= 110 ? 33 : 9; }
int dta_format_width(int release)
{
    return release >= 118 ? 57 : release >= 114 ? 49 : release >= 105 ? 12 : 7;
}
int dta_vlname_width(int release) { return dta_varname_width(release); }
int dta_varlabel_width(int release) { return release >= 118 ? DTA_LABEL_SIZE : release >= 107 ? 81 : 32; }

int vartype_to_byte_code(StorageType t)
{
    switch (t) {
    case ST_DOUBLE: return 255;
    case ST_FLOAT: return 254;
    case ST_LONG: return 253;
    case ST_INT: return 252;
    case ST_BYTE: return 251;
    case ST_LEGACY_DOUBLE: return 250;
    case ST_LEGACY_FLOAT: return 249;
    case ST_LEGACY_LONG: return 248;
    case ST_LEGACY_INT: return 247;
    case ST_LEGACY_BYTE: return 246;
    default: return t <= ST_STR_MAX ? (t & 0xff) : 0;
    }
}

StorageType vartype_from_byte_code(int code)
{
    if (code >= 246 && code <= 255) return static_cast<StorageType>(ST_DOUBLE + (255 - code));
    return static_cast<StorageType>(code);
}

bool dta_release_has_legacy_types(int release) { return release < 112; }

int64_t dta_vartypes_body_size(const DtaHeader *h) { return int64_t{h->K} * dta_vartype_width(h->release); }
int64_t dta_varnames_body_size(const DtaHeader *h) { return int64_t{h->K} * dta_varname_width(h->release); }
int64_t dta_sortlist_body_size(const DtaHeader *h) { return 2 * int64_t{h->K} + 2; }
int64_t dta_formats_body_size(const DtaHeader *h) { return int64_t{h->K} * dta_format_width(h->release); }
int64_t dta_vlnames_body_size(const DtaHeader *h) { return int64_t{h->K} * dta_vlname_width(h->release); }
int64_t dta_varlabels_body_size(const DtaHeader *h) { return int64_t{h->K} * dta_varlabel_width(h->release); }

namespace {

bool letter_codes(int release) { return release <= 110 || release == 112; }

// One-byte type codes of the binary releases: 0 valid, 1 code 0, 2 other.
int old_code_class(int release, int code)
{
    if (letter_codes(release)) {
        if (code == 'b' || code == 'i' || code == 'l' || code == 'f' || code == 'd' || code >= 128)
            return 0;
        return code == 127 ? 1 : 2;
    }
    if (code == 0) return 1;
    return (code <= 244 || code >= 251) ? 0 : 2;
}

int old_code_byte(int release, int code)
{
    if (!letter_codes(release)) return code;
    switch (code) {
    case 'b': return 251;
    case 'i': return 252;
    case 'l': return 253;
    case 'f': return 254;
    case 'd': return 255;
    default: return code - 127;
    }
}

int read_old_types(DataFile *f, DtaHeader *h, int legacy, StorageType *types, int64_t *row_length)
{
    std::vector<unsigned char> raw(static_cast<size_t>(h->K) + 1);
    int rc = dta_read_bytes(f, raw.data(), h->K);
    if (rc) return rc;
    int zero = 0, other = 0;
    for (int i = 0; i < h->K; ++i) {
        int c = old_code_class(h->release, raw[i]);
        if (c == 1) ++zero;
        if (c == 2) ++other;
    }
    if (zero + other)
        return invalid_codes_message(zero + other, !other ? "File uses code 0.\n"
                                                   : zero ? "File uses code 0 and other invalid codes.\n"
                                                          : "File uses invalid codes other than code 0.\n");
    int64_t width = 0;
    for (int i = 0; i < h->K; ++i) {
        int code = old_code_byte(h->release, raw[i]);
        if (legacy && dta_release_has_legacy_types(h->release) && code >= 251) code -= 5;
        types[i] = vartype_from_byte_code(code);
        width += vartype_width(types[i]);
    }
    if (row_length) *row_length = width;
    return 0;
}

}  // namespace

int dta_vartypes_read(DataFile *f, DtaHeader *h, int legacy, StorageType *types, int64_t *row_length)
{
    dta_trace("<variable_types>");
    if (!tagged(h)) return read_old_types(f, h, legacy, types, row_length);
    int rc = dta_expect_tag(f, "<variable_types>");
    if (rc) return rc;
    std::vector<unsigned char> raw(static_cast<size_t>(h->K) * 2 + 1);
    if ((rc = dta_read_bytes(f, raw.data(), int64_t{h->K} * 2)) ||
        (rc = dta_expect_tag(f, "</variable_types>")))
        return rc;
    int bad = 0;
    int64_t width = 0;
    for (int i = 0; i < h->K; ++i) {
        unsigned a = raw[2 * i], b = raw[2 * i + 1];
        unsigned code = dta_needs_swap(h) ? (a << 8 | b) : (b << 8 | a);
        if (!valid_tagged_code(code)) ++bad;
        types[i] = static_cast<StorageType>(code);
        width += code == 0 ? 1 : vartype_width(types[i]);
    }
    if (bad) return invalid_codes_message(bad, "File uses invalid codes other than code 0.\n");
    if (row_length) *row_length = width;
    return 0;
}

int dta_vartypes_read_add(DataFile *f, DtaHeader *h, int64_t *row_length)
{
    std::vector<StorageType> types(static_cast<size_t>(h->K) + 1);
    int rc = dta_vartypes_read(f, h, 1, types.data(), row_length);
    if (rc) return rc;
    for (int i = 0; i < h->K; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "__dta%d", i + 1);
        rc = dsa_add_var(dsa_current, types[i], name, "%9.0g");
        if (rc) {
            dsa_keep_vars(dsa_current, 0, true);
            return rc;
        }
    }
    if (row_length) *row_length = dsa_current->lrec;
    return 0;
}

int dta_vartypes_write(DataFile *f, DtaHeader *h, int K, const StorageType *types)
{
    dta_trace("<variable_types>");
    if (!tagged(h)) {
        for (int i = 0; i < K; ++i)
            if (vartype_is_strl(types[i]) || (vartype_is_str(types[i]) && types[i] > 244)) {
                out_class = OUT_ERROR;
                out_apply_class();
                out_text("data cannot be saved in old format");
                out_newline();
                out_tagl("{p 4 4 2}\n");
                out_tagl("Data contain strL or str#, #>244 and\n");
                out_tagl("prior releases of Kelvo would not know how\n");
                out_tagl("to process these variables.\n");
                out_tagl("Either {bf:drop} the variables or use\n");
                out_tagl("{bf:recast} with the {bf:force} option\n");
                out_tagl("to change them to {bf:str244}.\n");
                out_tagl("{p_end}\n");
                return 459;
            }
        std::vector<unsigned char> codes(static_cast<size_t>(K) + 1);
        for (int i = 0; i < K; ++i) codes[i] = static_cast<unsigned char>(vartype_to_byte_code(types[i]));
        return dta_write_bytes(f, codes.data(), K);
    }
    int rc = dta_open_write(f, h, DTA_MAP_VARIABLE_TYPES, "<variable_types>");
    if (rc) return rc;
    for (int i = 0; i < K; ++i)
        if ((rc = dta_write_i16(f, types[i] == ST_STRL ? ST_STRL_LOADING : types[i]))) return rc;
    return dta_close_write(f, h, "</variable_types>");
}

int dta_varnames_read(DataFile *f, DtaHeader *h, char *names)
{
    dta_trace("<varnames>");
    int rc = dta_open_read(f, h, DTA_MAP_VARNAMES, "<varnames>");
    if (rc || (rc = read_fields(f, h, names, DSA_NAME_SIZE, dta_varname_width(h->release))) ||
        (rc = dta_close_read(f, h, "</varnames>")))
        return rc;
    rename_reserved_strl(h, names);
    return 0;
}

int dta_varnames_write(DataFile *f, DtaHeader *h, const char *names, int K)
{
    dta_trace("<varnames>");
    int rc = dta_open_write(f, h, DTA_MAP_VARNAMES, "<varnames>");
    if (rc) return rc;
    if (h->release >= 118) {
        // Entry by entry: the table may hold bytes of earlier names after
        // each terminator, and they must not reach the file.
        for (int i = 0; i < K; ++i)
            if ((rc = write_field(f, names + static_cast<int64_t>(i) * DSA_NAME_SIZE, DSA_NAME_SIZE)))
                return rc;
    } else {
        for (int i = 0; i < K; ++i) {
            const char *nm = names + static_cast<int64_t>(i) * DSA_NAME_SIZE;
            if ((rc = dta_check_old_name(nm, 32, "variable name"))) return rc;
            dta_note_unicode(nm, "variable name", 0);
            if ((rc = write_field(f, nm, 33))) return rc;
        }
    }
    return dta_close_write(f, h, "</varnames>");
}

int dta_sortlist_read(DataFile *f, DtaHeader *h, int16_t *list)
{
    dta_trace("<sortlist>");
    int rc = dta_open_read(f, h, DTA_MAP_SORTLIST, "<sortlist>");
    if (rc) return rc;
    for (int i = 0; i <= h->K; ++i)
        if ((rc = dta_read_i16(f, h, &list[i]))) return rc;
    list[h->K] = 0;
    // Entries must name variables; a bad one ends the list.
    for (int i = 0; i < h->K; ++i)
        if (list[i] < 0 || list[i] > h->K) list[i] = 0;
    return dta_close_read(f, h, "</sortlist>");
}

int dta_sortlist_write(DataFile *f, DtaHeader *h, const int16_t *list, int K)
{
    dta_trace("<sortlist>");
    int rc = dta_open_write(f, h, DTA_MAP_SORTLIST, "<sortlist>");
    if (rc) return rc;
    bool ended = list == nullptr;
    for (int i = 0; i <= K; ++i) {
        int v = 0;
        if (!ended && i < K) {
            v = list[i];
            if (v == 0 || v > K) { ended = true; v = 0; }
        }
        if ((rc = dta_write_i16(f, v))) return rc;
    }
    return dta_close_write(f, h, "</sortlist>");
}

int dta_formats_read(DataFile *f, DtaHeader *h, int K, char *formats)
{
    (void)K;
    dta_trace("<formats>");
    int rc = dta_open_read(f, h, DTA_MAP_FORMATS, "<formats>");
    if (rc || (rc = read_fields(f, h, formats, DSA_FMT_SIZE, dta_format_width(h->release))))
        return rc;
    return dta_close_read(f, h, "</formats>");
}

int dta_format_write_one(DataFile *f, DtaHeader *h, const char *format)
{
    if (h->release >= 118) return write_field(f, format, DSA_FMT_SIZE);
    if (h->release < 116) {
        const int w = dta_format_width(h->release);
        int rc = dta_check_old_text(format, w - 1, "%fmt");
        if (rc) return rc;
        dta_note_unicode(format, "%fmt", 0);
        // A string format wider than the old strings is written as %244s.
        const char *p = format + (format[0] == '%');
        if (*p == '-') ++p;
        int width = 0;
        while (*p >= '0' && *p <= '9' && width < 100000) width = width * 10 + (*p++ - '0');
        if (*p == 's' && p[1] == '\0' && width > 244) return write_field(f, "%244s", w);
        return write_field(f, format, w);
    }
    int rc = dta_check_old_text(format, 48, "%fmt");
    if (rc) return rc;
    dta_note_unicode(format, "%fmt", 0);
    return write_field(f, format, 49);
}

int dta_formats_write(DataFile *f, DtaHeader *h, const char *formats, int K)
{
    dta_trace("<formats>");
    int rc = dta_open_write(f, h, DTA_MAP_FORMATS, "<formats>");
    if (rc) return rc;
    if (h->release >= 118) {
        for (int i = 0; i < K; ++i)
            if ((rc = write_field(f, formats + static_cast<int64_t>(i) * DSA_FMT_SIZE, DSA_FMT_SIZE)))
                return rc;
    } else {
        for (int i = 0; i < K; ++i)
            if ((rc = dta_format_write_one(f, h, formats + static_cast<int64_t>(i) * DSA_FMT_SIZE)))
                return rc;
    }
    return dta_close_write(f, h, "</formats>");
}

int dta_format_read_one(DataFile *f, DtaHeader *h, char *out)
{
    int w = dta_format_width(h->release);
    int n = w < DSA_FMT_SIZE ? w : DSA_FMT_SIZE;
    int rc = dta_read_bytes(f, out, n);
    if (rc) return rc;
    out[n - 1] = '\0';
    return 0;
}

int dta_formats_skip(DataFile *f, DtaHeader *h, int n) { return dta_skip(f, n, dta_format_width(h->release)); }

int dta_vlnames_read(DataFile *f, DtaHeader *h, char *names)
{
    dta_trace("<value_label_names>");
    int rc = dta_open_read(f, h, DTA_MAP_VALUE_LABEL_NAMES, "<value_label_names>");
    if (rc || (rc = read_fields(f, h, names, DSA_LBL_SIZE, dta_vlname_width(h->release))))
        return rc;
    return dta_close_read(f, h, "</value_label_names>");
}

int dta_vlnames_write(DataFile *f, DtaHeader *h, const char *names, int K)
{
    dta_trace("<value_label_names>");
    int rc = dta_open_write(f, h, DTA_MAP_VALUE_LABEL_NAMES, "<value_label_names>");
    if (rc) return rc;
    for (int i = 0; i < K; ++i) {
        const char *nm = names ? names + static_cast<int64_t>(i) * DSA_LBL_SIZE : "";
        if (h->release >= 118) {
            rc = write_field(f, nm, DSA_LBL_SIZE);
        } else {
            if ((rc = dta_check_old_text(nm, 32, "value-label name"))) return rc;
            dta_note_unicode(nm, "value-label name", 0);
            rc = write_field(f, nm, 33);
        }
        if (rc) return rc;
    }
    return dta_close_write(f, h, "</value_label_names>");
}

int dta_vlname_read_one(DataFile *f, DtaHeader *h, char *out)
{
    int w = dta_vlname_width(h->release);
    int rc = dta_read_bytes(f, out, w);
    if (rc) return rc;
    out[w - 1] = '\0';
    return 0;
}

int dta_vlnames_skip(DataFile *f, DtaHeader *h, int n) { return dta_skip(f, n, dta_vlname_width(h->release)); }

int dta_varlabel_read_one(DataFile *f, DtaHeader *h, char *out, int outsize)
{
    int w = dta_varlabel_width(h->release);
    char buf[DTA_LABEL_SIZE];
    int rc = dta_read_bytes(f, buf, w);
    if (rc) return rc;
    buf[w - 1] = '\0';
    std::snprintf(out, static_cast<size_t>(outsize), "%s", buf);
    return 0;
}

int dta_varlabels_skip(DataFile *f, DtaHeader *h, int n) { return dta_skip(f, n, dta_varlabel_width(h->release)); }

int dta_varlabels_read(DataFile *f, DtaHeader *h)
{
    dta_trace("<variable_labels>");
    int rc = dta_open_read(f, h, DTA_MAP_VARIABLE_LABELS, "<variable_labels>", false);
    if (rc) return rc;
    for (int i = 1; i <= h->K; ++i) {
        char text[VARLABEL_SIZE];
        if ((rc = dta_varlabel_read_one(f, h, text, sizeof text))) return rc;
        var_label_set(i, text, nullptr);
    }
    return dta_close_read(f, h, "</variable_labels>");
}

int dta_varlabels_write(DataFile *f, DtaHeader *h, int K, int empty)
{
    dta_trace("<variable_labels>");
    int rc = dta_open_write(f, h, DTA_MAP_VARIABLE_LABELS, "<variable_labels>");
    if (rc) return rc;
    for (int i = 1; i <= K; ++i) {
        char text[VARLABEL_SIZE] = "";
        if (!empty) var_label_get(i, text);
        if (h->release >= 118) {
            rc = write_field(f, text, 321);
        } else {
            if ((rc = dta_check_old_text(text, 80, "variable label"))) return rc;
            dta_note_unicode(text, "variable label", 0);
            rc = write_field(f, text, 81);
        }
        if (rc) return rc;
    }
    return dta_close_write(f, h, "</variable_labels>");
}

namespace {

// Entry buffers: the longest body of any release, and the writer's one
// block (two 129-byte fields, the contents and their NUL).
constexpr int32_t CHAR_READ_BUF = 68042;
constexpr int32_t CHAR_WRITE_BUF = 68051;

int chars_length_error(bool too_short)
{
    out_class = OUT_ERROR;
    out_apply_class();
    out_text("characteristics too ");
    out_text(too_short ? "short" : "long");
    out_newline();
    return error(688);
}

// Defines one characteristic read from a file in the caller's chosen way.
int chars_define(const char *owner, const char *name, const char *contents, int attached_only,
                 int hold)
{
    if (hold) {
        char_stage(owner, name, contents, true);
        return 0;
    }
    if (attached_only) {
        if (std::strcmp(owner, "_dta") != 0) {
            int v = var_lookup(owner, VL_EXISTING_QUIET, varabbrev ? 0 : 1);
            if (v < 0) return -v;
            if (v < 1 || v > cur_K) return 0;
            owner = dsa_var_name(dsa_current, v);
        }
        if (char_find(owner, name, nullptr)) return 0;
    }
    // A refusal (too long for the current line size) is reported by char_set
    // and does not stop the reading.
    char_set(owner, name, contents);
    return 0;
}

}  // namespace

int dta_chars_read(DataFile *f, DtaHeader *h, int attached_only, int hold)
{
    dta_trace("<characteristics>");
    if (h->release < 105) return 0;
    const bool old = h->release < 116;
    int rc = dta_open_read(f, h, DTA_MAP_CHARACTERISTICS, "<characteristics>");
    if (rc) return rc;
    const int32_t lo = h->release >= 118 ? 259 : h->release >= 110 ? 67 : 19;
    const int32_t hi = h->release >= 118 ? 68042 : h->release >= 110 ? 67850 : 32767;
    // Width of the owner and name fields.
    const int32_t field = h->release >= 118 ? 129 : h->release >= 110 ? 33 : 9;
    std::unique_ptr<char[]> buf(new (std::nothrow) char[CHAR_READ_BUF + 1]);
    if (!buf) return error(909);
    for (;;) {
        int32_t len;
        unsigned char type = 1;
        if (old) {
            if ((rc = dta_read_bytes(f, &type, 1))) return rc;
            if (h->release < 110) {
                int16_t l16;
                if ((rc = dta_read_i16(f, h, &l16))) return rc;
                len = l16;
            } else if ((rc = dta_read_i32(f, h, &len))) {
                return rc;
            }
            if (type == 0) return 0;
        } else {
            int r = dta_expect_either_tag(f, "<ch>", "</characteristics>");
            if (r < 0) return -r;
            if (r == 2) return 0;
            if ((rc = dta_read_i32(f, h, &len))) return rc;
        }
        if (len < lo || len > hi) return chars_length_error(len < lo);
        if ((rc = dta_read_bytes(f, buf.get(), len))) return rc;
        if (!old && (rc = dta_expect_tag(f, "</ch>"))) return rc;
        if (type != 1) continue;
        char *b = buf.get();
        b[field - 1] = '\0';
        b[2 * field - 1] = '\0';
        b[len - 1] = '\0';
        if ((rc = chars_define(b, b + field, b + 2 * field, attached_only, hold))) return rc;
    }
}

int dta_chars_write(DataFile *f, DtaHeader *h, int empty)
{
    dta_trace("<characteristics>");
    const bool old = h->release < 116;
    int rc = 0;
    if (!old && (rc = dta_open_write(f, h, DTA_MAP_CHARACTERISTICS, "<characteristics>"))) return rc;
    if (!empty) {
        std::unique_ptr<char[]> buf(new (std::nothrow) char[CHAR_WRITE_BUF]);
        if (!buf) return error(909);
        const int32_t field = h->release >= 118 ? 129 : 33;
        char owner[POOL_NAME_SIZE];
        char name[CHAR_NAME_SIZE];
        const char *contents = nullptr;
        for (void *p = char_iterate(nullptr, nullptr, owner, name, &contents); p;
             p = char_iterate(p, nullptr, owner, name, &contents)) {
            owner[sizeof owner - 1] = '\0';
            name[sizeof name - 1] = '\0';
            if (field == 33) {
                if ((rc = dta_check_old_text(owner, 32, "characteristic varname"))) return rc;
                if ((rc = dta_check_old_text(name, 32, "characteristic name"))) return rc;
            }
            // Contents are bounded in memory; a longer text could not be read back.
            size_t c = std::strlen(contents);
            const size_t cmax = static_cast<size_t>(CHAR_CONTENTS_LIMIT - 1);
            if (c > cmax) c = cmax;
            const int32_t len = static_cast<int32_t>(c) + 2 * field + 1;
            char *b = buf.get();
            std::memset(b, 0, static_cast<size_t>(2 * field));
            std::memcpy(b, owner, std::min(std::strlen(owner), static_cast<size_t>(field - 1)));
            std::memcpy(b + field, name, std::min(std::strlen(name), static_cast<size_t>(field - 1)));
            std::memcpy(b + 2 * field, contents, c);
            b[2 * field + c] = '\0';
            if (old) {
                const unsigned char one = 1;
                if ((rc = dta_write_bytes(f, &one, 1))) return rc;
            } else if ((rc = dta_write_tag(f, "<ch>"))) {
                return rc;
            }
            if ((rc = dta_write_i32(f, len))) return rc;
            if ((rc = dta_write_bytes(f, b, len))) return rc;
            if (!old && (rc = dta_write_tag(f, "</ch>"))) return rc;
        }
    }
    if (old) {
        const unsigned char end[5] = {0, 0, 0, 0, 0};
        return dta_write_bytes(f, end, 5);
    }
    return dta_close_write(f, h, "</characteristics>");
}

int dta_descriptors_read_vars(DataFile *f, DtaHeader *h, DsaStore *s, std::vector<StorageType> *types,
                              int64_t *row_length) {
    const int K = h->K;
    types->assign(static_cast<size_t>(K) + 1, StorageType{});
    std::vector<char> names(static_cast<size_t>(K + 1) * DSA_NAME_SIZE);
    std::vector<char> fmts(static_cast<size_t>(K + 1) * DSA_FMT_SIZE);
    std::vector<char> vlnames(static_cast<size_t>(K + 1) * DSA_LBL_SIZE);
    std::vector<int16_t> sortlist(static_cast<size_t>(K) + 1);
    *row_length = 0;
    int rc;
    if ((rc = dta_vartypes_read(f, h, 1, types->data(), row_length))) return rc;
    if ((rc = dta_varnames_read(f, h, names.data()))) return rc;
    if ((rc = dta_sortlist_read(f, h, sortlist.data()))) return rc;
    if ((rc = dta_formats_read(f, h, K, fmts.data()))) return rc;
    if ((rc = dta_vlnames_read(f, h, vlnames.data()))) return rc;
    for (int v = 1; v <= K; ++v) {
        StorageType t = (*types)[static_cast<size_t>(v - 1)];
        if (t == ST_STRL_LOADING) t = ST_STRL;
        if ((rc = dsa_add_var(s, t, names.data() + static_cast<size_t>(v - 1) * DSA_NAME_SIZE,
                              fmts.data() + static_cast<size_t>(v - 1) * DSA_FMT_SIZE)))
            return rc;
        std::memcpy(dsa_var_vlabel(s, v), vlnames.data() + static_cast<size_t>(v - 1) * DSA_LBL_SIZE,
                    DSA_LBL_SIZE);
    }
    if (s->srt_alloc >= static_cast<uint32_t>(K) + 1)
        for (int i = 0; i <= K; ++i) s->srt[i] = sortlist[static_cast<size_t>(i)];
    return 0;
}
