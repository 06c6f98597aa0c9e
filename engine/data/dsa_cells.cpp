// Cell access by storage type. See dsa_cells.h.
#include "engine/data/dsa_cells.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "engine/data/strl.h"
#include "engine/system/numeric_limits.h"

namespace {

template <typename T>
T load(const unsigned char *p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <typename T>
void store(unsigned char *p, T v) {
    std::memcpy(p, &v, sizeof v);
}

// A missing double with code k (bits 40..47).
double missing_with_code(uint32_t k) {
    return std::bit_cast<double>(MissingValue::DOUBLE_DOT_BITS | (static_cast<uint64_t>(k & 0xFF) << 40));
}

// Unbiased binary exponent; 1023 exactly for the missing values, 1024 for
// infinities and NaN.
int exponent_of(double x) {
    return static_cast<int>((std::bit_cast<uint64_t>(x) >> 52) & 0x7FF) - 1023;
}

// Code k of a missing value: the byte of bits 40..47.
uint32_t code_byte(double x) {
    return static_cast<uint32_t>((std::bit_cast<uint64_t>(x) >> 40) & 0xFF);
}

// Integer storage: dot is the "." code, e_limit the exponent from which a
// value no longer fits, max the largest valid value.
int64_t to_int_code(double x, int64_t dot, int e_limit, int64_t max) {
    int e = exponent_of(x);
    if (e == 1023) {
        uint32_t k = code_byte(x);
        return k > 26 ? dot : dot + k;
    }
    if (e >= e_limit) return dot;
    int64_t t = static_cast<int64_t>(x);   // truncates toward zero
    return t > max ? dot : t;
}

int64_t to_legacy_int(double x, int64_t missing, int e_limit) {
    if (exponent_of(x) >= e_limit) return missing;
    return static_cast<int64_t>(x);
}

float to_float(double x) {
    int e = exponent_of(x);
    if (e >= -127 && e <= 126) return static_cast<float>(x);
    if (e == 1023) {
        uint32_t mant = static_cast<uint32_t>(std::bit_cast<uint64_t>(x) >> 29) & 0x7FFFFFu;
        return std::bit_cast<float>(MissingValue::FLOAT_DOT_BITS | mant);
    }
    if (e < -127) return 0.0f;
    return MissingValue::FLOAT_DOT;
}

size_t strl_copy_len(const GSO *g) {
    int n = gso_content_len(g->type, g->storlen);
    return static_cast<size_t>(n);
}

}  // namespace

int32_t dsa_long_code(double x) {
    return static_cast<int32_t>(to_int_code(x, MissingValue::LONG_DOT, 31, MissingValue::LONG_MAX_VALUE));
}

double dsa_get_num(const DsaStore *s, int v, int i) {
    const unsigned char *p = dsa_cell_ptr(s, v, i);
    switch (s->typ[v - 1]) {
    case ST_DOUBLE: return load<double>(p);
    case ST_FLOAT: {
        uint32_t bits = load<uint32_t>(p);
        float f = std::bit_cast<float>(bits);
        if (f < MissingValue::FLOAT_DOT) return f;
        return std::bit_cast<double>(MissingValue::DOUBLE_DOT_BITS |
                                     (static_cast<uint64_t>(bits & 0x7FFFFFu) << 29));
    }
    case ST_LONG: {
        int32_t c = load<int32_t>(p);
        if (c < MissingValue::LONG_DOT) return c;
        return missing_with_code(static_cast<uint32_t>((static_cast<int64_t>(c) + 27) % 256));
    }
    case ST_INT: {
        int16_t c = load<int16_t>(p);
        if (c < MissingValue::INT_DOT) return c;
        return missing_with_code(static_cast<uint32_t>((c + 27) % 256));
    }
    case ST_BYTE: {
        int8_t c = load<int8_t>(p);
        if (c < MissingValue::BYTE_DOT) return c;
        return missing_with_code(static_cast<uint32_t>(c - MissingValue::BYTE_DOT));
    }
    case ST_LEGACY_DOUBLE: {
        double d = load<double>(p);
        return d >= MissingValue::DOUBLE_DOT ? MissingValue::DOUBLE_DOT : d;
    }
    case ST_LEGACY_FLOAT: {
        float f = load<float>(p);
        return f >= MissingValue::FLOAT_DOT ? MissingValue::DOUBLE_DOT : f;
    }
    case ST_LEGACY_LONG: {
        int32_t c = load<int32_t>(p);
        return c == 2147483647 ? MissingValue::DOUBLE_DOT : c;
    }
    case ST_LEGACY_INT: {
        int16_t c = load<int16_t>(p);
        return c == 32767 ? MissingValue::DOUBLE_DOT : c;
    }
    case ST_LEGACY_BYTE: {
        int8_t c = load<int8_t>(p);
        return c == 127 ? MissingValue::DOUBLE_DOT : c;
    }
    default: return MissingValue::DOUBLE_DOT;
    }
}

double dsa_set_num(DsaStore *s, int v, int i, double x) {
    unsigned char *p = dsa_cell_ptr(s, v, i);
    StorageType t = s->typ[v - 1];
    switch (t) {
    case ST_DOUBLE:
    case ST_LEGACY_DOUBLE:
        store(p, x);
        return x;
    case ST_FLOAT: {
        float f = to_float(x);
        store(p, f);
        return f;
    }
    case ST_LONG: {
        int32_t c = dsa_long_code(x);
        store(p, c);
        return c;
    }
    case ST_INT: {
        auto c = static_cast<int16_t>(to_int_code(x, MissingValue::INT_DOT, 15, MissingValue::INT_MAX_VALUE));
        store(p, c);
        return c;
    }
    case ST_BYTE: {
        auto c = static_cast<int8_t>(to_int_code(x, MissingValue::BYTE_DOT, 7, MissingValue::BYTE_MAX_VALUE));
        store(p, c);
        return c;
    }
    case ST_LEGACY_FLOAT: {
        int e = exponent_of(x);
        float f = e < -120 ? 0.0f : e > 124 ? MissingValue::FLOAT_DOT : static_cast<float>(x);
        store(p, f);
        return f;
    }
    case ST_LEGACY_LONG: {
        auto c = static_cast<int32_t>(to_legacy_int(x, 2147483647, 31));
        store(p, c);
        return c;
    }
    case ST_LEGACY_INT: {
        auto c = static_cast<int16_t>(to_legacy_int(x, 32767, 15));
        store(p, c);
        return c;
    }
    case ST_LEGACY_BYTE: {
        auto c = static_cast<int8_t>(to_legacy_int(x, 127, 7));
        store(p, c);
        return c;
    }
    default: return t;
    }
}

int dsa_get_byte(const DsaStore *s, int v, int i) { return load<int8_t>(dsa_cell_ptr(s, v, i)); }

void dsa_set_byte(DsaStore *s, int v, int i, int value) {
    store(dsa_cell_ptr(s, v, i), static_cast<int8_t>(value));
}

int32_t dsa_get_i32(const DsaStore *s, int v, int i) { return load<int32_t>(dsa_cell_ptr(s, v, i)); }

void dsa_set_i32(DsaStore *s, int v, int i, int32_t value) { store(dsa_cell_ptr(s, v, i), value); }

int dsa_get_double_as_int(const DsaStore *s, int v, int i) {
    double d = load<double>(dsa_cell_ptr(s, v, i));
    // Outside the int range (missing values included) the conversion saturates.
    if (!(d > -2147483648.0)) return d != d ? 0 : -2147483647 - 1;
    if (d >= 2147483647.0) return 2147483647;
    return static_cast<int>(d);
}

void dsa_set_double_from_int(DsaStore *s, int v, int i, int value) {
    store(dsa_cell_ptr(s, v, i), static_cast<double>(value));
}

void dsa_put_row(DsaStore *s, const void *src, int i, int len) {
    size_t n = len < 0 ? s->lrec : static_cast<size_t>(len);
    if (n > s->width) n = s->width;
    std::memcpy(dsa_row_ptr(s, static_cast<uint32_t>(i)), src, n);
}

void dsa_copy_obs(DsaStore *s, int a, int b) {
    if (a == b) return;
    std::memcpy(dsa_row_ptr(s, static_cast<uint32_t>(a)), dsa_row_ptr(s, static_cast<uint32_t>(b)), s->lrec);
}

void dsa_swap_obs(DsaStore *s, int a, int b) {
    unsigned char *row0 = dsa_row_ptr(s, 0);
    unsigned char *ra = dsa_row_ptr(s, static_cast<uint32_t>(a));
    unsigned char *rb = dsa_row_ptr(s, static_cast<uint32_t>(b));
    if (ra != row0) std::memcpy(row0, ra, s->lrec);
    if (ra != rb) std::memmove(ra, rb, s->lrec);
    if (rb != row0) std::memcpy(rb, row0, s->lrec);
}

void dsa_lower_N(DsaStore *s, int n) {
    if (n < 0) return;
    if (n == 0 || static_cast<uint32_t>(n) + 1 < s->No) {
        s->No = n ? static_cast<uint32_t>(n) + 1 : 0;
        dsa_publish(s);
    }
}

char *dsa_get_str_n(const DsaStore *s, int v, int i, char *dst, int dstlen) {
    StorageType t = s->typ[v - 1];
    size_t limit = dstlen < 0 ? 0 : static_cast<size_t>(dstlen);
    size_t n = 0;
    if (vartype_is_str(t)) {
        n = t < limit ? t : limit;
        std::memcpy(dst, dsa_cell_ptr(s, v, i), n);
    } else if (t == ST_STRL) {
        Dsablob *ref;
        GSO *g;
        dsa_get_strl_gso(&ref, &g, s, v, i);
        n = strl_copy_len(g);
        if (n > STRL_GET_MAX) n = STRL_GET_MAX;
        if (n > limit) n = limit;
        std::memcpy(dst, gso_data(g), n);
    }
    dst[n] = '\0';
    return dst;
}

char *dsa_get_str(const DsaStore *s, int v, int i, char *dst) {
    return dsa_get_str_n(s, v, i, dst, ST_STR_MAX);
}

void dsa_set_str(DsaStore *s, int v, int i, const char *text) {
    StorageType t = s->typ[v - 1];
    if (!vartype_is_str(t)) return;
    size_t len = strnlen(text, t);
    unsigned char *p = dsa_cell_ptr(s, v, i);
    std::memcpy(p, text, len);
    // The rest is cleared, not just terminated: bytes of an earlier, longer
    // value would otherwise be written into saved files.
    if (len < t) std::memset(p + len, 0, t - len);
}

void dsa_store_str(DsaStore *s, int v, int i, const char *text) { dsa_set_str(s, v, i, text); }

Dsablob *dsa_get_strl_ref(const DsaStore *s, int v, int i) {
    if (!vartype_is_strl(s->typ[v - 1])) return nullptr;
    return load<Dsablob *>(dsa_cell_ptr(s, v, i));
}

void dsa_set_strl_ref(DsaStore *s, int v, int i, Dsablob *ref) {
    if (vartype_is_strl(s->typ[v - 1])) store(dsa_cell_ptr(s, v, i), ref);
}

void dsa_get_strl_gso_or_null(Dsablob **ref_out, GSO **gso_out, const DsaStore *s, int v, int i) {
    Dsablob *ref = s->typ[v - 1] == ST_STRL ? dsa_get_strl_ref(s, v, i) : nullptr;
    *ref_out = ref;
    *gso_out = ref && ref->igso ? ref->igso->gso : nullptr;
}

void dsa_get_strl_gso(Dsablob **ref_out, GSO **gso_out, const DsaStore *s, int v, int i) {
    dsa_get_strl_gso_or_null(ref_out, gso_out, s, v, i);
    if (!*gso_out) *gso_out = gso_empty;
}

int dsa_set_strl_bytes(DsaStore *s, int v, int i, int gsotype, int len, const void *bytes) {
    GSO *g = gso_make(gsotype, len, bytes);
    if (s->typ[v - 1] != ST_STRL) {
        gso_free(g);
        return 0;
    }
    return strl_storage_error(dsa_set_strl_gso(s, v, i, g));
}

int dsa_set_string_bytes(DsaStore *s, int v, int i, int gsotype, int len, const void *bytes) {
    StorageType t = s->typ[v - 1];
    if (t == ST_STRL) return dsa_set_strl_bytes(s, v, i, gsotype, len, bytes);
    if (!vartype_is_str(t)) return 0;
    const char *text = static_cast<const char *>(bytes);
    size_t n;
    if (!text || len <= 0) n = 0;
    else if (gsotype == GSO_TEXT) n = strnlen(text, static_cast<size_t>(len));
    else n = strnlen(text, static_cast<size_t>(len < ST_STR_MAX ? len : ST_STR_MAX));
    if (n > t) n = t;
    unsigned char *p = dsa_cell_ptr(s, v, i);
    if (n) std::memcpy(p, text, n);
    if (n < t) p[n] = '\0';
    return 0;
}
