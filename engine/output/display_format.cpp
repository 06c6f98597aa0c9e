#include "engine/output/display_format.h"

#include <cstdio>
#include <cstring>

#include "engine/expr/date_format.h"

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A date text by its opening: %t, %d, or either after '-' or '~'.
bool opens_date(const char *fmt) {
    char c = fmt[1];
    if (c == 't' || c == 'd') return true;
    return (c == '-' || c == '~') && (fmt[2] == 't' || fmt[2] == 'd');
}

// Reads one to four digits at *p; false for none or five and more.
bool read_digits4(const char **p, int *value) {
    const char *s = *p;
    int n = 0, v = 0;
    while (is_digit(s[n])) {
        if (n == 4) return false;
        v = v * 10 + (s[n] - '0');
        ++n;
    }
    if (n == 0) return false;
    *p = s + n;
    *value = v;
    return true;
}

int parse_date(const char *fmt, int mode, FmtSpec *out) {
    if (mode == FMT_MODE_STRING) return 1;
    FmtDateInfo info;
    if (fmt_date_parse(&info, fmt) != 0) return 1;
    out->bcal = info.bcal;
    out->width = info.width;
    out->date_unit = info.unit;
    // A centred date is recorded as right-justified.
    out->just = info.just == -1 ? -1 : 1;
    out->decimals = 0;
    out->fclass = 'g';
    out->letter = 't';
    return 0;
}

}  // namespace

int fmt_parse(const char *fmt, int mode, FmtSpec *out) {
    FmtSpec scratch;
    if (out == nullptr) out = &scratch;
    out->bcal = nullptr;
    out->just = 1;
    out->width = 0;
    out->decimals = 0;
    out->fclass = 0;
    out->letter = 0;
    out->date_unit = 0;
    out->comma = ' ';
    out->decimal_comma = 0;

    if (fmt == nullptr || fmt[0] != '%') return 1;
    if (strnlen(fmt, FMT_TEXT_MAX + 1) > static_cast<size_t>(FMT_TEXT_MAX)) return 1;
    if (mode >= 10) mode -= 10;

    if (opens_date(fmt)) return parse_date(fmt, mode, out);

    const char *p = fmt + 1;
    if (*p == '-') {
        out->just = -1;
        ++p;
    } else if (*p == '~') {
        if (mode == FMT_MODE_NUMERIC) return 1;
        out->just = 0;
        ++p;
    }
    int width;
    if (!read_digits4(&p, &width) || width < 1 || width > FMT_WIDTH_MAX) return 1;
    out->width = width;

    if (*p == 's') {
        if (p[1] != 0 || mode == FMT_MODE_NUMERIC) return 1;
        out->fclass = 's';
        out->letter = 's';
        return 0;
    }
    if (mode == FMT_MODE_STRING || out->just == 0) return 1;

    switch (*p) {
    case 'x':
        if (p[1] != 0 || width != 21) return 1;
        out->fclass = 'g';
        out->letter = 'x';
        return 0;
    case 'H':
    case 'L':
        if (p[1] != 0 || (width != 8 && width != 16)) return 1;
        out->fclass = 'g';
        out->letter = *p;
        return 0;
    case '.':
    case ',':
        break;
    default:
        return 1;
    }

    if (*p == ',') out->decimal_comma = 1;
    ++p;
    int decimals;
    if (!read_digits4(&p, &decimals) || decimals >= width) return 1;
    out->decimals = decimals;
    char letter = *p;
    if (letter != 'g' && letter != 'f' && letter != 'e') return 1;
    out->letter = letter;
    out->fclass = letter == 'f' ? 'f' : 'g';
    ++p;
    if (*p == 'c' && letter != 'e') {
        out->comma = 'c';
        ++p;
    }
    return *p == 0 ? 0 : 1;
}

int fmt_width(const char *fmt) {
    FmtSpec spec;
    return fmt_parse(fmt, FMT_MODE_BOTH, &spec) == 0 ? spec.width : -1;
}

FormatKind fmt_kind(const char *fmt) {
    if (fmt == nullptr || fmt[0] != '%' || fmt[1] == 0) return FMT_KIND_NONE;
    const char *p = fmt + 1;
    if (*p == '-') ++p;
    if (*p == 't') {
        switch (p[1]) {
        case 'C': return FMT_KIND_TC_UPPER;
        case 'c': return FMT_KIND_TC;
        case 'd': return FMT_KIND_TD;
        case 'w': return FMT_KIND_TW;
        case 'm': return FMT_KIND_TM;
        case 'q': return FMT_KIND_TQ;
        case 'h': return FMT_KIND_TH;
        case 'y': return FMT_KIND_TY;
        case 'b': return FMT_KIND_TB;
        default: return FMT_KIND_NONE;
        }
    }
    if (*p == 'd') return FMT_KIND_TD;

    size_t len = std::strlen(fmt);
    char last = fmt[len - 1];
    char before = len >= 2 ? fmt[len - 2] : 0;
    switch (last) {
    case 'f': return FMT_KIND_FIXED;
    case 'g': return FMT_KIND_GENERAL;
    case 'e': return FMT_KIND_EXP;
    case 's': return FMT_KIND_STRING;
    case 'c':
        if (before == 'f') return FMT_KIND_FIXED;
        if (before == 'g') return FMT_KIND_GENERAL;
        return FMT_KIND_NONE;
    default: return FMT_KIND_NONE;
    }
}

int fmt_is_date(const char *fmt) {
    if (fmt == nullptr || fmt[0] != '%') return 0;
    const char *p = fmt + 1;
    if (*p == '-') ++p;
    if (*p == 'd') return 1;
    if (*p != 't' || p[1] == 0) return 0;
    return std::strchr("Cbcdhmqwy", p[1]) != nullptr ? 1 : 0;
}

char *fmt_bcal_name(char *fmt, char *out, int outsize) {
    if (fmt == nullptr || out == nullptr || outsize <= 0) return out;
    char *p;
    if (std::strncmp(fmt, "%tb", 3) == 0) {
        p = fmt + 3;
    } else if (std::strncmp(fmt, "%-tb", 4) == 0) {
        p = fmt + 4;
    } else {
        return out;
    }
    char *colon = std::strchr(p, ':');
    if (colon != nullptr) *colon = 0;
    std::snprintf(out, static_cast<size_t>(outsize), "%s", p);
    return out;
}

char *fmt_printf_form(char *out, const char *fmt) {
    FmtSpec spec;
    if (fmt_parse(fmt, FMT_MODE_BOTH, &spec) != 0) {
        std::snprintf(out, FMT_SLOT_SIZE, "%%9.0g");
        return out;
    }
    if (spec.decimal_comma) {
        std::snprintf(out, FMT_SLOT_SIZE, "%s", fmt);
        char *c = std::strchr(out, ',');
        if (c != nullptr) *c = '.';
        return out;
    }
    // Judged by the text: a centred date is recorded as right-justified.
    bool flagged = fmt[1] == '-' || fmt[1] == '~';
    if (!flagged && spec.comma != 'c') {
        std::snprintf(out, FMT_SLOT_SIZE, "%s", fmt);
        return out;
    }
    if (spec.letter == 's' || spec.letter == 't') {
        std::snprintf(out, FMT_SLOT_SIZE, "%%%s", fmt + 2);
        return out;
    }
    std::snprintf(out, FMT_SLOT_SIZE, "%%%d.%d%c", spec.width, spec.decimals, spec.letter);
    return out;
}
