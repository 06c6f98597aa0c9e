#include "engine/expr/date_format.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/expr/bcal_lookup.h"
#include "engine/expr/bcal_object.h"
#include "engine/expr/date_calendar.h"
#include "engine/output/number_format.h"
#include "engine/system/numeric_limits.h"

namespace {

// Layout codes (one byte each; CODE_LITERAL takes the next byte as text).
enum DateCode : uint8_t {
    CODE_END = 0,
    CODE_CC = 1, CODE_cc, CODE_YY, CODE_yy, CODE_Mon, CODE_Month, CODE_mon,
    CODE_month, CODE_NN, CODE_nn, CODE_DD, CODE_dd, CODE_JJJ, CODE_jjj,
    CODE_h, CODE_q, CODE_WW, CODE_ww, CODE_HH, CODE_Hh, CODE_hH, CODE_hh,
    CODE_MM, CODE_mm, CODE_SS, CODE_ss, CODE_s1, CODE_s2, CODE_s3,
    CODE_LITERAL = 30,
    CODE_GENERIC = 31,
    CODE_DAYNAME = 32, CODE_Dayname, CODE_dayname, CODE_Day, CODE_day,
    CODE_Da, CODE_da, CODE_am, CODE_a_m, CODE_AM, CODE_A_M,
};

// Code bytes available before the ending 0.
constexpr int CODES_MAX = DATE_CODES_SIZE - 1;

struct LayoutElement {
    const char *text;
    uint8_t code;
    int width;
};

// Where several texts begin alike the longer comes first: matching takes the
// first entry that fits.
constexpr LayoutElement kLayoutElements[] = {
    {"DAYNAME", CODE_DAYNAME, 9}, {"Dayname", CODE_Dayname, 9},
    {"dayname", CODE_dayname, 9}, {"Month", CODE_Month, 9},
    {"month", CODE_month, 9},     {".sss", CODE_s3, 4},
    {"a.m.", CODE_a_m, 4},        {"A.M.", CODE_A_M, 4},
    {"JJJ", CODE_JJJ, 3},         {"jjj", CODE_jjj, 3},
    {"Mon", CODE_Mon, 3},         {"mon", CODE_mon, 3},
    {"Day", CODE_Day, 3},         {"day", CODE_day, 3},
    {".ss", CODE_s2, 3},          {"CC", CODE_CC, 2},
    {"cc", CODE_cc, 2},           {"YY", CODE_YY, 2},
    {"yy", CODE_yy, 2},           {"MM", CODE_MM, 2},
    {"mm", CODE_mm, 2},           {"NN", CODE_NN, 2},
    {"nn", CODE_nn, 2},           {"DD", CODE_DD, 2},
    {"dd", CODE_dd, 2},           {"Da", CODE_Da, 3},
    {"da", CODE_da, 3},           {"hh", CODE_hh, 2},
    {"hH", CODE_hH, 2},           {"HH", CODE_HH, 2},
    {"Hh", CODE_Hh, 2},           {"WW", CODE_WW, 2},
    {"ww", CODE_ww, 2},           {"SS", CODE_SS, 2},
    {"ss", CODE_ss, 2},           {".s", CODE_s1, 2},
    {"am", CODE_am, 2},           {"AM", CODE_AM, 2},
    {"h", CODE_h, 1},             {"q", CODE_q, 1},
};

struct LegacyElement {
    char letter;
    uint8_t code;
    int width;
};

constexpr LegacyElement kLegacyElements[] = {
    {'C', CODE_CC, 2},    {'c', CODE_cc, 2},    {'Y', CODE_YY, 2},
    {'y', CODE_yy, 2},    {'m', CODE_Mon, 3},   {'M', CODE_Month, 9},
    {'l', CODE_mon, 3},   {'L', CODE_month, 9}, {'N', CODE_NN, 2},
    {'n', CODE_nn, 2},    {'D', CODE_DD, 2},    {'d', CODE_dd, 2},
    {'J', CODE_JJJ, 3},   {'j', CODE_jjj, 3},   {'h', CODE_h, 1},
    {'q', CODE_q, 1},     {'W', CODE_WW, 2},    {'w', CODE_ww, 2},
};

enum ParseResult { PARSE_OK = 0, PARSE_INVALID = 1, PARSE_TOO_LONG = 2 };

struct CodeWriter {
    uint8_t *codes;
    int n = 0;
    int width = 0;

    bool code(uint8_t c, int w) {
        if (n + 1 > CODES_MAX) return false;
        codes[n++] = c;
        width += w;
        return true;
    }
    bool literal(char ch) {
        if (n + 2 > CODES_MAX) return false;
        codes[n++] = CODE_LITERAL;
        codes[n++] = static_cast<uint8_t>(ch);
        width += 1;
        return true;
    }
    void end() { codes[n] = CODE_END; }
};

ParseResult parse_current(const char *layout, CodeWriter &w) {
    const char *p = layout;
    while (*p) {
        const LayoutElement *hit = nullptr;
        for (const LayoutElement &e : kLayoutElements) {
            size_t len = std::strlen(e.text);
            if (std::strncmp(p, e.text, len) == 0) {
                hit = &e;
                break;
            }
        }
        if (hit != nullptr) {
            if (!w.code(hit->code, hit->width)) return PARSE_TOO_LONG;
            p += std::strlen(hit->text);
            continue;
        }
        char c = *p;
        char lit;
        if (std::strchr("',-/:\\.", c) != nullptr) {
            lit = c;
        } else if (c == '_') {
            lit = ' ';
        } else if (c == '!') {
            if (p[1] == 0) return PARSE_INVALID;
            lit = *++p;
        } else if (c == '+') {
            ++p;
            continue;
        } else {
            return PARSE_INVALID;
        }
        if (!w.literal(lit)) return PARSE_TOO_LONG;
        ++p;
    }
    return PARSE_OK;
}

ParseResult parse_legacy(const char *layout, CodeWriter &w) {
    for (const char *p = layout; *p; ++p) {
        const LegacyElement *hit = nullptr;
        for (const LegacyElement &e : kLegacyElements) {
            if (e.letter == *p) {
                hit = &e;
                break;
            }
        }
        if (hit != nullptr) {
            if (!w.code(hit->code, hit->width)) return PARSE_TOO_LONG;
            continue;
        }
        char c = *p;
        char lit;
        if (std::strchr("',-./:", c) != nullptr) {
            lit = c;
        } else if (c == '_') {
            lit = ' ';
        } else if (c == '!') {
            if (p[1] == 0) return PARSE_INVALID;
            lit = *++p;
        } else {
            return PARSE_INVALID;
        }
        if (!w.literal(lit)) return PARSE_TOO_LONG;
    }
    return PARSE_OK;
}

void default_layout(char unit, CodeWriter &w) {
    switch (unit) {
    case 'g':
        w.code(CODE_GENERIC, 9);
        return;
    case 'y':
        w.code(CODE_CC, 2);
        w.code(CODE_YY, 2);
        return;
    case 'w':
    case 'm':
    case 'q':
    case 'h':
        w.code(CODE_CC, 2);
        w.code(CODE_YY, 2);
        w.literal(unit);
        w.code(unit == 'w' ? CODE_ww : unit == 'm' ? CODE_nn : unit == 'q' ? CODE_q : CODE_h,
               unit == 'w' || unit == 'm' ? 2 : 1);
        return;
    default:  // d, b, c, C
        w.code(CODE_DD, 2);
        w.code(CODE_mon, 3);
        w.code(CODE_CC, 2);
        w.code(CODE_YY, 2);
        if (unit == 'c' || unit == 'C') {
            w.literal(' ');
            w.code(CODE_HH, 2);
            w.literal(':');
            w.code(CODE_MM, 2);
            w.literal(':');
            w.code(CODE_SS, 2);
        }
        return;
    }
}

ParseResult parse_date_format(FmtDateInfo *out, const char *fmt) {
    out->bcal = nullptr;
    out->width = 0;
    out->explicit_width = 0;
    out->just = 1;
    out->unit = 0;
    out->codes[0] = CODE_END;
    if (fmt == nullptr || fmt[0] != '%') return PARSE_INVALID;

    const char *p = fmt + 1;
    if (*p == '-') {
        out->just = -1;
        ++p;
    } else if (*p == '~') {
        out->just = 0;
        ++p;
    }
    if (*p == 't') {
        char unit = p[1];
        if (unit == 0 || std::strchr("Cbcdghmqwy", unit) == nullptr) return PARSE_INVALID;
        out->unit = unit;
        p += 2;
    } else if (*p == 'd') {
        out->unit = 'd';
        ++p;
    } else {
        return PARSE_INVALID;
    }

    if (out->unit == 'b') {
        int offset = tfmt_bcal_codes_offset(fmt);
        if (offset == 0) return PARSE_INVALID;
        // A calendar that cannot be found or did not build leaves the
        // format valid without one: its values print as numbers.
        const BusinessCalendar *cal = bcal_find(fmt);
        out->bcal = cal != nullptr && cal->valid ? cal : nullptr;
        p = fmt + offset;
    }

    CodeWriter w{out->codes};
    if (*p == 0) {
        default_layout(out->unit, w);
    } else if (*p == '0') {
        int digits = 0, value = 0;
        for (const char *q = p + 1; *q; ++q) {
            if (*q < '0' || *q > '9' || ++digits > 2) return PARSE_INVALID;
            value = value * 10 + (*q - '0');
        }
        if (digits == 0) return PARSE_INVALID;
        default_layout(out->unit, w);
        int width = value < 9 ? 9 : value > 79 ? 79 : value;
        w.width = width;
        out->explicit_width = width;
    } else if (out->unit == 'g') {
        return PARSE_INVALID;
    } else {
        ParseResult r = parse_current(p, w);
        if (r == PARSE_INVALID) {
            w = CodeWriter{out->codes};
            r = parse_legacy(p, w);
        }
        if (r != PARSE_OK) {
            out->codes[0] = CODE_END;
            return r;
        }
    }
    w.end();
    out->width = w.width;
    return PARSE_OK;
}

struct DateParts {
    int day_number;
    int year, month, day;
    int hour = 0, minute = 0, second = 0, ms = 0;
};

const char *const kMonthNames[12] = {"January", "February", "March",     "April",
                                     "May",     "June",     "July",      "August",
                                     "September", "October", "November", "December"};
const char *const kDayNames[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                  "Thursday", "Friday", "Saturday"};

// Appends into a bounded text.
struct TextOut {
    char *buf;
    int size;
    int len = 0;
    void add(const char *s) {
        while (*s && len < size - 1) buf[len++] = *s++;
        buf[len] = 0;
    }
    void addf(const char *f, int v) {
        char tmp[24];
        std::snprintf(tmp, sizeof tmp, f, v);
        add(tmp);
    }
    // The first n characters of a name, its first letter lowered when asked.
    void add_name(const char *s, int n, bool lower_first) {
        char tmp[16];
        std::snprintf(tmp, sizeof tmp, "%.*s", n, s);
        if (lower_first && tmp[0] >= 'A' && tmp[0] <= 'Z') tmp[0] = static_cast<char>(tmp[0] - 'A' + 'a');
        add(tmp);
    }
};

void write_codes(TextOut &t, const uint8_t *codes, const DateParts &dp) {
    int y = dp.year, m = dp.month;
    int dow = ((dp.day_number + 5) % 7 + 7) % 7;
    int doy = dp.day_number - date_jan1(y) + 1;
    int widx = (dp.day_number - date_jan1(y)) / 7;
    int week = (widx > 51 ? 51 : widx) + 1;
    int h12 = dp.hour % 12 == 0 ? 12 : dp.hour % 12;
    bool pm = dp.hour >= 12;
    for (int i = 0; i < DATE_CODES_SIZE && codes[i] != CODE_END; ++i) {
        switch (codes[i]) {
        case CODE_CC: t.addf("%02d", y / 100); break;
        case CODE_cc: t.addf("%d", y / 100); break;
        case CODE_YY: t.addf("%02d", y % 100); break;
        case CODE_yy: t.addf("%d", y % 100); break;
        case CODE_Mon: t.add_name(kMonthNames[m - 1], 3, false); break;
        case CODE_Month: t.add(kMonthNames[m - 1]); break;
        case CODE_mon: t.add_name(kMonthNames[m - 1], 3, true); break;
        case CODE_month: t.add_name(kMonthNames[m - 1], 9, true); break;
        case CODE_NN: t.addf("%02d", m); break;
        case CODE_nn: t.addf("%d", m); break;
        case CODE_DD: t.addf("%02d", dp.day); break;
        case CODE_dd: t.addf("%d", dp.day); break;
        case CODE_JJJ: t.addf("%03d", doy); break;
        case CODE_jjj: t.addf("%d", doy); break;
        case CODE_h: t.addf("%d", m <= 6 ? 1 : 2); break;
        case CODE_q: t.addf("%d", (m - 1) / 3 + 1); break;
        case CODE_WW: t.addf("%02d", week); break;
        case CODE_ww: t.addf("%d", week); break;
        case CODE_HH: t.addf("%02d", dp.hour); break;
        case CODE_Hh: t.addf("%02d", h12); break;
        case CODE_hH: t.addf("%d", dp.hour); break;
        case CODE_hh: t.addf("%d", h12); break;
        case CODE_MM: t.addf("%02d", dp.minute); break;
        case CODE_mm: t.addf("%d", dp.minute); break;
        case CODE_SS: t.addf("%02d", dp.second); break;
        case CODE_ss: t.addf("%d", dp.second); break;
        case CODE_s1: t.addf(".%d", dp.ms / 100); break;
        case CODE_s2: t.addf(".%02d", dp.ms / 10); break;
        case CODE_s3: t.addf(".%03d", dp.ms); break;
        case CODE_LITERAL: {
            if (i + 1 >= DATE_CODES_SIZE || codes[i + 1] == CODE_END) return;
            char lit[2] = {static_cast<char>(codes[++i]), 0};
            t.add(lit);
            break;
        }
        case CODE_DAYNAME: {
            char tmp[16];
            std::snprintf(tmp, sizeof tmp, "%-9s", kDayNames[dow]);
            t.add(tmp);
            break;
        }
        case CODE_Dayname: t.add(kDayNames[dow]); break;
        case CODE_dayname: t.add_name(kDayNames[dow], 9, true); break;
        case CODE_Day: t.add_name(kDayNames[dow], 3, false); break;
        case CODE_day: t.add_name(kDayNames[dow], 3, true); break;
        case CODE_Da: t.add_name(kDayNames[dow], 2, false); break;
        case CODE_da: t.add_name(kDayNames[dow], 2, true); break;
        case CODE_am: t.add(pm ? "pm" : "am"); break;
        case CODE_a_m: t.add(pm ? "p.m." : "a.m."); break;
        case CODE_AM: t.add(pm ? "PM" : "AM"); break;
        case CODE_A_M: t.add(pm ? "P.M." : "A.M."); break;
        default: break;
        }
    }
}

// Blanks at both ends removed, then padded to width (just: 1 right, -1 left,
// 0 centred with the odd blank on the left); cut with ".." when cut is set.
void pad_text(char *text, int size, int width, int just, bool cut) {
    char tmp[DATE_TEXT_MAX + 1];
    const char *s = text;
    while (*s == ' ') ++s;
    int len = static_cast<int>(std::strlen(s));
    while (len > 0 && s[len - 1] == ' ') --len;
    if (len > DATE_TEXT_MAX) len = DATE_TEXT_MAX;
    std::memcpy(tmp, s, static_cast<size_t>(len));
    tmp[len] = 0;
    if (cut && len > width) {
        len = width;
        tmp[len] = 0;
        if (len >= 2) tmp[len - 2] = tmp[len - 1] = '.';
    }
    int pad = width > len ? width - len : 0;
    int left = just == 1 ? pad : just == -1 ? 0 : pad - pad / 2;
    std::snprintf(text, static_cast<size_t>(size), "%*s%s%*s", left, "", tmp, pad - left, "");
}

char *write_fallback(char *out, const FmtDateInfo &info, double x) {
    int w = info.width < 4 ? 4 : info.width > 12 ? 12 : info.width;
    char numfmt[16];
    std::snprintf(numfmt, sizeof numfmt, "%%%d.0g", w);
    format_number_n(out, DATE_TEXT_MAX + 1, numfmt, x);
    pad_text(out, DATE_TEXT_MAX + 1, info.width, info.just, false);
    return out;
}

}  // namespace

int fmt_date_parse(FmtDateInfo *out, const char *fmt) {
    FmtDateInfo scratch;
    if (out == nullptr) out = &scratch;
    return parse_date_format(out, fmt) == PARSE_OK ? 0 : 1;
}

char *format_date_value(char *out, const char *fmt, double x) {
    FmtDateInfo info;
    if (parse_date_format(&info, fmt) != PARSE_OK) {
        format_number_n(out, DATE_TEXT_MAX + 1, "%9.0g", x);
        return out;
    }
    if (num_is_missing_or_nan(x)) return write_fallback(out, info, x);

    DateParts dp{};
    double day = 0;
    switch (info.unit) {
    case 'g':
        format_number_n(out, DATE_TEXT_MAX + 1, "%9.0g", x);
        return out;
    case 'c':
    case 'C': {
        DateTimeSplit s;
        if (datetime_split(&s, info.unit, x)) return write_fallback(out, info, x);
        dp.hour = s.hour;
        dp.minute = s.minute;
        dp.second = s.second;
        dp.ms = s.ms;
        day = s.day;
        break;
    }
    case 'd': day = std::floor(x); break;
    case 'w': day = date_of_week(x); break;
    case 'm': day = date_of_month(x); break;
    case 'q': day = date_of_quarter(x); break;
    case 'h': day = date_of_halfyear(x); break;
    case 'y': day = date_mdy(1, 1, x); break;
    case 'b':
        if (info.bcal == nullptr) return write_fallback(out, info, x);
        day = bcal_dofb_cal(info.bcal, x);
        break;
    default:
        return write_fallback(out, info, x);
    }
    if (days_to_mdy(day, &dp.month, &dp.day, &dp.year)) return write_fallback(out, info, x);
    dp.day_number = static_cast<int>(day);

    TextOut t{out, DATE_TEXT_MAX + 1};
    out[0] = 0;
    write_codes(t, info.codes, dp);
    if (info.explicit_width > 0) {
        pad_text(out, DATE_TEXT_MAX + 1, info.explicit_width, info.just, true);
    } else {
        pad_text(out, DATE_TEXT_MAX + 1, info.width, info.just, false);
    }
    return out;
}
