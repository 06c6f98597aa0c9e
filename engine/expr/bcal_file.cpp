#include "engine/expr/bcal_file.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/expr/bcal_object.h"
#include "engine/expr/date_calendar.h"
#include "engine/expr/datetime_parse.h"
#include "engine/interp/errors.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/scope_guard.h"
#include "engine/system/numeric_limits.h"
#include "engine/system/utf8.h"

namespace {

constexpr int kLineBuf = 1000;          // physical line with its ending
constexpr int kOffsetsMax = 100;
constexpr int kOffsetLimit = 31;
constexpr int kYearsMax = 100;
constexpr int kPurposeCharsMax = 63;
constexpr int kVersionMin = 1200;
constexpr int kVersionMax = 1420;
constexpr int kNoDate = 2936550;
constexpr int kPartialYear = 1996;      // a leap year, so 29feb* reads

struct NameAbbrev {
    const char *name;
    int min;
};
constexpr NameAbbrev kDays[7] = {{"sunday", 2},   {"monday", 1}, {"tuesday", 2},
                                 {"wednesday", 1}, {"thursday", 2}, {"friday", 1},
                                 {"saturday", 2}};
constexpr NameAbbrev kMonths[12] = {{"january", 2}, {"february", 1}, {"march", 3},
                                    {"april", 2},   {"may", 3},      {"june", 3},
                                    {"july", 3},    {"august", 2},   {"september", 1},
                                    {"october", 1}, {"november", 1}, {"december", 1}};

// 0-based index of the name the word abbreviates (case-insensitive), or -1.
int abbrev_index(const std::string &w, const NameAbbrev *table, int n) {
    for (int i = 0; i < n; ++i) {
        size_t len = std::strlen(table[i].name);
        if (w.size() < static_cast<size_t>(table[i].min) || w.size() > len) continue;
        bool ok = true;
        for (size_t k = 0; k < w.size() && ok; ++k)
            ok = std::tolower(static_cast<unsigned char>(w[k])) == table[i].name[k];
        if (ok) return i;
    }
    return -1;
}

bool parse_int(const std::string &s, bool need_sign, int *out) {
    size_t i = 0;
    bool neg = false;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        neg = s[0] == '-';
        i = 1;
    } else if (need_sign) {
        return false;
    }
    if (i >= s.size() || s.size() - i > 6) return false;
    int v = 0;
    for (; i < s.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
        v = v * 10 + (s[i] - '0');
    }
    *out = neg ? -v : v;
    return true;
}

// One statement line: tokens separated by blanks; ":", "(", ")" and "&"
// stand alone; a double-quoted text is one token (kept with its quotes).
struct LineTokens {
    std::string line;
    size_t pos = 0;

    std::string next() {
        while (pos < line.size() && line[pos] == ' ') ++pos;
        if (pos >= line.size()) return std::string();
        char c = line[pos];
        if (std::strchr(":()&", c) != nullptr) return std::string(1, line[pos++]);
        size_t b = pos;
        if (c == '"') {
            size_t e = line.find('"', pos + 1);
            pos = e == std::string::npos ? line.size() : e + 1;
            return line.substr(b, pos - b);
        }
        while (pos < line.size() && line[pos] != ' ' && std::strchr(":()&", line[pos]) == nullptr)
            ++pos;
        return line.substr(b, pos - b);
    }
    std::string peek() {
        size_t saved = pos;
        std::string t = next();
        pos = saved;
        return t;
    }
    std::string rest() {
        size_t b = line.find_first_not_of(' ', pos);
        return b == std::string::npos ? std::string() : line.substr(b);
    }
};

struct Conditions {
    std::vector<int> dows, months, years;
    bool has_dow = false, has_month = false, has_year = false;
    bool meets(int d) const {
        int m, day, y;
        if (days_to_mdy(d, &m, &day, &y)) return false;
        if (has_dow && std::find(dows.begin(), dows.end(), day_of_week_int(d)) == dows.end())
            return false;
        if (has_month && std::find(months.begin(), months.end(), m) == months.end()) return false;
        if (has_year && std::find(years.begin(), years.end(), y) == years.end()) return false;
        return true;
    }
};

struct BcalReader {
    const char *path = nullptr;
    const char *name = nullptr;
    bool noisy = false;
    bool debug = false;
    std::string dateformat = "dmy";
    int version = 1420;
    std::string purpose;
    bool purpose_set = false;
    int range_min = kNoDate, range_max = kNoDate, centerdate = kNoDate;
    std::vector<int32_t> dowlist;
    std::vector<int32_t> omitted;

    LineTokens tk;
    bool prefix = false;
    int from_date = 0, to_date = 0;

    // ---- messages ----
    void say(const std::string &s) const {
        if (noisy) out_tagl(s.c_str());
    }
    int nothing_found(const char *what) const {
        say(std::string("{p 0 4 2}\nnothing found where\n") + what + " expected\n{p_end}\n");
        return 197;
    }
    int found_where(const std::string &tok, const char *what) const {
        if (tok.empty()) return nothing_found(what);
        say("{p 0 4 2}\n\"{bf}" + tok + "{rm}\"\nfound where\n" + what + " expected\n{p_end}\n");
        return 197;
    }
    int date_hint(const std::string &tok) const {
        found_where(tok, "date");
        say("{p 4 4 2}\nIf \"" + tok + "\" looks like a date to you,\nuse {bf:dateformat}\n"
            "to specify how you are formatting\ndates.\n{p_end}\n");
        return 197;
    }
    int range_undefined(const char *what) const {
        say(std::string("{bf:range} undefined\n{p 4 4 2}\nThe default {it:range} must be defined using\n"
                        "the {bf:range} command before you can specify\n") +
            what + ".\n{p_end}\n");
        return 197;
    }
    int end_of_line() {
        std::string r = tk.rest();
        if (r.empty()) return 0;
        say("{p 0 4 2}\n\"{bf}" + r + "{rm}\"\nwhere nothing expected\n{p_end}\n");
        return 197;
    }

    // ---- dates ----
    std::string mask() const {
        std::string m = dateformat;
        for (char &c : m) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return m;
    }
    int full_date(const std::string &tok) const {
        if (tok.empty()) return kNoDate;
        double d = datetime_from_string(tok.c_str(), mask().c_str(), system_missing, 'd');
        return d < system_missing ? static_cast<int>(d) : kNoDate;
    }
    bool partial_date(const std::string &tok, int *month, int *day) const {
        size_t star = tok.find('*');
        if (star == std::string::npos) return false;
        std::string t = tok.substr(0, star) + std::to_string(kPartialYear) + tok.substr(star + 1);
        int d = full_date(t);
        if (d == kNoDate) return false;
        int y;
        days_to_mdy(d, month, day, &y);
        return true;
    }
    // A required full date: fulldate_what names it when missing.
    int read_date(int *out) {
        std::string tok = tk.next();
        if (tok.empty()) return nothing_found("{it:fulldate}");
        *out = full_date(tok);
        return *out == kNoDate ? date_hint(tok) : 0;
    }

    bool in_range(int d) const { return d >= range_min && d <= range_max; }
    void add(int d) {
        if (in_range(d)) omitted.push_back(d);
    }
    void add_with_offsets(int d, const std::vector<int> &offsets) {
        add(d);
        for (int o : offsets) add(d + o);
    }

    // ---- lists ----
    // One item or a parenthesised list of items read by item().
    template <class F>
    int read_list(std::vector<int> &out, int max, const char *what_missing, const char *what_bad,
                  const char *too_many, const char *repeated, F item) {
        std::string tok = tk.next();
        if (tok.empty()) return nothing_found(what_missing);
        if (tok != "(") {
            int v;
            if (!item(tok, &v)) return found_where(tok, what_bad);
            out.push_back(v);
            return 0;
        }
        for (;;) {
            tok = tk.next();
            if (tok == ")") break;
            if (tok.empty()) return nothing_found(what_missing);
            int v;
            if (!item(tok, &v)) return found_where(tok, what_bad);
            if (std::find(out.begin(), out.end(), v) != out.end()) {
                say(repeated);
                return 197;
            }
            if (static_cast<int>(out.size()) >= max) {
                say(too_many);
                return 197;
            }
            out.push_back(v);
        }
        if (out.empty()) return nothing_found(what_missing);
        std::sort(out.begin(), out.end());
        return 0;
    }
    int read_days(std::vector<int> &out) {
        return read_list(out, 7, "day of week", "day of week", "more than 7 days of week specified\n",
                         "repeated day(s) in list\n", [](const std::string &t, int *v) {
                             *v = abbrev_index(t, kDays, 7);
                             return *v >= 0;
                         });
    }
    int read_months(std::vector<int> &out) {
        return read_list(out, 12, "month", "month of year", "more than 12 months specified\n",
                         "repeated month(s) in list\n", [](const std::string &t, int *v) {
                             if (parse_int(t, false, v)) return *v >= 1 && *v <= 12;
                             int i = abbrev_index(t, kMonths, 12);
                             *v = i + 1;
                             return i >= 0;
                         });
    }
    int read_years(std::vector<int> &out) {
        char too_many[64];
        std::snprintf(too_many, sizeof too_many, "more than %d years specified\n", kYearsMax);
        return read_list(out, kYearsMax, "year", "year", too_many, "repeated year(s) in list\n",
                         [](const std::string &t, int *v) {
                             return t[0] != '+' && t[0] != '-' && parse_int(t, false, v) &&
                                    *v >= DATE_YEAR_MIN && *v <= DATE_YEAR_MAX;
                         });
    }
    int read_offsets(std::vector<int> &out) {
        char too_many[64];
        std::snprintf(too_many, sizeof too_many, "more than %d +/- values specified\n", kOffsetsMax);
        return read_list(out, kOffsetsMax, "{bf:+}{it:#} or {bf:-}{it:#}",
                         "{bf:+}{it:#} or {bf:-}{it:#}", too_many, "repeated +/- values in list\n",
                         [](const std::string &t, int *v) {
                             return parse_int(t, true, v) && *v >= -kOffsetLimit &&
                                    *v <= kOffsetLimit;
                         });
    }
    int read_conditions(Conditions &c) {
        const char *what = "{bf:dow()}, {bf:month()}, or {bf:year()}";
        for (;;) {
            std::string tok = tk.next();
            int rc;
            if (tok == "dow") {
                if (c.has_dow) return twice("{bf:dow()}");
                c.has_dow = true;
                rc = read_days(c.dows);
            } else if (tok == "month") {
                if (c.has_month) return twice("{bf:month()}");
                c.has_month = true;
                rc = read_months(c.months);
            } else if (tok == "year") {
                if (c.has_year) return twice("{bf:year()}");
                c.has_year = true;
                rc = read_years(c.years);
            } else {
                return found_where(tok, what);
            }
            if (rc) return rc;
            if (tk.peek() != "&") return 0;
            tk.next();
        }
    }
    int twice(const char *what) const {
        say(std::string(what) + " defined more than once\n");
        return 197;
    }
    // Optional "and" offsets, optional "if" conditions, then the line's end.
    int read_tail(std::vector<int> *offsets, Conditions &c) {
        if (offsets != nullptr && tk.peek() == "and") {
            tk.next();
            if (int rc = read_offsets(*offsets)) return rc;
        }
        if (tk.peek() == "if") {
            tk.next();
            if (int rc = read_conditions(c)) return rc;
        }
        return end_of_line();
    }

    // ---- statements ----
    int no_prefix(const char *keyword) const {
        if (!prefix) return 0;
        say(std::string("{p 0 4 2}\n{bf:from} may not be combined with\n") + keyword + ".\n{p_end}\n");
        return 197;
    }

    int read_date_or_dot(int dot, int *out) {
        std::string tok = tk.next();
        if (tok.empty()) return nothing_found("{it:fulldate} or {bf:.}");
        if (tok == ".") {
            *out = dot;
            return 0;
        }
        *out = full_date(tok);
        return *out == kNoDate ? date_hint(tok) : 0;
    }

    int read_prefix() {
        if (range_min == kNoDate) return range_undefined("{bf:from}");
        if (int rc = read_date_or_dot(range_min, &from_date)) return rc;
        std::string tok = tk.next();
        if (tok != "to") return found_where(tok, "{bf:to}");
        if (int rc = read_date_or_dot(range_max, &to_date)) return rc;
        tok = tk.next();
        if (tok != ":") return found_where(tok, "colon");
        if (!(range_min <= from_date && from_date <= to_date && to_date <= range_max)) {
            say("specified date range invalid\n{p 4 4 2}\nDates must be in the range specified\n"
                "by the {bf:range} command -- " + text(range_min) + " and\n" + text(range_max) +
                " -- and the from date must be <=\nto the to date.\n{p_end}\n");
            return 197;
        }
        prefix = true;
        return 0;
    }

    static std::string text(int d) {
        char buf[32];
        return bcal_date_text(d, buf);
    }

    int st_version() {
        if (int rc = no_prefix("version")) return rc;
        std::string tok = tk.next();
        size_t dot = tok.find('.');
        std::string major = tok.substr(0, dot);
        std::string minor = dot == std::string::npos ? std::string() : tok.substr(dot + 1);
        int ma = 0, mi = 0;
        bool ok = !major.empty() && major.size() <= 2 && minor.size() <= 2 &&
                  parse_int(major, false, &ma) && major[0] != '+' && major[0] != '-' &&
                  (minor.empty() || (parse_int(minor, false, &mi) && minor[0] != '+' && minor[0] != '-'));
        if (!ok) return found_where(tok, "version number");
        if (mi < 10) mi *= 10;
        int v = ma * 100 + mi;
        if (v < kVersionMin || v > kVersionMax) {
            say("version number out of range\n{p 4 4 2}\nversion number must be between 12 and\n");
            char buf[32];
            std::snprintf(buf, sizeof buf, "%d.%02d\n", kVersionMax / 100, kVersionMax % 100);
            say(std::string(buf) + "{p_end}\n");
            return 197;
        }
        version = v;
        return end_of_line();
    }

    int st_purpose() {
        if (int rc = no_prefix("purpose")) return rc;
        if (purpose_set) {
            say("{bf:purpose} has already been defined\n");
            return 197;
        }
        std::string tok = tk.next();
        if (tok.size() >= 2 && tok.front() == '"' && tok.back() == '"') tok = tok.substr(1, tok.size() - 2);
        if (utf8_char_count(tok.c_str(), static_cast<int>(tok.size())) > kPurposeCharsMax) {
            say("{it:purpose} too long\n{p 4 4 2}\n{it:purpose} is limited to\n63 characters.\n{p_end}\n");
            return 197;
        }
        purpose = tok.substr(0, BCAL_PURPOSE_SIZE - 1);
        purpose_set = true;
        return end_of_line();
    }

    int st_dateformat() {
        if (int rc = no_prefix("dateformat")) return rc;
        std::string tok = tk.next();
        if (tok.empty()) return nothing_found("date format");
        static const char *const kForms[] = {"dmy", "mdy", "ymd", "dym", "myd", "ydm"};
        bool ok = false;
        for (const char *f : kForms) ok = ok || tok == f;
        if (!ok) return found_where(tok, "{bf:dmy}, {bf:mdy}, {bf:ymd}, {it:etc.}");
        dateformat = tok;
        return end_of_line();
    }

    int st_range() {
        if (int rc = no_prefix("range")) return rc;
        if (range_min != kNoDate) {
            say("{bf:range} has already been set\n");
            return 197;
        }
        int a, b;
        if (int rc = read_date(&a)) return rc;
        if (int rc = read_date(&b)) return rc;
        if (a <= BCAL_LOW_MARKER || b >= BCAL_HIGH_MARKER || a >= b) {
            say("dates out of range\n{p 4 4 2}\nDates must be within the exclusive\nrange " +
                text(BCAL_LOW_MARKER) + " and " + text(BCAL_HIGH_MARKER) +
                " and\nthe top date must be after the\nbottom date.\n{p_end}\n");
            return 197;
        }
        range_min = a;
        range_max = b;
        return end_of_line();
    }

    int st_centerdate() {
        if (int rc = no_prefix("centerdate")) return rc;
        if (range_min == kNoDate) return range_undefined("centerdate");
        if (centerdate != kNoDate) {
            say("{bf:centerdate} has already been set\n");
            return 197;
        }
        int d;
        if (int rc = read_date(&d)) return rc;
        if (!in_range(d)) {
            say("{it:centerdate} out of range\n");
            return 197;
        }
        centerdate = d;
        return end_of_line();
    }

    int omit_date() {
        std::string tok = tk.next();
        int d = full_date(tok);
        int month = 0, day = 0;
        bool partial = false;
        if (d == kNoDate) {
            partial = partial_date(tok, &month, &day);
            if (!partial) return found_where(tok, "full or partial date");
        } else if (prefix) {
            say("{bf:from __ to __} serves no purpose\n{p 4 4 2}\nYou specified a full date right after\n"
                "the {bf:omit date}.  Either specify\na partial date with the year specified\n"
                "as {bf:*} or omit the\n{bf:from __ to __}.\n{p_end}\n");
            return 197;
        }
        std::vector<int> offsets;
        Conditions c;
        if (int rc = read_tail(&offsets, c)) return rc;
        if (!partial) {
            if (d >= from_date && d <= to_date && c.meets(d)) add_with_offsets(d, offsets);
            return 0;
        }
        int m0, d0, y0, m1, d1, y1;
        days_to_mdy(from_date, &m0, &d0, &y0);
        days_to_mdy(to_date, &m1, &d1, &y1);
        for (int y = y0; y <= y1; ++y) {
            int dd = days_from_mdy(month, day, y);
            if (dd == DATE_INT_MISSING || dd < from_date || dd > to_date || !c.meets(dd)) continue;
            add_with_offsets(dd, offsets);
        }
        return 0;
    }

    int omit_dayofweek() {
        std::vector<int> days;
        if (int rc = read_days(days)) return rc;
        Conditions c;
        if (int rc = read_tail(nullptr, c)) return rc;
        if (!prefix && !c.has_dow && !c.has_month && !c.has_year) {
            for (int w : days) dowlist.push_back(w);
            std::sort(dowlist.begin(), dowlist.end());
            dowlist.erase(std::unique(dowlist.begin(), dowlist.end()), dowlist.end());
            return 0;
        }
        for (int w : days) {
            int start = from_date + ((w - day_of_week_int(from_date)) % 7 + 7) % 7;
            for (int d = start; d <= to_date; d += 7)
                if (c.meets(d)) add(d);
        }
        return 0;
    }

    int omit_dowinmonth() {
        std::string tok = tk.next();
        int n;
        if (!parse_int(tok, true, &n) || n < -kOffsetLimit || n > kOffsetLimit)
            return found_where(tok, "{bf:+}{it:#} or {bf:-}{it:#}");
        tok = tk.next();
        int w = abbrev_index(tok, kDays, 7);
        if (w < 0) return found_where(tok, "day of week");
        std::vector<int> months;
        if (tk.peek() == "of") {
            tk.next();
            if (int rc = read_months(months)) return rc;
        } else {
            for (int m = 1; m <= 12; ++m) months.push_back(m);
        }
        std::vector<int> offsets;
        Conditions c;
        if (int rc = read_tail(&offsets, c)) return rc;
        if (n == 0) return 0;
        int m0, d0, y0, m1, d1, y1;
        days_to_mdy(from_date, &m0, &d0, &y0);
        days_to_mdy(to_date, &m1, &d1, &y1);
        for (int y = y0; y <= y1; ++y) {
            for (int m : months) {
                int d;
                if (n > 0) {
                    int first = days_from_mdy(m, 1, y);
                    d = first + ((w - day_of_week_int(first)) % 7 + 7) % 7 + 7 * (n - 1);
                } else {
                    int next = m == 12 ? days_from_mdy(1, 1, y + 1) : days_from_mdy(m + 1, 1, y);
                    int last = next == DATE_INT_MISSING ? days_from_mdy(12, 31, y) : next - 1;
                    d = last - ((day_of_week_int(last) - w) % 7 + 7) % 7 + 7 * (n + 1);
                }
                int mm, dd, yy;
                if (days_to_mdy(d, &mm, &dd, &yy) || mm != m || yy != y) continue;
                if (d < from_date || d > to_date || !c.meets(d)) continue;
                add_with_offsets(d, offsets);
            }
        }
        return 0;
    }

    int st_omit() {
        if (range_min == kNoDate) return range_undefined("{bf:omit}");
        std::string sub = tk.next();
        if (sub.empty()) return nothing_found("subcommand");
        if (sub == "date") return omit_date();
        if (sub == "dayofweek") return omit_dayofweek();
        if (sub == "dowinmonth") return omit_dowinmonth();
        say("{bf}" + sub + "{rm} invalid {bf:omit} subcommand\n");
        return 197;
    }

    int statement(const std::string &line) {
        tk = LineTokens{line, 0};
        prefix = false;
        from_date = range_min;
        to_date = range_max;
        if (tk.peek() == "from") {
            tk.next();
            if (int rc = read_prefix()) return rc;
        }
        std::string kw = tk.next();
        if (kw.empty()) return nothing_found("{bf:kvbcal} command");
        if (kw == "centerdate") return st_centerdate();
        if (kw == "dateformat") return st_dateformat();
        if (kw == "omit") return st_omit();
        if (kw == "purpose") return st_purpose();
        if (kw == "range") return st_range();
        if (kw == "version") return st_version();
        say(kw + " invalid kvbcal command\n");
        return 197;
    }

    int debug_listing() const {
        out_class = OUT_RESULT;
        out_text("debug:\n");
        out_class = OUT_TEXT;
        char buf[128];
        const int dates[3] = {range_min, centerdate, range_max};
        const char *labels[3] = {"min_cdate", "ctr_cdate", "max_cdate"};
        for (int i = 0; i < 3; ++i) {
            std::snprintf(buf, sizeof buf, "   %s = %d (%s)\n", labels[i], dates[i], text(dates[i]).c_str());
            out_text(buf);
        }
        std::snprintf(buf, sizeof buf, "   dowlist %d =", static_cast<int>(dowlist.size()));
        out_text(buf);
        for (int w : dowlist) {
            std::snprintf(buf, sizeof buf, " %d", w);
            out_text(buf);
        }
        out_text("\n");
        std::snprintf(buf, sizeof buf, "   omitlist %d =\n", static_cast<int>(omitted.size()));
        out_text(buf);
        for (size_t i = 0; i < omitted.size(); ++i) {
            std::snprintf(buf, sizeof buf, "%8d. %8d %s\n", static_cast<int>(i), omitted[i],
                          text(omitted[i]).c_str());
            if (out_text(buf)) return 1;
        }
        return 0;
    }

    int finish() {
        if (range_min == kNoDate || range_max == kNoDate) {
            out_tagl("{bf}range{rm} undefined\n");
            return 197;
        }
        if (centerdate == kNoDate) {
            out_tagl("{bf}centerdate{rm} undefined\n");
            return 197;
        }
        std::sort(omitted.begin(), omitted.end());
        omitted.erase(std::unique(omitted.begin(), omitted.end()), omitted.end());
        omitted.shrink_to_fit();
        if (debug && noisy) {
            const OutputStateGuard saved;
            int rc = debug_listing();
            if (rc) return rc;
        }
        return bcal_define(noisy, name, purpose.c_str(), range_min, centerdate, range_max, omitted,
                           dowlist);
    }
};

// One physical line into buf; the result is its length, -1 at the end of
// the file, -2 when the line has no ending within the buffer.
int read_physical(FILE *fp, char *buf, int size, bool *ended) {
    int n = 0, c;
    *ended = false;
    while ((c = std::fgetc(fp)) != EOF) {
        if (c == '\n' || c == '\r') {
            int next = std::fgetc(fp);
            if (!((c == '\n' && next == '\r') || (c == '\r' && next == '\n')) && next != EOF)
                std::ungetc(next, fp);
            *ended = true;
            buf[n] = 0;
            return n;
        }
        if (n >= size - 2) {
            buf[n] = 0;
            return -2;
        }
        buf[n++] = static_cast<char>(c);
    }
    buf[n] = 0;
    return n == 0 ? -1 : n;
}

void rtrim(std::string &s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
}

}  // namespace

int bcal_load_file(const char *path, const char *name, bool noisy, bool debug) {
    const OutputStateGuard saved;

    FILE *fp = std::fopen(path, "rb");
    if (fp == nullptr) {
        if (noisy) {
            out_class = OUT_ERROR;
            out_text((std::string(path) + " could not be opened for read").c_str());
            out_newline();
        }
        return 601;
    }
    BcalReader r;
    r.path = path;
    r.name = name;
    r.noisy = noisy;
    r.debug = debug && noisy;
    char buf[kLineBuf];
    int number = 0, rc = 0;
    bool too_long = false;
    for (;;) {
        bool ended;
        int n = read_physical(fp, buf, kLineBuf, &ended);
        if (n == -1) break;
        ++number;
        std::string line(buf);
        if (noisy) {
            char num[16];
            std::snprintf(num, sizeof num, "%6d. ", number);
            out_class = OUT_TEXT;
            out_text(num);
            out_class = OUT_RESULT;
            out_text(line.c_str());
            out_newline();
        }
        if (n == -2) {
            too_long = true;
            break;
        }
        std::string logical = line;
        for (;;) {
            std::string t = logical;
            rtrim(t);
            if (t.size() < 3 || t.compare(t.size() - 3, 3, "///") != 0) break;
            t.erase(t.size() - 3);
            rtrim(t);
            t += ' ';
            int m = read_physical(fp, buf, kLineBuf, &ended);
            if (m == -1 || m == -2) {
                too_long = true;
                break;
            }
            if (noisy) {
                out_class = OUT_TEXT;
                out_text("        ");
                out_class = OUT_RESULT;
                out_text(buf);
                out_newline();
            }
            t += buf;
            logical = t;
            if (static_cast<int>(logical.size()) > BCAL_LINE_MAX) {
                too_long = true;
                break;
            }
        }
        if (too_long) break;
        size_t b = logical.find_first_not_of(' ');
        if (b == std::string::npos || logical[b] == '*') continue;
        out_class = OUT_ERROR;
        rc = r.statement(logical.substr(b));
        if (rc) break;
    }
    bool read_error = std::ferror(fp) != 0;
    std::fclose(fp);
    if (too_long) {
        if (noisy) {
            out_class = OUT_ERROR;
            char msg[96];
            std::snprintf(msg, sizeof msg, "line too long\n    Maximum line length is %d characters.\n",
                          BCAL_LINE_MAX);
            out_text(msg);
        }
        return 197;
    }
    if (rc) return rc;
    if (read_error) return noisy ? error(691) : 691;
    out_class = OUT_ERROR;
    return r.finish();
}
