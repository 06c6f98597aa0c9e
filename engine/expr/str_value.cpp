#include "engine/expr/str_value.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/data/strl.h"
#include "engine/interp/output_prims.h"
#include "engine/output/number_output.h"
#include "engine/system/memory.h"
#include "engine/system/numeric_limits.h"
#include "engine/system/utf8.h"

StrPool str_pool{};

namespace {

const unsigned char kEmptyText[1] = {0};

unsigned char *bytes_of(StrValue *v) { return reinterpret_cast<unsigned char *>(v); }
const unsigned char *bytes_of(const StrValue *v) {
    return reinterpret_cast<const unsigned char *>(v);
}

// Values 1 to 3 are failure codes of the strL layer and other unaligned
// pointers are no values either: both read as empty, without a read.
bool readable(const StrValue *v) { return v && reinterpret_cast<uintptr_t>(v) % 4 == 0; }

const GSO *object_of(const StrValue *v) {
    if (!readable(v) || v->marker == 0) return nullptr;
    return reinterpret_cast<const GSO *>(v);
}

const unsigned char *gso_bytes(const GSO *g) {
    if (g->style == 0) return gso_data(g);
    const unsigned char *p = nullptr;
    std::memcpy(&p, gso_data(g), sizeof p);
    return p ? p : kEmptyText;
}

unsigned char *pool_take() {
    if (str_pool.on && str_pool.top > 0) return str_pool.free_bufs[--str_pool.top];
    return static_cast<unsigned char *>(mem_alloc(STRVAL_BUF_SIZE));
}

StrValue *object_value(int kind, int32_t storlen, const void *src) {
    GSO *g = gso_new(kind, storlen, src);
    return reinterpret_cast<StrValue *>(g);
}

char *to_cbuf(char *dst, const StrValue *v, int size, bool ltrim, bool rtrim) {
    if (size < 1) return dst;
    const unsigned char *d = strval_data(v);
    int32_t n = strval_len(v);
    const void *nul = std::memchr(d, 0, static_cast<size_t>(n));
    if (nul) n = static_cast<int32_t>(static_cast<const unsigned char *>(nul) - d);
    int32_t start = 0;
    if (ltrim)
        while (start < n && d[start] == ' ') ++start;
    int32_t end = n;
    if (rtrim)
        while (end > start && d[end - 1] == ' ') --end;
    int32_t len = std::min<int32_t>(end - start, size - 1);
    if (len > 0) std::memcpy(dst, d + start, static_cast<size_t>(len));
    dst[std::max(len, 0)] = 0;
    return dst;
}

// Bytes of v kept by a display copy of `width`, and whether it is cut.
int32_t display_cut(const StrValue *v, int width, bool nul_one_column, bool by_bytes, bool *cut) {
    const char *d = reinterpret_cast<const char *>(strval_data(v));
    int32_t n = strval_len(v);
    width = std::clamp(width, 3, 2147483644);
    auto byte_walk = [&](bool adjust) -> int32_t {
        int64_t out = 0;
        for (int32_t i = 0; i < n; ++i) {
            if (out >= width - 2 && n - i > 2) {
                *cut = true;
                int32_t at = i;
                if (adjust) {
                    int s = utf8_char_start(d, at, n);
                    if (s >= 0) at = s;
                }
                return at;
            }
            out += d[i] == 0 ? 2 : 1;
        }
        return n;
    };
    *cut = false;
    if (by_bytes) return byte_walk(true);
    int total = utf8_display_width_nul2(d, n, nul_one_column ? 0 : 1);
    if (total <= width) return n;
    int64_t cols = 0;
    int32_t i = 0;
    while (i < n) {
        int cp = 0, nb = 1;
        utf8_decode_first(d + i, n - i, &cp, &nb);
        if (nb < 1) nb = 1;
        int w = d[i] == 0 ? (nul_one_column ? 1 : 2) : utf8_display_width(d + i, nb);
        if (cols + w > width - 2) {
            *cut = true;
            return i;
        }
        cols += w;
        i += nb;
    }
    return byte_walk(false);
}

}  // namespace

int32_t strval_len(const StrValue *v) {
    if (!readable(v)) return 0;
    if (v->marker == 0) {
        const char *t = reinterpret_cast<const char *>(bytes_of(v) + 1);
        return static_cast<int32_t>(strnlen(t, STRVAL_BUF_SIZE - 1));
    }
    const GSO *g = object_of(v);
    return g ? gso_content_len(g->type, g->storlen) : 0;
}

const unsigned char *strval_data(const StrValue *v) {
    if (!readable(v)) return kEmptyText;
    if (v->marker == 0) return bytes_of(v) + 1;
    const GSO *g = object_of(v);
    return g ? gso_bytes(g) : kEmptyText;
}

int strval_kind(const StrValue *v) {
    const GSO *g = object_of(v);
    return g && g->type == STRVAL_KIND_BINARY ? STRVAL_KIND_BINARY : STRVAL_KIND_TEXT;
}

StrValue *strtemp_from_text(int kind, int32_t len, const void *src) {
    if (kind == STRVAL_KIND_TEXT) {
        if (len <= 0) len = 1;
        if (len < STRVAL_BUF_SIZE - 1) {
            unsigned char *b = pool_take();
            if (!b) return nullptr;
            b[0] = 0;
            if (src) std::memcpy(b + 1, src, static_cast<size_t>(len - 1));
            b[len] = 0;
            return reinterpret_cast<StrValue *>(b);
        }
    }
    return object_value(kind, len, src);
}

StrValue *strtemp_from_bytes(int kind, int32_t storlen, const void *src) {
    if (storlen < 0) storlen = 0;
    if (kind == STRVAL_KIND_TEXT && storlen <= STRVAL_BUF_SIZE - 2) {
        unsigned char *b = pool_take();
        if (!b) return nullptr;
        b[0] = b[1] = 0;
        if (src && storlen) std::memcpy(b + 1, src, static_cast<size_t>(storlen));
        b[STRVAL_BUF_SIZE - 2] = 0;  // text without its NUL still ends in the buffer
        return reinterpret_cast<StrValue *>(b);
    }
    if (kind == STRVAL_KIND_TEXT) {
        // gso_new would replace the last byte by a NUL; the caller's bytes
        // carry their own.
        GSO *g = gso_new_raw(kind, storlen, src);
        return reinterpret_cast<StrValue *>(g);
    }
    return object_value(kind, storlen, src);
}

StrValue *strtemp_empty() {
    unsigned char *b = pool_take();
    if (!b) return nullptr;
    b[0] = b[1] = 0;
    return reinterpret_cast<StrValue *>(b);
}

int strtemp_free(StrValue *v) {
    if (!readable(v)) return 0;
    if (v->marker == 0) {
        strpool_release(bytes_of(v));
        return 0;
    }
    gso_free(reinterpret_cast<GSO *>(v));
    return 0;
}

void strpool_release(unsigned char *buf) {
    if (!buf) return;
    if (str_pool.on && str_pool.top < STRPOOL_CAPACITY) {
        str_pool.free_bufs[str_pool.top++] = buf;
        return;
    }
    std::free(buf);
}

int strpool_init(int mode) {
    if (mode != 1) return 1;
    strpool_drain();
    str_pool.on = 1;
    return 0;
}

void strpool_drain() {
    if (str_pool.on)
        while (str_pool.top > 0) std::free(str_pool.free_bufs[--str_pool.top]);
    str_pool.top = 0;
    str_pool.on = 0;
}

StrValue *strval_clone(const StrValue *v) {
    if (!readable(v) || v->marker == 0)
        return strtemp_from_bytes(STRVAL_KIND_TEXT, strval_len(v) + 1, strval_data(v));
    const GSO *g = object_of(v);
    if (!g) return strtemp_empty();
    return strtemp_from_bytes(g->type, g->storlen, gso_bytes(g));
}

int strval_compare(const StrValue *a, const StrValue *b) {
    int32_t la = strval_len(a), lb = strval_len(b);
    if (la == 0 || lb == 0) return la == lb ? 0 : (la == 0 ? -1 : 1);
    int c = std::memcmp(strval_data(a), strval_data(b), static_cast<size_t>(std::min(la, lb)));
    if (c != 0) return c < 0 ? -1 : 1;
    return la == lb ? 0 : (la < lb ? -1 : 1);
}

int strobj_compare(const StrValue *a, const StrValue *b) {
    // Only objects are compared here; anything else counts as empty.
    auto ok = [](const StrValue *v) { return object_of(v) ? v : nullptr; };
    return strval_compare(ok(a), ok(b));
}

StrValue *strval_substr(const StrValue *v, double start, double length) {
    int32_t n = strval_len(v);
    double first = std::isnan(start) || MissingValue::is_missing(start) ? 1 : std::trunc(start);
    if (first < 1) first = 1;
    double avail = static_cast<double>(n) - (first - 1);
    double take = std::isnan(length) || MissingValue::is_missing(length) ? avail
                                                                          : std::min(std::trunc(length), avail);
    StrValue *r = nullptr;
    if (take >= 1) {
        const unsigned char *d = strval_data(v) + static_cast<int32_t>(first - 1);
        int32_t len = static_cast<int32_t>(take);
        r = strval_kind(v) == STRVAL_KIND_TEXT ? strtemp_from_text(STRVAL_KIND_TEXT, len + 1, d)
                                              : strtemp_from_bytes(STRVAL_KIND_BINARY, len, d);
    }
    return r ? r : reinterpret_cast<StrValue *>(gso_empty);
}

char *strval_copy(char *dst, const StrValue *v, int size) { return to_cbuf(dst, v, size, false, false); }

// Before version 13 the copy stopped at the first NUL of any value, which
// is what the C-string copy does for text too.
char *strval_copy_old(char *dst, const StrValue *v, int size) {
    return to_cbuf(dst, v, size, false, false);
}

StrValue *strval_concat(StrValue *a, StrValue *b) {
    int32_t la = strval_len(a), lb = strval_len(b);
    if (la == 0) return b;
    if (lb == 0) return a;
    int kind = (strval_kind(a) == STRVAL_KIND_BINARY || strval_kind(b) == STRVAL_KIND_BINARY)
                   ? STRVAL_KIND_BINARY
                   : STRVAL_KIND_TEXT;
    int64_t total = std::min<int64_t>(static_cast<int64_t>(la) + lb, STRVAL_LEN_MAX - 1);
    int32_t stor = static_cast<int32_t>(total) + (kind == STRVAL_KIND_TEXT ? 1 : 0);
    StrValue *r = strtemp_from_text(kind, stor, nullptr);
    if (!r) return nullptr;
    unsigned char *d = const_cast<unsigned char *>(strval_data(r));
    std::memcpy(d, strval_data(a), static_cast<size_t>(la));
    std::memcpy(d + la, strval_data(b), static_cast<size_t>(total - la));
    if (kind == STRVAL_KIND_TEXT) d[total] = 0;
    return r;
}

StrValue *strval_repeat(const StrValue *s, double count) {
    double c = 0;
    if (!MissingValue::is_missing(count) && !std::isnan(count))
        c = std::clamp(std::trunc(count), -2147483648.0, 2147483647.0);
    int32_t len = strval_len(s);
    int kind = strval_kind(s);
    if (c <= 0 || len == 0) return strtemp_empty();
    double total = std::min(static_cast<double>(len) * c, 2147483647.0);
    if (kind == STRVAL_KIND_TEXT) total = std::min(total, 2147483646.0);
    int32_t n = static_cast<int32_t>(total);
    StrValue *r = strtemp_from_text(kind, n + (kind == STRVAL_KIND_TEXT ? 1 : 0), nullptr);
    if (!r) return nullptr;
    unsigned char *d = const_cast<unsigned char *>(strval_data(r));
    const unsigned char *src = strval_data(s);
    for (int32_t at = 0; at < n; at += len)
        std::memcpy(d + at, src, static_cast<size_t>(std::min(len, n - at)));
    if (kind == STRVAL_KIND_TEXT) d[n] = 0;
    return r;
}

int strval_copy_to_buffer(const StrValue *v, char *dst, int size) {
    if (size <= 0 || !v || !dst) return 1;
    if (size == 1) {
        dst[0] = 0;
        return 0;
    }
    const unsigned char *d = strval_data(v);
    int32_t n = std::min<int32_t>(strval_len(v), size - 1);
    const void *nul = std::memchr(d, 0, static_cast<size_t>(n));
    if (nul) n = static_cast<int32_t>(static_cast<const unsigned char *>(nul) - d);
    std::memcpy(dst, d, static_cast<size_t>(n));
    dst[n] = 0;
    return 0;
}

char *strval_cstr(const StrValue *v, bool *allocated) {
    *allocated = false;
    const unsigned char *d = strval_data(v);
    int32_t n = strval_len(v);
    if (strval_kind(v) == STRVAL_KIND_TEXT || std::memchr(d, 0, static_cast<size_t>(n)))
        return const_cast<char *>(reinterpret_cast<const char *>(d));
    char *copy = static_cast<char *>(mem_alloc(static_cast<size_t>(n) + 1));
    if (!copy) return nullptr;
    std::memcpy(copy, d, static_cast<size_t>(n));
    copy[n] = 0;
    *allocated = true;
    return copy;
}

char *strval_to_cbuf(char *dst, const StrValue *v, int size) {
    return to_cbuf(dst, v, size, false, false);
}
char *strval_to_cbuf_ltrim(char *dst, const StrValue *v, int size) {
    return to_cbuf(dst, v, size, true, false);
}
char *strval_to_cbuf_trim(char *dst, const StrValue *v, int size) {
    return to_cbuf(dst, v, size, true, true);
}

void gso_text_to_buffer(char *dst, const GSO *g) {
    int32_t n = 0;
    if (g && !gso_is_code(g)) n = std::min(gso_content_len(g->type, g->storlen), STRVAL_SHORT_MAX);
    if (n > 0) std::memcpy(dst, gso_bytes(g), static_cast<size_t>(n));
    dst[n] = 0;
}

int32_t str_display_width(const StrValue *v, int width, int nul_one_column, int utf8) {
    bool cut = false;
    return display_cut(v, width, nul_one_column != 0, utf8 == 0, &cut);
}

int str_display_copy(StrValue **out, const StrValue *v, int width, int nul_one_column, int utf8) {
    const unsigned char *d = strval_data(v);
    for (int attempt = 0; attempt < 2; ++attempt) {
        bool cut = false;
        int32_t keep = display_cut(v, width, nul_one_column != 0, utf8 == 0, &cut);
        int64_t size = cut ? 2 : 0;
        for (int32_t i = 0; i < keep; ++i) size += d[i] == 0 ? 2 : 1;
        StrValue *r = size + 1 <= STRVAL_LEN_MAX
                          ? strtemp_from_text(STRVAL_KIND_TEXT, static_cast<int32_t>(size + 1), nullptr)
                          : nullptr;
        if (r) {
            unsigned char *o = const_cast<unsigned char *>(strval_data(r));
            for (int32_t i = 0; i < keep; ++i) {
                if (d[i] == 0) {
                    *o++ = '\\';
                    *o++ = '0';
                } else {
                    *o++ = d[i];
                }
            }
            if (cut) {
                *o++ = '.';
                *o++ = '.';
            }
            *o = 0;
            *out = r;
            return attempt;
        }
        if (width <= 80) break;
        width = 80;
    }
    *out = reinterpret_cast<StrValue *>(gso_empty);
    return 1;
}

void strval_dump_short(const StrValue *v) {
    out_text("XASCII at ");
    out_hex(static_cast<unsigned>(reinterpret_cast<uintptr_t>(v)));
    out_text(" |");
    out_text(reinterpret_cast<const char *>(strval_data(v)));
    out_text("|");
    out_newline();
}

void strval_dump(const StrValue *v) {
    out_text("XGSO at ");
    out_hex(static_cast<unsigned>(reinterpret_cast<uintptr_t>(v)));
    if (!v) {
        out_newline();
        return;
    }
    out_text(" contains ");
    if (v->marker == 0) {
        out_text("XASCII");
        out_newline();
        strval_dump_short(v);
        return;
    }
    out_text("GSO");
    out_newline();
}

int32_t strval_content_len(const StrValue *v, bool *has_nul) {
    const int32_t n = strval_len(v);
    const unsigned char *d = strval_data(v);
    *has_nul = false;
    if (!d || n <= 0) return 0;
    if (strval_kind(v) == STRVAL_KIND_BINARY) {
        *has_nul = std::memchr(d, 0, static_cast<size_t>(n)) != nullptr;
        return n;
    }
    const void *z = std::memchr(d, 0, static_cast<size_t>(n));
    return z ? static_cast<int32_t>(static_cast<const unsigned char *>(z) - d) : n;
}
