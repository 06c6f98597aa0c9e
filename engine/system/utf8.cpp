#include "engine/system/utf8.h"

#include <cstdio>
#include <cstring>
#include <unicode/uchar.h>

namespace {

using uchar = unsigned char;

// A decoded character: its code point (negative for an ill-formed unit) and
// its byte length.
struct Unit {
    int cp;
    int n;
};

// Continuation bytes a first byte announces. Bytes F8-FD announce 4 and 5
// (never well formed), so a run of continuation bytes after them is taken
// into the same ill-formed unit.
inline int trail_count(uchar b) {
    if (b < 0xC0) return 0;
    if (b < 0xE0) return 1;
    if (b < 0xF0) return 2;
    if (b < 0xF8) return 3;
    if (b < 0xFC) return 4;
    if (b < 0xFE) return 5;
    return 0;
}

inline bool is_trail(uchar b) { return (b & 0xC0) == 0x80; }

constexpr int MIN_LEGAL[4] = {0, 0x80, 0x800, 0x10000};

inline bool is_surrogate(int cp) { return cp >= 0xD800 && cp <= 0xDFFF; }

// Forward step from offset i (< len). A sequence that is not well formed
// takes its first byte and the continuation bytes directly after it, up to
// as many as the first byte announces.
inline Unit next_unit(const uchar *s, int i, int len) {
    uchar b = s[i];
    if (b < 0x80) return {b, 1};
    if (b >= 0xC2 && b <= 0xDF && i + 1 < len && is_trail(s[i + 1]))
        return {((b & 0x1F) << 6) | (s[i + 1] & 0x3F), 2};
    int count = trail_count(b);
    int room = len - i - 1;
    int take = count < room ? count : room;
    int k = 0;
    while (k < take && is_trail(s[i + 1 + k])) k++;
    if (count >= 1 && count <= 3 && k == count) {
        int cp = b & (0x3F >> count);
        for (int j = 1; j <= count; j++) cp = (cp << 6) | (s[i + j] & 0x3F);
        if (cp >= MIN_LEGAL[count] && cp <= 0x10FFFF && !is_surrogate(cp)) return {cp, 1 + count};
    }
    return {-1, 1 + k};
}

// Backward step from offset i (> 0): moves i to the start of the character
// that ends at i - 1 and returns its code point, or -1 when ill formed. A
// continuation byte without a first byte that announces it stands alone.
int prev_unit(const uchar *s, int &i) {
    int c = s[--i];
    if (c < 0x80) return c;
    if (c > 0xBF) return -1;
    int p = i;
    c &= 0x3F;
    int count = 1, shift = 6;
    for (;;) {
        if (p <= 0) return -1;
        uchar b = s[--p];
        if (b < 0x80 || b >= 0xFE) return -1;
        if (b & 0x40) {
            int should = trail_count(b);
            if (count == should) {
                i = p;
                c |= (b & ((1 << (6 - count)) - 1)) << shift;
                if (count >= 4 || c > 0x10FFFF || c < MIN_LEGAL[count] || is_surrogate(c))
                    return -1;
                return c;
            }
            if (count < should) i = p;
            return -1;
        }
        if (count >= 5) return -1;
        c |= (b & 0x3F) << shift;
        count++;
        shift += 6;
    }
}

// Start of the character holding byte pos: looks back at most 5 bytes for a
// first byte whose sequence reaches pos.
int start_of(const uchar *s, int pos) {
    if (!is_trail(s[pos])) return pos;
    int floor = pos - 5 > 0 ? pos - 5 : 0;
    for (int j = pos; j >= floor; j--) {
        uchar b = s[j];
        if (b < 0x80 || b >= 0xFE) break;
        if (b >= 0xC0) {
            if (trail_count(b) >= pos - j) return j;
            break;
        }
    }
    return pos;
}

inline int cp_width(int cp) { return cp >= 0x2E80 && cp != 0xFFFD ? 2 : 1; }

inline int unit_width(const Unit &u, int nul2) {
    if (u.cp < 0) return 1;
    if (u.cp == 0 && nul2) return 2;
    return cp_width(u.cp);
}

inline int text_len(const char *text, int len) {
    return len < 0 ? static_cast<int>(std::strlen(text)) : len;
}

inline const uchar *bytes(const char *text) { return reinterpret_cast<const uchar *>(text); }

inline bool is_white(int cp) { return cp >= 0 && (u_isUWhiteSpace(cp) || u_isblank(cp)); }

int total_width(const uchar *s, int len, int nul2) {
    int w = 0;
    for (int i = 0; i < len;) {
        Unit u = next_unit(s, i, len);
        w += unit_width(u, nul2);
        i += u.n;
    }
    return w;
}

// Offset of the first character whose end column would exceed ncols.
int column_offset_impl(const uchar *s, int len, int ncols, int nul2) {
    int total = 0;
    for (int i = 0; i < len;) {
        Unit u = next_unit(s, i, len);
        int w = unit_width(u, nul2);
        if (total + w > ncols) return i;
        total += w;
        i += u.n;
    }
    return len;
}

// The character at whose end the running width first reaches ncols: its
// start and its last byte; both the length when the text is narrower.
void column_reach(const uchar *s, int len, int ncols, int nul2, int *start, int *last) {
    int total = 0;
    for (int i = 0; i < len;) {
        Unit u = next_unit(s, i, len);
        total += unit_width(u, nul2);
        if (total >= ncols) {
            *start = i;
            *last = i + u.n - 1;
            return;
        }
        i += u.n;
    }
    *start = *last = len;
}

// Bounded append; false when it does not fit.
bool append(char *dst, int dstsize, int &used, const char *src, int n) {
    if (used + n >= dstsize) return false;
    std::memcpy(dst + used, src, static_cast<size_t>(n));
    used += n;
    dst[used] = '\0';
    return true;
}

// Rendering of one character for display; returns its length in out.
int render_char(const uchar *s, int pos, int len, char *out, int outsize, int *next, int *width,
                int *kind) {
    Unit u = next_unit(s, pos, len);
    *next = pos + u.n;
    int n;
    if (u.cp >= 0 && (u.cp == ' ' || u_isgraph(u.cp))) {
        n = u.n;
        std::memcpy(out, s + pos, static_cast<size_t>(n));
        out[n] = '\0';
        *kind = 0;
        *width = cp_width(u.cp);
        return n;
    }
    if (u.cp >= 0) {
        n = std::snprintf(out, static_cast<size_t>(outsize), "\\u%x", static_cast<unsigned>(u.cp));
        *kind = 1;
    } else {
        n = 0;
        for (int j = 0; j < u.n; j++)
            n += std::snprintf(out + n, static_cast<size_t>(outsize - n), "\\x%02x", s[pos + j]);
        *kind = 2;
    }
    *width = n;
    return n;
}

// Room for the rendering of one ill-formed unit of up to 6 bytes.
constexpr int RENDER_MAX = 32;

}  // namespace

int utf8_display_width(const char *text, int len) {
    if (!text) return 0;
    return total_width(bytes(text), text_len(text, len), 0);
}

int utf8_display_width_nul2(const char *text, int len, int nul2) {
    if (!text) return 0;
    return total_width(bytes(text), text_len(text, len), nul2);
}

int utf8_char_count(const char *text, int len) {
    if (!text) return -1;
    const uchar *s = bytes(text);
    len = text_len(text, len);
    int count = 0;
    for (int i = 0; i < len; count++) i += next_unit(s, i, len).n;
    return count;
}

int utf8_count_valid(const char *text, int len, int *invalid) {
    int bad = 0, good = 0;
    if (!text) {
        if (invalid) *invalid = 0;
        return -1;
    }
    const uchar *s = bytes(text);
    len = text_len(text, len);
    for (int i = 0; i < len;) {
        Unit u = next_unit(s, i, len);
        if (u.cp < 0) bad++;
        else good++;
        i += u.n;
    }
    if (invalid) *invalid = bad;
    return good;
}

int utf8_is_ascii(const char *text, int len) {
    if (!text) return -1;
    const uchar *s = bytes(text);
    len = text_len(text, len);
    for (int i = 0; i < len; i++)
        if (s[i] >= 0x80) return 0;
    return 1;
}

int utf8_chars_for_columns(const char *text, int ncols) {
    if (!text || ncols <= 0 || !*text) return -1;
    const uchar *s = bytes(text);
    int len = text_len(text, -1);
    int total = 0, count = 0;
    for (int i = 0; i < len;) {
        Unit u = next_unit(s, i, len);
        total += unit_width(u, 0);
        count++;
        if (total >= ncols) return count;
        i += u.n;
    }
    return -1;
}

int utf8_char_offset(const char *text, int len, int n) {
    if (!text || n < 0) return -1;
    const uchar *s = bytes(text);
    len = text_len(text, len);
    if (len < n) return len;
    int i = 0;
    for (int k = 0; k < n && i < len; k++) i += next_unit(s, i, len).n;
    return i;
}

int utf8_char_start(const char *text, int pos, int len) {
    if (!text) return -1;
    len = text_len(text, len);
    if (pos < 0 || pos >= len) return -1;
    return start_of(bytes(text), pos);
}

int utf8_char_last_byte(const char *text, int pos, int len) {
    if (!text) return -1;
    len = text_len(text, len);
    if (pos < 0 || pos >= len) return -1;
    const uchar *s = bytes(text);
    int start = start_of(s, pos);
    Unit u = next_unit(s, start, len);
    return u.cp < 0 ? start : start + u.n - 1;
}

int utf8_char_end_at_or_before(const char *text, int pos, int len) {
    if (!text || pos < 0) return -1;
    len = text_len(text, len);
    if (len == 0) return -1;
    if (pos >= len) return len - 1;
    int last = utf8_char_last_byte(text, pos, len);
    if (last == pos) return pos;
    int start = start_of(bytes(text), pos);
    if (start == 0) return -1;
    return utf8_char_last_byte(text, start - 1, len);
}

int utf8_column_offset(const char *text, int len, int ncols) {
    if (!text || ncols <= 0) return -1;
    return column_offset_impl(bytes(text), text_len(text, len), ncols, 0);
}

int utf8_column_offset_ex(const char *text, int len, int ncols, int nul2) {
    if (!text || ncols <= 0) return -1;
    return column_offset_impl(bytes(text), text_len(text, len), ncols, nul2);
}

int utf8_column_offset_nul2(const char *text, int len, int ncols, int nul2) {
    if (!text) return -1;
    if (ncols <= 0) return 0;
    return column_offset_impl(bytes(text), text_len(text, len), ncols, nul2);
}

int utf8_column_reach_start(const char *text, int len, int ncols, int nul2) {
    if (!text || ncols <= 0) return -1;
    int start, last;
    column_reach(bytes(text), text_len(text, len), ncols, nul2, &start, &last);
    return start;
}

int utf8_column_reach_end(const char *text, int len, int ncols, int nul2) {
    if (!text || ncols <= 0) return -1;
    int start, last;
    column_reach(bytes(text), text_len(text, len), ncols, nul2, &start, &last);
    return last;
}

int utf8_tail_offset(const char *text, int len, int ncols, int nul2) {
    if (!text || ncols <= 0) return -1;
    const uchar *s = bytes(text);
    len = text_len(text, len);
    int whole = total_width(s, len, nul2);
    if (whole <= ncols) return 0;
    int target = whole - ncols, total = 0;
    for (int i = 0; i < len;) {
        Unit u = next_unit(s, i, len);
        total += unit_width(u, nul2);
        i += u.n;
        if (total >= target) return i;
    }
    return len;
}

int utf8_decode_first(const char *text, int len, int *cp, int *nbytes) {
    *cp = -1;
    *nbytes = 0;
    if (!text) return -1;
    len = text_len(text, len);
    if (len == 0) return -1;
    Unit u = next_unit(bytes(text), 0, len);
    if (u.cp < 0) {
        *nbytes = 1;
        return -1;
    }
    *cp = u.cp;
    *nbytes = u.n;
    return 0;
}

int utf8_first_char_len(const char *text, int len, int *invalid) {
    if (invalid) *invalid = 0;
    if (!text) return -1;
    len = text_len(text, len);
    if (len == 0) return 0;
    Unit u = next_unit(bytes(text), 0, len);
    if (invalid) *invalid = u.cp < 0 ? 1 : 0;
    return u.n;
}

int utf8_first_char_info(const char *text, int len, int *nbytes, int *width) {
    *nbytes = -1;
    *width = -1;
    if (!text) return -1;
    len = text_len(text, len);
    if (len == 0) return -1;
    Unit u = next_unit(bytes(text), 0, len);
    if (u.n > len) return -1;
    *nbytes = u.cp < 0 ? 1 : u.n;
    *width = unit_width(u, 0);
    return 0;
}

int utf8_decode_last(const char *text, int len, int *cp, int *nbytes) {
    *cp = -1;
    *nbytes = 0;
    if (!text) return -1;
    len = text_len(text, len);
    if (len == 0) return -1;
    int i = len;
    *cp = prev_unit(bytes(text), i);
    *nbytes = len - i;
    return 0;
}

int utf8_char_at(const char *text, int len, int n) {
    if (!text || n < 0) return -1;
    const uchar *s = bytes(text);
    len = text_len(text, len);
    int k = 0, last = -1;
    for (int i = 0; i < len; k++) {
        Unit u = next_unit(s, i, len);
        if (k == n) return u.cp < 0 ? 0xFFFD : u.cp;
        last = u.cp;
        i += u.n;
    }
    if (n == k) return last;
    return -1;
}

int utf8_first_is_letter(const char *text, int len) {
    if (!text) return -1;
    len = text_len(text, len);
    if (len == 0) return 0;
    Unit u = next_unit(bytes(text), 0, len);
    if (u.cp < 0) return -1;
    return u_isalpha(u.cp) ? 1 : 0;
}

int utf8_first_is_digit(const char *text, int len) {
    if (!text) return -1;
    len = text_len(text, len);
    if (len == 0) return 0;
    Unit u = next_unit(bytes(text), 0, len);
    if (u.cp < 0) return -1;
    return u_isdigit(u.cp) ? 1 : 0;
}

int utf8_encode_cp(int cp, char *dst, int capacity) {
    if (!dst || cp < 0 || cp > 0x10FFFF || is_surrogate(cp)) return -1;
    uchar b[4];
    int n;
    if (cp < 0x80) {
        b[0] = static_cast<uchar>(cp);
        n = 1;
    } else if (cp < 0x800) {
        b[0] = static_cast<uchar>(0xC0 | (cp >> 6));
        b[1] = static_cast<uchar>(0x80 | (cp & 0x3F));
        n = 2;
    } else if (cp < 0x10000) {
        b[0] = static_cast<uchar>(0xE0 | (cp >> 12));
        b[1] = static_cast<uchar>(0x80 | ((cp >> 6) & 0x3F));
        b[2] = static_cast<uchar>(0x80 | (cp & 0x3F));
        n = 3;
    } else {
        b[0] = static_cast<uchar>(0xF0 | (cp >> 18));
        b[1] = static_cast<uchar>(0x80 | ((cp >> 12) & 0x3F));
        b[2] = static_cast<uchar>(0x80 | ((cp >> 6) & 0x3F));
        b[3] = static_cast<uchar>(0x80 | (cp & 0x3F));
        n = 4;
    }
    if (n > capacity) return -1;
    std::memcpy(dst, b, static_cast<size_t>(n));
    return 0;
}

int utf8_rtrim_len(const char *text, int len) {
    if (!text) return -1;
    const uchar *s = bytes(text);
    len = text_len(text, len);
    int end = len;
    while (end > 0) {
        int i = end;
        int cp = prev_unit(s, i);
        if (cp < 0 || !is_white(cp)) break;
        end = i;
    }
    return end;
}

int utf8_ltrim_offset(const char *text, int len) {
    if (!text) return -1;
    const uchar *s = bytes(text);
    len = text_len(text, len);
    int i = 0;
    while (i < len) {
        Unit u = next_unit(s, i, len);
        if (u.cp < 0 || !is_white(u.cp)) break;
        i += u.n;
    }
    return i;
}

int utf8_pad(const char *text, int len, int width, char *dst, int dstsize, int right) {
    if (!text || !dst || dstsize <= 0) return -1;
    len = text_len(text, len);
    int w = utf8_display_width(text, len);
    if (w < width) {
        int pad = width - w;
        if (len + pad >= dstsize) return -1;
        if (right) {
            std::memset(dst, ' ', static_cast<size_t>(pad));
            std::memcpy(dst + pad, text, static_cast<size_t>(len));
        } else {
            std::memcpy(dst, text, static_cast<size_t>(len));
            std::memset(dst + len, ' ', static_cast<size_t>(pad));
        }
        dst[len + pad] = '\0';
        return 0;
    }
    if (len >= dstsize) return -1;
    std::memcpy(dst, text, static_cast<size_t>(len));
    dst[len] = '\0';
    return 0;
}

int utf8_abbreviate(const char *text, int len, char *dst, int dstsize, int ncols, char sep) {
    if (!text || !dst || ncols < 5 || dstsize < 2) return -1;
    const uchar *s = bytes(text);
    len = text_len(text, len);
    int head_len = len, tail_off = -1;
    if (total_width(s, len, 0) > ncols) {
        head_len = column_offset_impl(s, len, ncols / 2, 0);
        int head_w = total_width(s, head_len, 0);
        int t = utf8_tail_offset(text, len, ncols - head_w - 1, 0);
        if (t > head_len) tail_off = t;
        else head_len = len;
    }
    if (head_len < dstsize - 1) {
        std::memcpy(dst, text, static_cast<size_t>(head_len));
        dst[head_len] = '\0';
        if (tail_off < 0) return 0;
        int used = head_len;
        dst[used++] = sep;
        dst[used] = '\0';
        // The tail, shortened from its end to whole characters.
        int room = dstsize - 1 - used;
        int tail_end = len;
        while (tail_end - tail_off > room) {
            int i = tail_end;
            prev_unit(s, i);
            tail_end = i;
        }
        if (tail_end > tail_off) {
            std::memcpy(dst + used, text + tail_off, static_cast<size_t>(tail_end - tail_off));
            used += tail_end - tail_off;
        }
        dst[used] = '\0';
        return 0;
    }
    // The head alone does not fit: the first dstsize - 2 bytes, cut back to
    // the start of a character, and the separator.
    int cut = dstsize - 2;
    if (cut > 0 && cut < len) cut = start_of(s, cut);
    std::memcpy(dst, text, static_cast<size_t>(cut));
    dst[cut] = sep;
    dst[cut + 1] = '\0';
    return 0;
}

void utf8_copy_chars(char *dst, int dstsize, const char *src, int n) {
    if (!dst || dstsize <= 0) return;
    dst[0] = '\0';
    if (!src || n == 0) return;
    const uchar *s = bytes(src);
    int i = 0;
    for (int k = 0; (n < 0 || k < n) && s[i]; k++) {
        uchar b = s[i];
        int step = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0x80 ? 2 : 1;
        int j = 0;
        while (j < step && s[i + j]) j++;
        if (i + j > dstsize - 1) break;
        i += j;
    }
    std::memcpy(dst, src, static_cast<size_t>(i));
    dst[i] = '\0';
}

int utf8_escape_char(const char *text, int pos, int len, char *dst, int dstsize, int *next,
                     int *width, int *kind) {
    *kind = -1;
    if (!text || !dst) return -1;
    len = text_len(text, len);
    if (pos < 0 || pos >= len) return -1;
    char out[RENDER_MAX];
    int n = render_char(bytes(text), pos, len, out, RENDER_MAX, next, width, kind);
    if (n + 1 > dstsize) return n;
    std::memcpy(dst, out, static_cast<size_t>(n) + 1);
    return 0;
}

int utf8_escape_text(const char *text, int len, char *dst, int dstsize, int ncols) {
    if (!text || !dst || dstsize <= 0) return -1;
    len = text_len(text, len);
    int used = static_cast<int>(strnlen(dst, static_cast<size_t>(dstsize - 1)));
    dst[used] = '\0';
    if (len == 0) return 0;
    int cols = ncols;
    for (int i = 0; i < len;) {
        char out[RENDER_MAX];
        int next, width, kind;
        int n = render_char(bytes(text), i, len, out, RENDER_MAX, &next, &width, &kind);
        if (n < 0) return -1;
        if (width > cols || !append(dst, dstsize, used, out, n)) break;
        cols -= width;
        i = next;
    }
    return 0;
}

int utf8_escaped_width(const char *text, int len) {
    if (!text) return -1;
    len = text_len(text, len);
    int total = 0;
    for (int i = 0; i < len;) {
        char out[RENDER_MAX];
        int next, width, kind;
        render_char(bytes(text), i, len, out, RENDER_MAX, &next, &width, &kind);
        total += width;
        i = next;
    }
    return total;
}

int utf8_to_hex_escapes(const char *text, int len, int n, char *dst, int dstsize, int count) {
    if (!text || !dst) return -1;
    if (dstsize > 0) dst[0] = '\0';
    if (count <= 0) return 0;
    len = text_len(text, len);
    if (n <= 0 || len == 0) return -1;
    const uchar *s = bytes(text);
    int total = utf8_char_count(text, len);
    if (n > total) return -1;
    if (count > total - n + 1) count = total - n + 1;
    if (static_cast<long long>(count) * 10 >= dstsize) return -1;
    int i = utf8_char_offset(text, len, n - 1);
    int used = 0;
    for (int k = 0; k < count && i < len; k++) {
        Unit u = next_unit(s, i, len);
        char out[RENDER_MAX];
        int m;
        if (u.cp < 0) m = std::snprintf(out, sizeof out, "\\ufffd");
        else if (u.cp > 0xFFFF) m = std::snprintf(out, sizeof out, "\\U%08x", static_cast<unsigned>(u.cp));
        else m = std::snprintf(out, sizeof out, "\\u%04x", static_cast<unsigned>(u.cp));
        if (!append(dst, dstsize, used, out, m)) return -1;
        i += u.n;
    }
    return 0;
}

bool unicode_char_class(int cp, int cls) {
    if (cp < 0 || cp > 0x10FFFF) return false;
    bool alpha = (cls & UCC_ALPHA) && u_isalpha(cp);
    bool digit = (cls & UCC_DIGIT) && u_isdigit(cp);
    return alpha || digit;
}
