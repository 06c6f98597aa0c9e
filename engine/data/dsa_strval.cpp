// Cells as string values, loading strL cells and strL column measures.
// See dsa_strval.h.
#include "engine/data/dsa_strval.h"

#include <algorithm>
#include <cstring>

#include "engine/data/dsa_cells.h"
#include "engine/data/strl.h"
#include "engine/expr/str_value.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/condition_tests.h"
#include "engine/system/utf8.h"

namespace {

StrValue *shared_empty() { return reinterpret_cast<StrValue *>(gso_empty); }

// A failed allocation: the error flag and the shared empty value.
StrValue *or_empty(StrValue *v, int *err) {
    if (v) return v;
    if (err && *err == 0) *err = 1;
    return shared_empty();
}

// At most n text bytes of a str# cell (n < 0: the whole width).
StrValue *str_cell_value(const DsaStore *s, int v, int i, int n, int *err) {
    StorageType t = s->typ[v - 1];
    auto width = static_cast<size_t>(t);
    if (n >= 0 && static_cast<size_t>(n) < width) width = static_cast<size_t>(n);
    const char *p = reinterpret_cast<const char *>(dsa_cell_ptr(s, v, i));
    auto len = static_cast<int32_t>(strnlen(p, width));
    return or_empty(strtemp_from_text(STRVAL_KIND_TEXT, len + 1, p), err);
}

// A copy of at most n content bytes (n < 0: all) of a value object.
StrValue *gso_value(const GSO *g, int n) {
    if (!g || gso_is_code(g)) return strtemp_empty();
    int32_t len = gso_content_len(g->type, g->storlen);
    if (n >= 0 && n < len) len = n;
    if (g->type == GSO_TEXT) return strtemp_from_text(STRVAL_KIND_TEXT, len + 1, gso_data(g));
    return strtemp_from_bytes(g->type, len, gso_data(g));
}

StrValue *strl_cell_value(const DsaStore *s, int v, int i, int n, int *err) {
    Dsablob *ref;
    GSO *g;
    dsa_get_strl_gso_or_null(&ref, &g, s, v, i);
    return or_empty(gso_value(g, n), err);
}

StrValue *empty_value(int *err) { return or_empty(strtemp_empty(), err); }

// The value as a GSO the cell may own: objects are taken over unless pinned
// (then copied); a short form becomes a text object. Null for the empty
// text, a failure code when memory is short. Consumes the value when take.
GSO *value_to_gso(StrValue *value, bool take) {
    if (!value || gso_is_code(reinterpret_cast<GSO *>(value)) || strval_len(value) == 0) {
        if (take) strtemp_free(value);
        return nullptr;
    }
    GSO *g;
    if (strval_is_short(value)) {
        int32_t len = strval_len(value);
        g = gso_make(GSO_TEXT, len + 1, strval_data(value));
    } else {
        GSO *obj = reinterpret_cast<GSO *>(value);
        if (take && !(obj->flags & (GSO_PINNED | GSO_HELD))) return obj;
        g = gso_make_raw(obj->type, obj->storlen, gso_data(obj));
    }
    if (take) strtemp_free(value);
    return g;
}

void put_str_cell(DsaStore *s, int v, int i, const StrValue *value) {
    StorageType t = s->typ[v - 1];
    int32_t len = std::min<int32_t>(strval_len(value), t);
    unsigned char *p = dsa_cell_ptr(s, v, i);
    if (len > 0) std::memcpy(p, strval_data(value), static_cast<size_t>(len));
    // Cleared to the end, as dsa_set_str does: no bytes of an earlier value
    // may reach a saved file.
    if (len < t) std::memset(p + len, 0, static_cast<size_t>(t - len));
}

// A loading cell holds a file reference, not a Dsablob: zero it.
void clear_cell(DsaStore *s, int v, int i) {
    std::memset(dsa_cell_ptr(s, v, i), 0, static_cast<size_t>(vartype_width(ST_STRL)));
}

int link_gso(DsaStore *s, int v, int i, GSO *g) {
    if (gso_is_code(g)) return strl_storage_error(static_cast<int>(reinterpret_cast<uintptr_t>(g)));
    return strl_storage_error(dsa_set_strl_gso(s, v, i, g));
}

}  // namespace

StrValue *dsa_strval_empty() { return shared_empty(); }

StrValue *dsa_get_strval(const DsaStore *s, int v, int i, int *err) {
    return dsa_get_strval_n(s, v, i, -1, err);
}

StrValue *dsa_get_strval_n(const DsaStore *s, int v, int i, int n, int *err) {
    StorageType t = s->typ[v - 1];
    if (vartype_is_str(t)) return str_cell_value(s, v, i, n, err);
    if (t == ST_STRL) return strl_cell_value(s, v, i, n, err);
    return empty_value(err);
}

StrValue *dsa_get_strl_strval(const DsaStore *s, int v, int i, int *err) {
    return dsa_get_strl_strval_n(s, v, i, -1, err);
}

StrValue *dsa_get_strl_strval_n(const DsaStore *s, int v, int i, int n, int *err) {
    if (s->typ[v - 1] != ST_STRL) return empty_value(err);
    return strl_cell_value(s, v, i, n, err);
}

StrValue *dsa_get_str_strval(const DsaStore *s, int v, int i, int *err) {
    if (!vartype_is_str(s->typ[v - 1])) return empty_value(err);
    return str_cell_value(s, v, i, -1, err);
}

StrValue *dsa_get_str_prefix(const DsaStore *s, int v, int i, int n, int *err) {
    int local_err = 0;
    StrValue *whole = dsa_get_strval(s, v, i, &local_err);
    if (local_err) {
        if (err && *err == 0) *err = 1;
        return shared_empty();
    }
    // n characters: the byte length of the first n UTF-8 characters.
    double bytes = n;
    if (strval_kind(whole) == STRVAL_KIND_TEXT && n > 0) {
        int off = utf8_char_offset(reinterpret_cast<const char *>(strval_data(whole)), strval_len(whole), n);
        if (off >= 0) bytes = off;
    }
    StrValue *part = strval_substr(whole, 1, bytes);
    strtemp_free(whole);
    return part ? part : shared_empty();
}

int dsa_put_strval(DsaStore *s, int v, int i, StrValue *value) {
    StorageType t = s->typ[v - 1];
    if (vartype_is_str(t)) {
        put_str_cell(s, v, i, value);
        strtemp_free(value);
        return 0;
    }
    if (t == ST_STRL) return link_gso(s, v, i, value_to_gso(value, true));
    strtemp_free(value);
    return 0;
}

int dsa_put_strl_strval(DsaStore *s, int v, int i, StrValue *value) {
    if (s->typ[v - 1] != ST_STRL) {
        strtemp_free(value);
        return 0;
    }
    return link_gso(s, v, i, value_to_gso(value, true));
}

int dsa_copy_strval(DsaStore *s, int v, int i, const StrValue *value) {
    StorageType t = s->typ[v - 1];
    if (vartype_is_str(t)) {
        put_str_cell(s, v, i, value);
        return 0;
    }
    return dsa_copy_strl_strval(s, v, i, value);
}

int dsa_copy_strl_strval(DsaStore *s, int v, int i, const StrValue *value) {
    if (s->typ[v - 1] != ST_STRL) return 0;
    return link_gso(s, v, i, value_to_gso(const_cast<StrValue *>(value), false));
}

int dsa_put_loading_strl(DsaStore *s, int v, int i, StrValue *value) {
    if (s->typ[v - 1] != ST_STRL_LOADING) {
        strtemp_free(value);
        return 0;
    }
    clear_cell(s, v, i);
    return link_gso(s, v, i, value_to_gso(value, true));
}

int dsa_share_strl(DsaStore *s, int v, int i, int w, int j) {
    if (s->typ[v - 1] != ST_STRL || s->typ[w - 1] != ST_STRL) return 1;
    return strl_storage_error(strl_share_cells(s, v, i, w, j));
}

int dsa_share_loading_strl(DsaStore *s, int v, int i, int w, int j) {
    if (s->typ[v - 1] != ST_STRL_LOADING || !vartype_is_strl(s->typ[w - 1])) return 1;
    clear_cell(s, v, i);
    return strl_storage_error(strl_share_cells(s, v, i, w, j));
}

int dsa_strl_strval_n(StrValue **out, const Dsablob *ref, int n) {
    GSO *g = ref && ref->igso ? ref->igso->gso : nullptr;
    StrValue *r = gso_value(g, n);
    if (!r) {
        *out = shared_empty();
        return 1;
    }
    *out = r;
    return 0;
}

void dsa_set_strl_pos(DsaStore *s, int v, int i, int pos) {
    if (s->typ[v - 1] != ST_STRL_LOADING) return;
    unsigned char *p = dsa_cell_ptr(s, v, i);
    clear_cell(s, v, i);
    auto word = static_cast<int32_t>(pos);
    std::memcpy(p, &word, sizeof word);
}

int dsa_get_strl_pos(const DsaStore *s, int v, int i) {
    if (s->typ[v - 1] != ST_STRL_LOADING) return 0;
    int32_t word;
    std::memcpy(&word, dsa_cell_ptr(s, v, i), sizeof word);
    return word;
}

void dsa_set_strl_vo(DsaStore *s, int v, int i, int vv, int64_t o, int release) {
    if (s->typ[v - 1] != ST_STRL_LOADING) return;
    unsigned char *p = dsa_cell_ptr(s, v, i);
    clear_cell(s, v, i);
    if (release == STRL_VO_RELEASE) {
        auto a = static_cast<int32_t>(vv), b = static_cast<int32_t>(o);
        std::memcpy(p, &a, 4);
        std::memcpy(p + 4, &b, 4);
    } else if (release > STRL_VO_RELEASE) {
        auto a = static_cast<uint16_t>(vv);
        std::memcpy(p, &a, 2);
        auto u = static_cast<uint64_t>(o);
        for (int k = 0; k < 6; k++) p[2 + k] = static_cast<unsigned char>(u >> (8 * k));
    }
}

void dsa_get_strl_vo(const DsaStore *s, int v, int i, int *v_out, int64_t *o_out, int release) {
    int vv = 0;
    int64_t o = 0;
    if (vartype_is_strl(s->typ[v - 1])) {
        const unsigned char *p = dsa_cell_ptr(s, v, i);
        if (release == STRL_VO_RELEASE) {
            int32_t a, b;
            std::memcpy(&a, p, 4);
            std::memcpy(&b, p + 4, 4);
            vv = a;
            o = b;
        } else if (release > STRL_VO_RELEASE) {
            uint16_t a;
            std::memcpy(&a, p, 2);
            vv = a;
            uint64_t u = 0;
            for (int k = 0; k < 6; k++) u |= static_cast<uint64_t>(p[2 + k]) << (8 * k);
            o = static_cast<int64_t>(u);
        }
    }
    if (v_out) *v_out = vv;
    if (o_out) *o_out = o;
}

int dsa_strl_maxlen(const DsaStore *s, ParseRecord *pr, int v, int stop) {
    int first = 1, last = dsa_N(s);
    if (pr && pr->has_in) {
        first = std::max(first, static_cast<int>(pr->in_first));
        last = std::min(last, static_cast<int>(pr->in_last));
    }
    int longest = 0;
    for (int i = first; i <= last; i++) {
        if (pr && !ifpgm_true(pr, i)) continue;
        Dsablob *ref;
        GSO *g;
        dsa_get_strl_gso_or_null(&ref, &g, s, v, i);
        if (!g) continue;
        int len = gso_content_len(g->type, g->storlen);
        if (len > longest) {
            longest = len;
            if (stop > 0 && len > stop) break;
        }
    }
    return longest;
}

uint64_t dsa_strl_memsize(DsaStore *s, int v) {
    int n = dsa_N(s);
    for (int i = 1; i <= n; i++) {
        Dsablob *ref = dsa_get_strl_ref(s, v, i);
        if (ref && ref->igso) ref->igso->gsono_obs = 0;
    }
    uint64_t bytes = 0;
    for (int i = 1; i <= n; i++) {
        bytes += static_cast<uint64_t>(vartype_width(ST_STRL));
        Dsablob *ref = dsa_get_strl_ref(s, v, i);
        if (!ref || !ref->igso) continue;
        bytes += STRL_BLOB_BYTES;
        Dsaigso *r = ref->igso;
        if (r->gsono_obs == 0) {
            bytes += STRL_IGSO_BYTES;
            if (r->gso) bytes += GSO_HEADER_BYTES + static_cast<uint64_t>(r->gso->storlen);
            r->gsono_obs = i;
        }
    }
    return bytes;
}
