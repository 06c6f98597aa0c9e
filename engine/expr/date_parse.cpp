#include "engine/expr/date_parse.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <string>

#include "engine/expr/date_calendar.h"
#include "engine/system/numeric_limits.h"
#include "engine/system/settings.h"

namespace {

constexpr int kMonthWordMin = 3;
// Digits beyond this many cannot change whether a year is valid.
constexpr int kNumberDigitsMax = 9;

const char *const kMonths[12] = {"january", "february", "march",     "april",
                                 "may",     "june",     "july",      "august",
                                 "september", "october", "november", "december"};

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

const char *skip_blanks(const char *p) {
    while (*p == ' ') ++p;
    return p;
}

// A copy cut to the length limit with the blanks at both ends dropped.
std::string trimmed(const char *s) {
    size_t n = strnlen(s, DATE_PARSE_TEXT_MAX);
    std::string t(s, n);
    size_t b = t.find_first_not_of(' ');
    if (b == std::string::npos) return std::string();
    size_t e = t.find_last_not_of(' ');
    return t.substr(b, e - b + 1);
}

// Separators inside the text (not its first or last character) become blanks.
void blank_separators(std::string &t) {
    for (size_t i = 1; i + 1 < t.size(); ++i)
        if (std::strchr("',-./:", t[i]) != nullptr) t[i] = ' ';
}

// The run of digits at p as a number, saturating; count gets the run length.
const char *read_number(const char *p, long long *value, int *count) {
    long long v = 0;
    int n = 0;
    while (is_digit(*p)) {
        if (n < kNumberDigitsMax) v = v * 10 + (*p - '0');
        ++n;
        ++p;
    }
    *value = n > kNumberDigitsMax ? 2147483647LL : v;
    *count = n;
    return p;
}

// topyear: 0 when none, -1 when given but invalid.
int topyear_of(double topyear) {
    if (!(topyear < system_missing)) return 0;
    double f = std::floor(topyear);
    if (!(f >= 1000 && f <= 9999)) return -1;
    return static_cast<int>(f);
}

}  // namespace

int month_of_word(const char *word, int len) {
    if (len < kMonthWordMin) return 0;
    for (int m = 0; m < 12; ++m) {
        if (static_cast<int>(std::strlen(kMonths[m])) < len) continue;
        bool match = true;
        for (int i = 0; i < len && match; ++i)
            match = std::tolower(static_cast<unsigned char>(word[i])) == kMonths[m][i];
        if (match) return m + 1;
    }
    return 0;
}

const char *month_component(const char *pos, int *month) {
    const char *p = skip_blanks(pos);
    *month = DATE_INT_MISSING;
    if (is_digit(*p)) {
        long long v;
        int n;
        p = read_number(p, &v, &n);
        *month = static_cast<int>(v);
        return p;
    }
    if (is_letter(*p)) {
        const char *b = p;
        while (is_letter(*p)) ++p;
        int m = month_of_word(b, static_cast<int>(p - b));
        if (m) *month = m;
        return p;
    }
    return p;
}

const char *period_number_component(const char *pos, int *value) {
    const char *p = skip_blanks(pos);
    long long v;
    int n;
    p = read_number(p, &v, &n);
    *value = n == 0 ? DATE_INT_MISSING : static_cast<int>(v);
    return p;
}

const char *period_year_component(const char *pos, const char *century, int topyear, int *year) {
    const char *p = skip_blanks(pos);
    long long v;
    int n;
    p = read_number(p, &v, &n);
    *year = DATE_INT_MISSING;
    if (n == 0) return p;
    if (n != 2) {
        *year = static_cast<int>(v);
        return p;
    }
    int yy = static_cast<int>(v);
    if (topyear > 0) {
        int c = (topyear / 100) * 100;
        *year = yy > topyear - c ? c + yy - 100 : c + yy;
    } else if (is_digit(century[0]) && century[0] != '0') {
        *year = (century[0] - '0') * 1000 + (century[1] - '0') * 100 + yy;
    }
    return p;
}

double date_from_string(const char *text, const char *mask, double topyear) {
    int top = topyear_of(topyear);
    if (top < 0) return system_missing;
    char century[3] = {'0', '0', 0};
    if (version_in_force < 600) century[0] = '1', century[1] = '9';

    std::string m = trimmed(mask);
    int dpos = 0, mpos = 0, ypos = 0, k = 0;
    for (size_t i = 0; i < m.size(); ++i) {
        char c = m[i];
        ++k;
        if (c == 'D' || c == 'd') {
            dpos += k;
        } else if (c == 'M' || c == 'm') {
            mpos += k;
        } else if (c == 'Y' || c == 'y') {
            ypos += k;
        } else if (is_digit(c)) {
            if (top > 0) return system_missing;
            size_t j = i;
            while (j < m.size() && is_digit(m[j])) ++j;
            if (j >= m.size() || (m[j] != 'Y' && m[j] != 'y')) return system_missing;
            // The century is the run's last two digits written as text.
            std::string run = m.substr(i, j - i);
            if (run.size() >= 2) {
                century[0] = run[run.size() - 2];
                century[1] = run[run.size() - 1];
            } else {
                century[0] = '0';
                century[1] = run[0];
            }
            ypos += k;
            i = j;
        } else {
            return system_missing;
        }
    }
    if (dpos + mpos + ypos != 6 || dpos == 0 || mpos == 0 || ypos == 0) return system_missing;

    std::string t = trimmed(text);
    blank_separators(t);
    const char *p = t.c_str();
    int day = DATE_INT_MISSING, month = DATE_INT_MISSING, year = DATE_INT_MISSING;
    for (int pos = 1; pos <= 3; ++pos) {
        if (pos == mpos) {
            p = month_component(p, &month);
        } else if (pos == dpos) {
            p = period_number_component(p, &day);
        } else {
            p = period_year_component(p, century, top, &year);
        }
    }
    if (*skip_blanks(p) != 0) return system_missing;
    int d = days_from_mdy(month, day, year);
    return d == DATE_INT_MISSING ? system_missing : d;
}

double period_from_string(char unit, const char *text, const char *mask, double topyear) {
    int top = topyear_of(topyear);
    if (top < 0) return system_missing;
    if (std::strlen(mask) > static_cast<size_t>(DATE_PARSE_TEXT_MAX)) return system_missing;
    std::string m = trimmed(mask);
    for (char &c : m) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    char century[3] = {'0', '0', 0};
    int ppos = 0, ypos = 0, k = 0, pcount = 0, ycount = 0;
    for (size_t i = 0; i < m.size(); ++i) {
        char c = m[i];
        ++k;
        if (unit != 'y' && c == unit) {
            ppos += k;
            ++pcount;
        } else if (c == 'y') {
            ypos += k;
            ++ycount;
        } else if (is_digit(c)) {
            if (top > 0) return system_missing;
            size_t j = i;
            while (j < m.size() && is_digit(m[j])) ++j;
            if (j >= m.size() || m[j] != 'y') return system_missing;
            std::string run = m.substr(i, j - i);
            century[0] = run.size() >= 2 ? run[run.size() - 2] : '0';
            century[1] = run[run.size() - 1];
            ypos += k;
            ++ycount;
            i = j;
        } else {
            return system_missing;
        }
    }
    if (unit == 'y') {
        if (ycount != 1 || ypos != 1 || k != 1) return system_missing;
    } else if (pcount != 1 || ycount != 1 || k != 2) {
        return system_missing;
    }

    std::string t = trimmed(text);
    blank_separators(t);
    const char *p = t.c_str();
    int year = DATE_INT_MISSING, period = DATE_INT_MISSING;
    int n = unit == 'w' ? 52 : unit == 'm' ? 12 : unit == 'q' ? 4 : unit == 'h' ? 2 : 0;
    if (unit == 'y') {
        p = period_year_component(p, century, top, &year);
    } else {
        for (int pos = 1; pos <= 2; ++pos) {
            if (pos == 2) {
                // Between the components: anything but a digit or a letter
                // that starts a word (m3, q1 and the like are skipped).
                while (*p) {
                    if (is_digit(*p)) break;
                    if (is_letter(*p)) {
                        if (is_digit(p[1])) {
                            ++p;
                            continue;
                        }
                        break;
                    }
                    ++p;
                }
            }
            if (pos == ypos) {
                p = period_year_component(p, century, top, &year);
            } else if (unit == 'm') {
                p = month_component(p, &period);
            } else {
                p = period_number_component(p, &period);
            }
        }
    }
    if (*skip_blanks(p) != 0) return system_missing;
    if (year < DATE_YEAR_MIN || year > DATE_YEAR_MAX) return system_missing;
    if (unit == 'y') return year;
    if (period < 1 || period > n) return system_missing;
    return (year - 1960.0) * n + period - 1;
}
