#include "engine/expr/datetime_parse.h"

#include <cmath>
#include <cstring>
#include <string>

#include "engine/expr/date_calendar.h"
#include "engine/expr/date_leapsec.h"
#include "engine/expr/date_parse.h"
#include "engine/system/numeric_limits.h"

namespace {

enum TokenKind { TOK_END = 0, TOK_WORD = 1, TOK_DIGITS = 2, TOK_NONE = 3 };

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_lower(char c) { return c >= 'a' && c <= 'z'; }

struct Parts {
    int month = 1, day = 1, year = 1960, hour = 0, minute = 0, second = 0, ms = 0;
};

struct DateTimeTokenizer {
    std::string text;
    size_t pos = 0;
    int kind = TOK_NONE;
    bool pushed = false;
    std::string token;
    bool am = false, pm = false;

    void init(const char *s) {
        while (*s == ' ') ++s;
        text.assign(s, strnlen(s, DTP_TEXT_MAX));
        for (char &c : text)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    char at(size_t i) const { return i < text.size() ? text[i] : 0; }

    void push_back(int k, const std::string &t) {
        kind = k;
        token = t;
        pushed = true;
    }

    int next() {
        if (pushed) {
            pushed = false;
            return kind;
        }
        if (kind == TOK_END) return TOK_END;
        for (;;) {
            while (at(pos) == ' ') ++pos;
            char c = at(pos);
            if (c == 0) return kind = TOK_END;
            if (is_digit(c)) {
                size_t b = pos;
                while (is_digit(at(pos))) ++pos;
                token = text.substr(b, pos - b);
                return kind = TOK_DIGITS;
            }
            if (is_lower(c)) {
                if (!am && !pm) {
                    if (text.compare(pos, 4, "a.m.") == 0 || text.compare(pos, 4, "p.m.") == 0) {
                        (c == 'a' ? am : pm) = true;
                        pos += 4;
                        continue;
                    }
                    if ((c == 'a' || c == 'p') && at(pos + 1) == 'm') {
                        (c == 'a' ? am : pm) = true;
                        pos += 2;
                        continue;
                    }
                }
                size_t b = pos;
                while (is_lower(at(pos))) ++pos;
                token = text.substr(b, pos - b);
                return kind = TOK_WORD;
            }
            // A separator: skipped up to the next digit, letter or the end.
            while (at(pos) != 0 && !is_digit(at(pos)) && !is_lower(at(pos))) ++pos;
        }
    }

    // Steps over one character (the first of a pushed-back token).
    void skip_char() {
        if (pushed) {
            if (token.size() <= 1) {
                pushed = false;
            } else {
                token.erase(0, 1);
            }
            return;
        }
        if (at(pos) != 0) ++pos;
    }
};

// The first two digits of a digit token as a number; the rest pushed back.
bool two_digits(DateTimeTokenizer &tk, int *out) {
    if (tk.next() != TOK_DIGITS) return false;
    std::string t = tk.token;
    size_t n = t.size() < 2 ? t.size() : 2;
    *out = std::stoi(t.substr(0, n));
    if (t.size() > n) tk.push_back(TOK_DIGITS, t.substr(n));
    return true;
}

bool read_year(DateTimeTokenizer &tk, int century, int topyear, int *year) {
    if (tk.next() != TOK_DIGITS) return false;
    std::string t = tk.token;
    int yy;
    if (century == 0 && topyear == 0) {
        size_t n = t.size() < 4 ? t.size() : 4;
        if (t.size() > n) tk.push_back(TOK_DIGITS, t.substr(n));
        int y = std::stoi(t.substr(0, n));
        if (y < DATE_YEAR_MIN || y > DATE_YEAR_MAX) return false;
        *year = y;
        return true;
    }
    if (t.size() > 4) {
        yy = std::stoi(t.substr(0, 2));
        tk.push_back(TOK_DIGITS, t.substr(2));
    } else if (t.size() == 2) {
        yy = std::stoi(t);
    } else if (t.size() >= 3) {
        int y = std::stoi(t);
        if (y < DATE_YEAR_MIN || y > DATE_YEAR_MAX) return false;
        *year = y;
        return true;
    } else {
        return false;
    }
    if (century != 0) {
        *year = 100 * century + yy;
    } else {
        int y = yy + 100 * (topyear / 100);
        *year = y > topyear ? y - 100 : y;
    }
    return true;
}

bool read_month(DateTimeTokenizer &tk, int *month) {
    int k = tk.next();
    if (k == TOK_WORD) {
        int m = month_of_word(tk.token.c_str(), static_cast<int>(tk.token.size()));
        if (m == 0) return false;
        *month = m;
        return true;
    }
    if (k != TOK_DIGITS) return false;
    tk.push_back(TOK_DIGITS, tk.token);
    int m;
    if (!two_digits(tk, &m) || m < 1 || m > 12) return false;
    *month = m;
    return true;
}

bool read_second(DateTimeTokenizer &tk, Parts &parts) {
    if (tk.next() != TOK_DIGITS) return false;
    // Where the whole digit run ends decides whether a fraction follows.
    bool period_next = tk.at(tk.pos) == '.';
    tk.push_back(TOK_DIGITS, tk.token);
    int s;
    if (!two_digits(tk, &s) || s > 60) return false;
    parts.second = s;
    if (!period_next) return true;
    if (!tk.pushed) ++tk.pos;  // the period itself
    int k = tk.next();
    if (k != TOK_DIGITS) {
        tk.push_back(k, tk.token);
        return true;
    }
    std::string t = tk.token;
    size_t n = t.size() < 3 ? t.size() : 3;
    int v = std::stoi(t.substr(0, n));
    parts.ms = n == 1 ? v * 100 : n == 2 ? v * 10 : v;
    if (t.size() > n) tk.push_back(TOK_DIGITS, t.substr(n));
    return true;
}

}  // namespace

double datetime_from_parts(char unit, int year, int month, int day, int hour, int minute,
                           int second, int ms) {
    if (hour > 23) return system_missing;
    int date = days_from_mdy(month, day, year);
    if (date == DATE_INT_MISSING) return system_missing;
    double extra = 0;
    if (unit == 'C') {
        if (second >= 61) return system_missing;
        if (second == 60) {
            if (!(hour == 23 && minute == 59 && is_leap_day(date))) return system_missing;
            second = 59;
            extra = 1000;
        }
    } else if (second > 59) {
        return system_missing;
    }
    if (minute > 59) return system_missing;
    if (unit == 'd') return date;
    double t = 1000.0 * (((date * 24.0 + hour) * 60 + minute) * 60 + second) + ms;
    if (unit != 'C') return t;
    double tC = tc_to_tC(t);
    return tC < system_missing ? tC + extra : system_missing;
}

double datetime_from_string(const char *text, const char *mask, double topyear, char unit) {
    while (*mask == ' ') ++mask;
    while (*text == ' ') ++text;
    if (*mask == 0 || *text == 0) return system_missing;
    int top = 0;
    if (topyear < system_missing) {
        if (topyear > 9999 || topyear < 1000) return system_missing;
        top = static_cast<int>(std::trunc(topyear));
    }

    char pattern[DTP_PATTERN_MAX + 1];
    int np = 0, century = 0;
    bool seen[128] = {};
    bool any_element = false;
    for (const char *m = mask; *m; ++m) {
        char c = *m;
        if (c == ' ') continue;
        if (np >= DTP_PATTERN_MAX) return system_missing;
        if (c == '#' || c == '?') {
            pattern[np++] = c;
        } else if (std::strchr("DMYhms", c) != nullptr) {
            if (seen[static_cast<unsigned char>(c)]) return system_missing;
            seen[static_cast<unsigned char>(c)] = true;
            pattern[np++] = c;
            any_element = true;
        } else if (is_digit(c)) {
            if (!is_digit(m[1]) || m[2] != 'Y' || top != 0 || seen['Y']) return system_missing;
            int cc = (c - '0') * 10 + (m[1] - '0');
            if (cc < 18 || cc > 21) return system_missing;
            century = cc;
            seen['Y'] = true;
            pattern[np++] = 'Y';
            any_element = true;
            m += 2;
        } else {
            return system_missing;
        }
    }
    if (!any_element) return system_missing;
    bool check_end = true;
    if (np > 0 && pattern[np - 1] == '#') {
        --np;
        check_end = false;
    }

    DateTimeTokenizer tk;
    tk.init(text);
    Parts parts;
    for (int i = 0; i < np; ++i) {
        bool ok = true;
        switch (pattern[i]) {
        case '#': tk.next(); break;
        case '?': tk.skip_char(); break;
        case 'D': ok = two_digits(tk, &parts.day) && parts.day >= 1 && parts.day <= 31; break;
        case 'M': ok = read_month(tk, &parts.month); break;
        case 'Y': ok = read_year(tk, century, top, &parts.year); break;
        case 'h': ok = two_digits(tk, &parts.hour) && parts.hour <= 23; break;
        case 'm': ok = two_digits(tk, &parts.minute); break;
        case 's': ok = read_second(tk, parts); break;
        default: ok = false; break;
        }
        if (!ok) return system_missing;
    }
    if (check_end && tk.next() != TOK_END) return system_missing;
    if (tk.pm && parts.hour < 12) parts.hour += 12;
    if (tk.am && parts.hour == 12) parts.hour = 0;
    if (parts.hour > 23) return system_missing;
    return datetime_from_parts(unit, parts.year, parts.month, parts.day, parts.hour, parts.minute,
                               parts.second, parts.ms);
}
