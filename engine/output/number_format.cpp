#include "engine/output/number_format.h"

#include <clocale>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "engine/expr/date_format.h"
#include "engine/output/display_format.h"
#include "engine/output/format_width.h"
#include "engine/system/numeric_limits.h"
#include "engine/system/reference_paths.h"

char msgbuf[MSGBUF_SIZE];
uint8_t dp_comma = 0;

namespace {

// Every form is laid out in at most this many columns; wider formats get the
// rest as blanks.
constexpr int WORK_WIDTH_MAX = 26;
// Significant digits of the decimal expansion.
constexpr int EXPANSION_DIGITS = 19;
// Digit slots: the general form may keep up to WORK_WIDTH_MAX - 2 digits,
// those past the expansion being zeros.
constexpr int DIGIT_SLOTS = 32;
// Room for the text of one form (at most 27 columns, the fixed form's
// overflow included) with ample margin.
constexpr int FORM_BUF = 96;

// The value as sign, 19 decimal digits and P, the count of digits before the
// decimal point (0 for 0.5, -2 for 0.0012, 1 for 0).
struct Expansion {
    bool negative;
    char digits[DIGIT_SLOTS];
    int P;
};

// Integers below this have at most 15 digits, all exact in a double, so
// their expansion is their own digits followed by zeros.
constexpr double EXACT_INT_LIMIT = 1e15;

// The decimal digits of m, last first; their count.
int reversed_digits(uint64_t m, char rev[20]) {
    int n = 0;
    do {
        rev[n++] = static_cast<char>('0' + m % 10);
        m /= 10;
    } while (m != 0);
    return n;
}

// The digits of an integral |x| < EXACT_INT_LIMIT without the library's
// general conversion; the same expansion "%25.18e" gives.
void expand_integer(double x, Expansion *e) {
    e->negative = std::signbit(x);
    char rev[20];
    const int n = reversed_digits(static_cast<uint64_t>(std::fabs(x)), rev);
    for (int k = 0; k < n; ++k) e->digits[k] = rev[n - 1 - k];
    for (int k = n; k < DIGIT_SLOTS; ++k) e->digits[k] = '0';
    e->P = n;
}

void expand(double x, Expansion *e) {
    if (std::fabs(x) < EXACT_INT_LIMIT && x == std::trunc(x)) {
        expand_integer(x, e);
        return;
    }
    char buf[64];
    std::snprintf(buf, sizeof buf, "%25.18e", x);
    const char *p = buf;
    while (*p == ' ') ++p;
    e->negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    int n = 0;
    // Digits up to the exponent, whatever the radix character.
    for (; *p && *p != 'e' && *p != 'E'; ++p) {
        if (*p >= '0' && *p <= '9' && n < EXPANSION_DIGITS) e->digits[n++] = *p;
    }
    while (n < DIGIT_SLOTS) e->digits[n++] = '0';
    int expo = 0;
    if (*p) std::sscanf(p + 1, "%d", &expo);
    e->P = expo + 1;
}

// Keeps the first n digits, rounding half up on the first dropped digit; a
// carry out of the first digit makes 1 followed by zeros and raises *P.
void round_digits(char *d, int n, int *P) {
    if (n >= EXPANSION_DIGITS) return;
    bool up = d[n] >= '5';
    for (int i = n; i < DIGIT_SLOTS; ++i) d[i] = '0';
    if (!up) return;
    int i = n - 1;
    while (i >= 0 && d[i] == '9') d[i--] = '0';
    if (i >= 0) {
        ++d[i];
    } else {
        d[0] = '1';
        ++*P;
    }
}

// Bounded text builder over a caller's buffer.
struct Text {
    char *buf;
    int size;
    int len = 0;
    void put(char c) {
        if (len < size - 1) buf[len++] = c;
        buf[len] = 0;
    }
    void puts(const char *s) {
        while (*s) put(*s++);
    }
    void blanks(int n) {
        while (n-- > 0) put(' ');
    }
};

// content justified in w columns (never cut): right (just 1) or left.
void justify(char *out, int size, const char *content, int w, int just) {
    Text t{out, size};
    out[0] = 0;
    int len = static_cast<int>(std::strlen(content));
    int pad = w > len ? w - len : 0;
    if (just != -1) t.blanks(pad);
    t.puts(content);
    if (just == -1) t.blanks(pad);
}

// Copy of text without the blanks at both ends.
void strip(char *dst, int size, const char *text) {
    while (*text == ' ') ++text;
    int len = static_cast<int>(std::strlen(text));
    while (len > 0 && text[len - 1] == ' ') --len;
    std::snprintf(dst, static_cast<size_t>(size), "%.*s", len, text);
}

// Thousands separators in the integer digits of a justified number of w
// columns; the text keeps its plain form when they do not fit in w. Either
// way it leaves justified (left formats get their blanks on the right).
void add_separators(char *text, int w, int just) {
    char plain[FORM_BUF];
    strip(plain, sizeof plain, text);
    char grouped[FORM_BUF];
    Text g{grouped, sizeof grouped};
    grouped[0] = 0;
    const char *p = plain;
    if (*p == '-') g.put(*p++);
    int ndig = 0;
    while (p[ndig] >= '0' && p[ndig] <= '9') ++ndig;
    for (int i = 0; i < ndig; ++i) {
        if (i > 0 && (ndig - i) % 3 == 0) g.put(',');
        g.put(p[i]);
    }
    g.puts(p + ndig);
    const char *use = static_cast<int>(std::strlen(grouped)) <= w ? grouped : plain;
    char tmp[FORM_BUF];
    justify(tmp, sizeof tmp, use, w, just);
    std::snprintf(text, FORM_BUF, "%s", tmp);
}

// The general form (%w.0g); false when the value does not fit.
bool general_form(const Expansion &e, int w, int just, bool thousands, char *out) {
    int P = e.P;
    int z = P < 1 ? -P : 0;
    int n = w - 2 - z;
    if (thousands && P > 3) {
        n -= (P - 1) / 3;
        if (n <= 0) return false;
    }
    int least = w - 6 > 2 ? w - 6 : 2;
    if (n < least || P > n) return false;
    if (n > DIGIT_SLOTS) n = DIGIT_SLOTS;

    char d[DIGIT_SLOTS];
    std::memcpy(d, e.digits, sizeof d);
    round_digits(d, n, &P);
    if (P > n) return false;
    z = P < 1 ? -P : 0;

    char body[FORM_BUF];
    Text t{body, sizeof body};
    body[0] = 0;
    if (e.negative) {
        t.put('-');
    } else if (just != -1) {
        t.put(' ');
    }
    int first_frac = 0;
    if (P >= 1) {
        for (int i = 0; i < P; ++i) {
            if (thousands && i > 0 && (P - i) % 3 == 0) t.put(',');
            t.put(d[i]);
        }
        first_frac = P;
    }
    int last = n;
    while (last > first_frac && d[last - 1] == '0') --last;
    if (last > first_frac) {
        t.put('.');
        for (int i = 0; i < z; ++i) t.put('0');
        for (int i = first_frac; i < last; ++i) t.put(d[i]);
    }
    justify(out, FORM_BUF, body, w, just);
    return true;
}

// The exponential form (%w.de).
void exp_form(const Expansion &e, int fmt_width, int decimals, int just, char *out) {
    int w = fmt_width < 8 ? 8 : fmt_width;
    int P = e.P;
    int k = (P > 100 || P < -98) ? 8 : 7;
    int m = w - k;
    if (decimals > 0 && decimals < m) m = decimals;
    if (m < 0) m = 0;
    if (m + 1 > DIGIT_SLOTS) m = DIGIT_SLOTS - 1;

    char d[DIGIT_SLOTS];
    std::memcpy(d, e.digits, sizeof d);
    round_digits(d, m + 1, &P);
    int expo = P - 1;
    // A carry into a third exponent digit takes the place of a (zero) mantissa
    // digit, so that the text keeps its width.
    if (k == 7 && (expo >= 100 || expo <= -100) && m > 0) --m;

    char body[FORM_BUF];
    Text t{body, sizeof body};
    body[0] = 0;
    if (e.negative) {
        t.put('-');
    } else if (just != -1) {
        t.put(' ');
    }
    t.put(d[0]);
    t.put('.');
    for (int i = 1; i <= m; ++i) t.put(d[i]);
    char tail[16];
    std::snprintf(tail, sizeof tail, "e%c%02d", expo < 0 ? '-' : '+', expo < 0 ? -expo : expo);
    t.puts(tail);
    justify(out, FORM_BUF, body, just == -1 ? fmt_width : w, just);
}

// The working form of a format text.
struct WorkFormat {
    int just = 1;
    int width = 0;   // capped at WORK_WIDTH_MAX
    int extra = 0;   // columns above the cap
    int decimals = 0;
    char letter = 0;
    bool thousands = false;
    bool decimal_comma = false;
    bool lead_zero = false;
};

int read_number(const char **p) {
    int v = 0;
    while (**p >= '0' && **p <= '9') {
        if (v < 100000) v = v * 10 + (**p - '0');
        ++*p;
    }
    return v;
}

WorkFormat read_format(const char *fmt) {
    WorkFormat f;
    const char *p = fmt;
    if (*p == '%') ++p;
    if (*p == '-') {
        f.just = -1;
        ++p;
    } else if (*p == '~') {
        ++p;
    }
    f.lead_zero = *p == '0';
    int width = read_number(&p);
    if (*p == '.' || *p == ',') {
        f.decimal_comma = *p == ',';
        ++p;
        f.decimals = read_number(&p);
    }
    if (*p) f.letter = *p++;
    f.thousands = *p == 'c';
    if (f.letter != 'f' || f.thousands) f.lead_zero = false;
    if (width > FMT_RESULT_MAX) width = FMT_RESULT_MAX;
    if (width > WORK_WIDTH_MAX) {
        f.extra = width - WORK_WIDTH_MAX;
        width = WORK_WIDTH_MAX;
    }
    f.width = width;
    if (f.decimals > width) f.decimals = 0;
    return f;
}

// The fixed form (%w.df), rounding as the C library does.
void fixed_form(double x, const Expansion &e, const WorkFormat &f, char *out) {
    int w = f.width, d = f.decimals;
    int sign = x < 0 ? 1 : 0;
    int point = d > 0 ? 1 : 0;
    int room = w - d - point - sign;
    if (e.P >= 1 && e.P > room) {
        int need = e.P + d + point + sign;
        if (need > 8) {
            exp_form(e, w, d, f.just, out);
            return;
        }
        w = need;
    }
    char conv[FORM_BUF];
    if (f.lead_zero) {
        std::snprintf(conv, sizeof conv, "%0*.*f", w, d, x);
    } else if (f.just == -1 && !f.thousands && !f.decimal_comma) {
        std::snprintf(conv, sizeof conv, "%*.*f", -w, d, x);
    } else {
        std::snprintf(conv, sizeof conv, "%*.*f", w, d, x);
    }
    if (f.thousands) {
        add_separators(conv, w, f.just);
    } else if (f.just == -1 && !f.lead_zero) {
        char plain[FORM_BUF];
        strip(plain, sizeof plain, conv);
        justify(conv, sizeof conv, plain, w, -1);
    }
    std::snprintf(out, FORM_BUF, "%s", conv);
}

// The significant-digits form (%w.dg with d of 1 or more).
void significant_form(const Expansion &e, const WorkFormat &f, char *out) {
    int w = f.width < 4 ? 4 : f.width;
    int d = f.decimals < 2 ? 2 : f.decimals;
    if (d > w - 2) d = w - 2;
    int P = e.P;
    int m = 0;  // 0: the exponential form
    if (P >= 1 && P <= w - 2) {
        m = P <= d ? (d + 2 < w ? d + 2 : w) : P + 2;
    } else if (P < 1) {
        int s = -P;
        if (d > w - 6) {
            if (d + 2 + s <= w) {
                m = d + 2 + s;
            } else if (s <= 6) {
                m = w;
            }
        } else if (s < 5 && d + 2 + s <= w) {
            m = d + 2 + s;
        }
    }
    char tmp[FORM_BUF];
    bool general = false;
    if (m > 0) {
        general = general_form(e, m, f.just, false, tmp);
        if (!general) exp_form(e, m, 0, f.just, tmp);
    } else {
        int ew = d + ((P > 100 || P < -98) ? 7 : 6);
        exp_form(e, ew < w ? ew : w, 0, f.just, tmp);
    }
    // Padding keeps the sign position of a right-justified text.
    int len = static_cast<int>(std::strlen(tmp));
    int pad = w > len ? w - len : 0;
    Text t{out, FORM_BUF};
    out[0] = 0;
    if (f.just != -1) t.blanks(pad);
    t.puts(tmp);
    if (f.just == -1) t.blanks(pad);
    if (f.thousands && general) add_separators(out, w, f.just);
}

// "." ".a".."z" or ".z_", with '_' marking a non-canonical extended code.
void missing_text(double x, char *text) {
    uint64_t bits = 0;
    if (!std::isnan(x) && x > 0) std::memcpy(&bits, &x, sizeof bits);
    int code = static_cast<int>((bits >> 40) & 0xFF);
    if (code == 0) {
        std::snprintf(text, 8, ".");
    } else if (code > 26) {
        std::snprintf(text, 8, ".z_");
    } else {
        bool stray = (bits & ((uint64_t{1} << 40) - 1)) != 0;
        std::snprintf(text, 8, ".%c%s", 'a' + code - 1, stray ? "_" : "");
    }
}

// Width of the string form of fmt: negative for left-justified formats, 9 for
// an invalid text.
int string_form_width(const char *fmt) {
    char sform[FMT_SLOT_SIZE] = "";
    fmt_as_string_format(fmt, sform, 0);
    return sform[0] == '%' ? std::atoi(sform + 1) : 9;
}

bool is_date_text(const char *fmt) {
    char c = fmt[1];
    if (c == 'd' || c == 't') return true;
    return (c == '-' || c == '~') && (fmt[2] == 'd' || fmt[2] == 't');
}

void hex_form(double x, char *out, int size) {
    uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    int field = static_cast<int>((bits >> 52) & 0x7FF);
    int expo = field - 1023;
    std::snprintf(out, static_cast<size_t>(size), "%c%c.%013llxX%c%03x", (bits >> 63) ? '-' : '+',
                  field != 0 ? '1' : '0',
                  static_cast<unsigned long long>(bits & ((uint64_t{1} << 52) - 1)),
                  expo < 0 ? '-' : '+', static_cast<unsigned>(expo < 0 ? -expo : expo));
}

// Bytes of x (as double, or as float when single) in hexadecimal, most
// significant first (big) or little-endian.
void binary_form(double x, bool single, bool big, char *out, int size) {
    unsigned char bytes[8];
    int n;
    if (single) {
        float fx = static_cast<float>(x);
        uint32_t u;
        std::memcpy(&u, &fx, sizeof u);
        for (int i = 0; i < 4; ++i) bytes[i] = static_cast<unsigned char>(u >> (8 * (3 - i)));
        n = 4;
    } else {
        uint64_t u;
        std::memcpy(&u, &x, sizeof u);
        for (int i = 0; i < 8; ++i) bytes[i] = static_cast<unsigned char>(u >> (8 * (7 - i)));
        n = 8;
    }
    Text t{out, size};
    out[0] = 0;
    char hex[4];
    for (int i = 0; i < n; ++i) {
        std::snprintf(hex, sizeof hex, "%02x", bytes[big ? i : n - 1 - i]);
        t.puts(hex);
    }
}

// The width of a plain right-justified general format "%W.0g" whose layout
// needs no work columns beyond the cap, else 0.
int plain_general_width(const char *fmt) {
    if (fmt[0] != '%' || fmt[1] < '1' || fmt[1] > '9') return 0;
    int w = fmt[1] - '0';
    const char *p = fmt + 2;
    if (*p >= '0' && *p <= '9') w = w * 10 + (*p++ - '0');
    if (p[0] != '.' || p[1] != '0' || p[2] != 'g' || p[3] != 0) return 0;
    return w <= WORK_WIDTH_MAX ? w : 0;
}

// An integer the general form shows as its own digits: a blank (or minus)
// before them, right-justified in w columns. It takes the digits whenever
// they fit in w - 2 columns, and every integer below EXACT_INT_LIMIT has
// exact digits, so the text is general_form's without the expansion.
bool plain_integer_text(char *out, int size, int w, double x) {
    if (!(std::fabs(x) < EXACT_INT_LIMIT) || x != std::trunc(x)) return false;
    char rev[20];
    const int n = reversed_digits(static_cast<uint64_t>(std::fabs(x)), rev);
    if (n > w - 2 || w < 4) return false;
    char text[WORK_WIDTH_MAX + 1];
    const int lead = w - n - 1;
    std::memset(text, ' ', static_cast<size_t>(lead));
    text[lead] = x < 0 ? '-' : ' ';
    for (int i = 0; i < n; ++i) text[w - 1 - i] = rev[i];
    const int len = w < size - 1 ? w : size - 1;
    std::memcpy(out, text, static_cast<size_t>(len));
    out[len] = 0;
    return true;
}

void format_into(char *out, int size, const char *fmt, double x) {
    if (size <= 0) return;
    out[0] = 0;
    if (fmt == nullptr) fmt = "%9.0g";
    if (x == 0) x = 0.0;  // -0 prints as 0
    if (const int w = plain_general_width(fmt); w > 0 && !reference_paths_on())
        if (plain_integer_text(out, size, w, x)) return;

    // The hexadecimal and binary forms come before the missing values so
    // that missing values show their bits.
    if (fmt[0] != 0) {
        const char *s = fmt + 1;
        if (std::strncmp(s, "21x", 3) == 0) {
            hex_form(x, out, size);
            return;
        }
        bool b16 = std::strncmp(s, "16H", 3) == 0 || std::strncmp(s, "16L", 3) == 0;
        bool b8 = std::strncmp(s, "8H", 2) == 0 || std::strncmp(s, "8L", 2) == 0;
        if (b16 || b8) {
            binary_form(x, b8, (b16 ? s[2] : s[1]) == 'H', out, size);
            return;
        }
    }

    // NaN and minus infinity are no values of the engine; they show as ".".
    if (num_is_missing_or_nan(x) || std::isinf(x)) {
        char code[8];
        missing_text(x, code);
        std::snprintf(out, static_cast<size_t>(size), "%*s", string_form_width(fmt), code);
        return;
    }

    if (fmt[0] != 0 && is_date_text(fmt)) {
        char date[DATE_TEXT_MAX + 1];
        format_date_value(date, fmt, x);
        std::snprintf(out, static_cast<size_t>(size), "%s", date);
        return;
    }

    WorkFormat f = read_format(fmt);
    Expansion e;
    expand(x, &e);
    char text[FORM_BUF];
    if (f.letter == 'f') {
        fixed_form(x, e, f, text);
    } else if (f.letter == 'g' && f.decimals == 0) {
        bool ok = general_form(e, f.width, f.just, f.thousands, text);
        if (!ok && f.thousands) ok = general_form(e, f.width, f.just, false, text);
        if (!ok) exp_form(e, f.width, 0, f.just, text);
    } else if (f.letter == 'g') {
        significant_form(e, f, text);
    } else {
        exp_form(e, f.width, f.decimals, f.just, text);
    }

    if (f.decimal_comma || dp_comma) {
        for (char *c = text; *c; ++c) {
            if (*c == '.') {
                *c = ',';
            } else if (*c == ',') {
                *c = '.';
            }
        }
    }

    Text t{out, size};
    if (f.just != -1) t.blanks(f.extra);
    t.puts(text);
    if (f.just == -1) t.blanks(f.extra);
}

}  // namespace

int format_general_integer(char *dst, int width, double x) {
    // The same cases as plain_integer_text, which pads them to width.
    if (width < 4 || width > WORK_WIDTH_MAX || reference_paths_on()) return 0;
    const double a = std::fabs(x);
    if (!(a < EXACT_INT_LIMIT)) return 0;
    // Below the limit the conversion is exact, so a round trip tells an
    // integer.
    uint64_t m = static_cast<uint64_t>(a);
    if (static_cast<double>(m) != a) return 0;
    // The digit count first, so that the digits go straight to their places:
    // bits * log10(2) (1233 / 4096) is the count or one less.
    static constexpr uint64_t kPow10[] = {
        1ULL, 10ULL, 100ULL, 1000ULL, 10000ULL, 100000ULL, 1000000ULL, 10000000ULL,
        100000000ULL, 1000000000ULL, 10000000000ULL, 100000000000ULL, 1000000000000ULL,
        10000000000000ULL, 100000000000000ULL, 1000000000000000ULL};
    // (m | 1 has m's digit count, and counts 0 as one digit.)
    const uint64_t odd = m | 1;
    const int bits = 64 - std::countl_zero(odd);
    const int low = (bits * 1233) >> 12;
    const int n = low + (odd >= kPow10[low] ? 1 : 0);
    if (n > width - 2) return 0;
    // Two digits a step, from a table of the hundred pairs; 32-bit division
    // once the rest fits.
    static constexpr char kPairs[] =
        "00010203040506070809101112131415161718192021222324"
        "25262728293031323334353637383940414243444546474849"
        "50515253545556575859606162636465666768697071727374"
        "75767778798081828384858687888990919293949596979899";
    const int len = (x < 0 ? 1 : 0) + n;
    if (x < 0) dst[0] = '-';
    dst[len] = 0;
    char *w = dst + len;
    while (m > UINT32_MAX) {
        const auto r = static_cast<size_t>(m % 100);
        m /= 100;
        *--w = kPairs[2 * r + 1];
        *--w = kPairs[2 * r];
    }
    auto v = static_cast<uint32_t>(m);
    while (v >= 100) {
        const auto r = static_cast<size_t>(v % 100);
        v /= 100;
        *--w = kPairs[2 * r + 1];
        *--w = kPairs[2 * r];
    }
    if (v >= 10) {
        *--w = kPairs[2 * v + 1];
        *--w = kPairs[2 * v];
    } else {
        *--w = static_cast<char>('0' + v);
    }
    return len;
}

void number_format_init() { std::setlocale(LC_NUMERIC, "C"); }

char *format_number(const char *fmt, double x) {
    format_into(msgbuf, MSGBUF_SIZE, fmt, x);
    return msgbuf;
}

char *format_number_to(char *dst, const char *fmt, double x) {
    format_into(dst, FMT_RESULT_MAX + 1, fmt, x);
    return dst;
}

char *format_number_n(char *dst, int size, const char *fmt, double x) {
    format_into(dst, size, fmt, x);
    return dst;
}

void fmt_widen(char *fmt, int len) {
    if (fmt == nullptr) return;
    if (len > FMT_WIDTH_MAX) len = FMT_WIDTH_MAX;
    FmtSpec spec;
    if (fmt_parse(fmt, FMT_MODE_NUMERIC, &spec) != 0) return;
    if (spec.letter != 'e' && spec.letter != 'f' && spec.letter != 'g') return;
    if (spec.width >= len) return;
    int capped = spec.width < WORK_WIDTH_MAX ? spec.width : WORK_WIDTH_MAX;
    int decimals = spec.decimals > capped ? 0 : spec.decimals;
    std::snprintf(fmt, FMT_SLOT_SIZE, "%%%d%c%d%c%s", len, spec.decimal_comma ? ',' : '.', decimals,
                  spec.letter, spec.comma == 'c' ? "c" : "");
}

char *level_text(char *out, double level) {
    uint8_t saved = dp_comma;
    dp_comma = 0;
    char buf[FMT_RESULT_MAX + 1];
    format_number_n(buf, sizeof buf, "%6.2f", level);
    dp_comma = saved;
    const char *s = skip_blanks(buf);
    if (std::strlen(s) >= LEVEL_TEXT_SIZE) {
        std::snprintf(out, LEVEL_TEXT_SIZE, "00");
        return out;
    }
    std::snprintf(out, LEVEL_TEXT_SIZE, "%s", s);
    // Drop trailing zeros of the two decimals: 95.00 -> 95, 99.50 -> 99.5.
    size_t n = std::strlen(out);
    if (n >= 5 && out[2] == '.' && out[3] == '0' && out[4] == '0') {
        out[2] = 0;
    } else if (n >= 5 && out[4] == '0') {
        out[4] = 0;
    }
    return out;
}

char *format_count_commas(char *buf, int width, unsigned value) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%u", value);
    char sep = dp_comma ? '.' : ',';
    char grouped[32];
    Text g{grouped, sizeof grouped};
    grouped[0] = 0;
    int n = static_cast<int>(std::strlen(digits));
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0) g.put(sep);
        g.put(digits[i]);
    }
    if (width > COUNT_TEXT_SIZE - 1) width = COUNT_TEXT_SIZE - 1;
    justify(buf, COUNT_TEXT_SIZE, grouped, width > 0 ? width : 0, 1);
    return buf;
}
