#include "engine/expr/date_leapsec.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/data/file_services.h"
#include "engine/expr/date_calendar.h"
#include "engine/expr/date_parse.h"
#include "engine/interp/errors.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/scope_guard.h"
#include "engine/system/numeric_limits.h"

namespace {

struct LeapTables {
    bool loaded = false;
    int count = 0;
    int days[LEAP_DAYS_MAX + 1];
    double T[LEAP_DAYS_MAX];  // %tc second of the midnight after leap day i
    double U[LEAP_DAYS_MAX];  // %tC second of the inserted 23:59:60 of leap day i
};

LeapTables leap;

// The class in force before a message comes back after it.
void leap_error(const char *text) {
    const OutputStateGuard saved;
    err_line(text);
}

// One line of at most LEAP_LINE_MAX characters into buf; the rest of a longer
// line is dropped. False at the end of the file.
bool read_line(FILE *fp, char *buf) {
    int c, n = 0;
    bool any = false;
    while ((c = std::fgetc(fp)) != EOF) {
        any = true;
        if (c == '\n') break;
        if (c == '\r') {
            int next = std::fgetc(fp);
            if (next != '\n' && next != EOF) std::ungetc(next, fp);
            break;
        }
        if (n < LEAP_LINE_MAX) buf[n++] = static_cast<char>(c == '\t' ? ' ' : c);
    }
    buf[n] = 0;
    return any;
}

void add_token(const char *token) {
    double d = date_from_string(token, "dmy", system_missing);
    if (!(d < system_missing)) {
        leap_error("invalid token in system file leapseconds.maint");
        return;
    }
    if (leap.count >= LEAP_DAYS_MAX) {
        leap_error("system file leapseconds.maint too long");
        return;
    }
    leap.days[leap.count++] = static_cast<int>(d);
}

int leap_file_load() {
    leap.count = 0;
    leap.days[0] = LEAP_END_MARKER;
    char path[PATH_SERVICE_BUF];
    if (adopath_find_file("leapseconds", "maint", 1, path) == 0) {
        leap_error("system file leapseconds.maint not found");
        return 1;
    }
    FILE *fp = std::fopen(path, "rb");
    if (fp == nullptr) {
        leap_error("system file leapseconds.maint could not be opened");
        return 1;
    }
    char line[LEAP_LINE_MAX + 1];
    while (read_line(fp, line)) {
        const char *p = line;
        while (*p == ' ') ++p;
        if (*p == 0 || *p == '*') continue;
        while (*p) {
            const char *e = p;
            while (*e && *e != ' ') ++e;
            char token[LEAP_LINE_MAX + 1];
            std::memcpy(token, p, static_cast<size_t>(e - p));
            token[e - p] = 0;
            add_token(token);
            p = e;
            while (*p == ' ') ++p;
        }
    }
    std::fclose(fp);
    leap.days[leap.count] = LEAP_END_MARKER;
    return 0;
}

// The leap days before the end marker (a stored day at or past it ends the list).
int leap_count() {
    int n = 0;
    while (n < leap.count && leap.days[n] < LEAP_END_MARKER) ++n;
    return n;
}

}  // namespace

int leap_tables_ensure() {
    if (leap.loaded) return 0;
    if (leap_file_load()) return 1;
    int n = leap_count();
    for (int i = 0; i < LEAP_DAYS_MAX; ++i) {
        leap.T[i] = i < n ? 86400.0 * (leap.days[i] + 1.0) : system_missing;
        leap.U[i] = i < n ? leap.T[i] + i : system_missing;
    }
    leap.loaded = true;
    return 0;
}

void leap_tables_reset() { leap.loaded = false; }

double tc_to_tC(double t) {
    if (!(t < system_missing) || leap_tables_ensure()) return system_missing;
    double ft = std::floor(t);
    double s = std::floor(ft / 1000);
    int n = 0;
    while (n < LEAP_DAYS_MAX && leap.T[n] < system_missing && leap.T[n] <= s) ++n;
    return ft + 1000.0 * n;
}

double tC_to_tc(double t) {
    if (!(t < system_missing) || leap_tables_ensure()) return system_missing;
    double ft = std::floor(t);
    double s = std::floor(ft / 1000);
    int n = 0;
    while (n < LEAP_DAYS_MAX && leap.U[n] < system_missing && leap.U[n] < s) ++n;
    return ft - 1000.0 * n;
}

int is_leap_day(double d) {
    if (!(d >= 0 && d <= LEAP_END_MARKER) || leap_tables_ensure()) return 0;
    int di = static_cast<int>(std::trunc(d));
    for (int i = 0; i < leap.count && leap.days[i] < LEAP_END_MARKER; ++i)
        if (leap.days[i] == di) return 1;
    return 0;
}

int leap_datetime_split(DateTimeSplit *out, double t) {
    if (!(t < system_missing) || leap_tables_ensure()) return 1;
    double s = std::floor(t / 1000);
    int i = 0;
    while (i < LEAP_DAYS_MAX && leap.U[i] < system_missing && leap.U[i] < s) ++i;
    bool inside = i < LEAP_DAYS_MAX && leap.U[i] == s;
    double tc = tC_to_tc(t);
    if (inside) {
        if (datetime_split(out, 'c', tc - 1000)) return 1;
        out->second = 60;
        return 0;
    }
    return datetime_split(out, 'c', tc);
}

double datetime_dhms_leap(double d, double h, double m, double s) {
    if (!(d >= DATE_DAY_MIN && d <= DATE_DAY_MAX)) return system_missing;
    if (!(h >= 0 && h < 24) || !(m >= 0 && m < 60) || !(s >= 0 && s < 61)) return system_missing;
    double D = std::floor(d), H = std::floor(h), M = std::floor(m), S = std::floor(s);
    double ms = std::floor(1000 * ((s + S * 0x1p-52) - S));
    double extra = 0;
    if (S == 60) {
        if (!(H == 23 && M == 59 && is_leap_day(D))) return system_missing;
        S = 59;
        extra = 1000;
    }
    double tC = tc_to_tC(1000 * (((D * 24 + H) * 60 + M) * 60 + S) + ms);
    return tC < system_missing ? tC + extra : system_missing;
}
