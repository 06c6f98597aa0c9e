#include "engine/expr/date_calendar.h"

#include <cmath>

#include "engine/expr/date_leapsec.h"
#include "engine/system/numeric_limits.h"

namespace {

constexpr double kIntLow = -2147483648.0;
constexpr double kIntHigh = 2147483647.0;

// floor(x) as an int when it fits (a missing x never does).
bool floor_int(double x, int *out) {
    double f = std::floor(x);
    if (!(f >= kIntLow && f <= kIntHigh)) return false;
    *out = static_cast<int>(f);
    return true;
}

bool year_ok(double y) { return y >= DATE_YEAR_MIN && y <= DATE_YEAR_MAX; }

// First day of period p of n periods a year (months_per months each).
double day_of_period(double x, int n, int months_per) {
    int p;
    if (!floor_int(x, &p)) return system_missing;
    double yq = std::floor(static_cast<double>(p) / n);
    double year = 1960 + yq;
    if (!year_ok(year)) return system_missing;
    int r = static_cast<int>(p - n * yq);
    return days_from_mdy(1 + months_per * r, 1, static_cast<int>(year));
}

double as_double(int v) { return v == DATE_INT_MISSING ? system_missing : v; }

}  // namespace

bool date_is_leap_year(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int days_from_mdy(int month, int day, int year) {
    if (month < 1 || month > 12 || day < 1 || day > 31 || year < DATE_YEAR_MIN ||
        year > DATE_YEAR_MAX)
        return DATE_INT_MISSING;
    if (month == 2 && day > (date_is_leap_year(year) ? 29 : 28)) return DATE_INT_MISSING;
    if ((month == 4 || month == 6 || month == 9 || month == 11) && day > 30) return DATE_INT_MISSING;
    // Fliegel and Van Flandern (1968), shifted so that 01jan1960 is day 0.
    int c = (month - 14) / 12;
    return day + 1461 * (year + 4800 + c) / 4 + 367 * (month - 2 - 12 * c) / 12 -
           3 * ((year + 4900 + c) / 100) / 4 - 2469010;
}

int date_jan1(int year) { return days_from_mdy(1, 1, year); }

int days_to_mdy(double d, int *month, int *day, int *year) {
    *month = *day = *year = DATE_INT_MISSING;
    int di;
    if (!floor_int(d, &di) || di < DATE_DAY_MIN || di > DATE_DAY_MAX) return 1;
    // Inverse of Fliegel and Van Flandern on the Julian day number + 68569.
    long long l = static_cast<long long>(di) + 2505504;
    long long n = 4 * l / 146097;
    l = l - (146097 * n + 3) / 4;
    long long i = 4000 * (l + 1) / 1461001;
    l = l - 1461 * i / 4 + 31;
    long long j = 80 * l / 2447;
    *day = static_cast<int>(l - 2447 * j / 80);
    l = j / 11;
    *month = static_cast<int>(j + 2 - 12 * l);
    *year = static_cast<int>(100 * (n - 49) + i + l);
    return 0;
}

int date_part(double d, int which) {
    int m, dd, y;
    if (days_to_mdy(d, &m, &dd, &y)) return DATE_INT_MISSING;
    return which == 1 ? m : which == 2 ? dd : y;
}

int day_of_week_int(int d) {
    if (d < DATE_DAY_MIN || d > DATE_DAY_MAX + 1) return DATE_INT_MISSING;
    return ((d + 5) % 7 + 7) % 7;
}

int week_of_date_int(int d) {
    int m, dd, y;
    days_to_mdy(d, &m, &dd, &y);
    int idx = (d - date_jan1(y)) / 7;
    return (y - 1960) * 52 + (idx > 51 ? 51 : idx);
}

int day_of_week(double d) {
    int di;
    if (!floor_int(d, &di)) return DATE_INT_MISSING;
    return day_of_week_int(di);
}

double date_mdy(double month, double day, double year) {
    int m, d, y;
    if (!floor_int(month, &m) || !floor_int(day, &d) || !floor_int(year, &y)) return system_missing;
    return as_double(days_from_mdy(m, d, y));
}

double date_of_halfyear(double h) { return day_of_period(h, 2, 6); }
double date_of_quarter(double q) { return day_of_period(q, 4, 3); }
double date_of_month(double m) { return day_of_period(m, 12, 1); }

double date_of_week(double w) {
    int p;
    if (!floor_int(w, &p)) return system_missing;
    double yq = std::floor(static_cast<double>(p) / 52);
    double year = 1960 + yq;
    if (!year_ok(year)) return system_missing;
    return date_jan1(static_cast<int>(year)) + 7 * (p - 52 * yq);
}

double halfyear_of_date(double d) {
    int m, dd, y;
    if (days_to_mdy(d, &m, &dd, &y)) return system_missing;
    return 2.0 * (y - 1960) + (m >= 7 ? 1 : 0);
}

double quarter_of_date(double d) {
    int m, dd, y;
    if (days_to_mdy(d, &m, &dd, &y)) return system_missing;
    return 4.0 * (y - 1960) + (m - 1) / 3;
}

double month_of_date(double d) {
    int m, dd, y;
    if (days_to_mdy(d, &m, &dd, &y)) return system_missing;
    return 12.0 * (y - 1960) + m - 1;
}

double week_of_date(double d) {
    int di;
    if (!floor_int(d, &di) || di < DATE_DAY_MIN || di > DATE_DAY_MAX) return system_missing;
    return week_of_date_int(di);
}

double halfyear_of_year(double d) {
    int m, dd, y;
    if (days_to_mdy(d, &m, &dd, &y)) return system_missing;
    return m <= 6 ? 1 : 2;
}

double quarter_of_year(double d) {
    int m, dd, y;
    if (days_to_mdy(d, &m, &dd, &y)) return system_missing;
    return (m - 1) / 3 + 1;
}

double week_of_year(double d) {
    int m, dd, y;
    if (days_to_mdy(d, &m, &dd, &y)) return system_missing;
    int di = static_cast<int>(std::floor(d));
    return week_of_date_int(di) - week_of_date_int(date_jan1(y)) + 1;
}

double day_of_year(double d) {
    int m, dd, y;
    if (days_to_mdy(d, &m, &dd, &y)) return system_missing;
    return std::floor(d) - date_jan1(y) + 1;
}

double period_of_year(char unit, double year, double period) {
    int n = unit == 'w' ? 52 : unit == 'm' ? 12 : unit == 'q' ? 4 : 2;
    if (!(year >= 1000 && year <= DATE_YEAR_MAX)) return system_missing;
    if (!(period >= 1 && period <= n)) return system_missing;
    return (year - 1960) * n + period - 1;
}

int datetime_split(DateTimeSplit *out, char unit, double t) {
    *out = DateTimeSplit{0, 0, 0, 0, 0};
    if (!(t < system_missing)) return 1;
    if (unit == 'C') return leap_datetime_split(out, t);
    double s = std::floor(t / 1000);
    double ms = t - 1000 * s;
    double m = std::floor(s / 60);
    double h = std::floor(m / 60);
    double d = std::floor(h / 24);
    if (!(d >= DATE_DAY_MIN && d <= DATE_DAY_MAX)) return 1;
    out->day = d;
    out->hour = static_cast<int>(h - 24 * d);
    out->minute = static_cast<int>(m - 60 * h);
    out->second = static_cast<int>(s - 60 * m);
    out->ms = static_cast<int>(ms);
    return 0;
}

double hours_of_datetime(double t, char flag) {
    DateTimeSplit s;
    return datetime_split(&s, flag, t) ? system_missing : s.hour;
}

double minutes_of_datetime(double t, char flag) {
    DateTimeSplit s;
    return datetime_split(&s, flag, t) ? system_missing : s.minute;
}

double seconds_of_datetime(double t, char flag) {
    DateTimeSplit s;
    return datetime_split(&s, flag, t) ? system_missing : s.second + s.ms / 1000.0;
}

double date_of_datetime(double t, char flag) {
    DateTimeSplit s;
    return datetime_split(&s, flag, t) ? system_missing : s.day;
}

double datetime_of_date(double d, char flag) {
    if (!(d >= DATE_DAY_MIN && d <= DATE_DAY_MAX)) return system_missing;
    double t = d * DATE_MS_PER_DAY;
    return flag == 'C' ? tc_to_tC(t) : t;
}

double datetime_dhms(double d, double h, double m, double s) {
    if (!(d >= DATE_DAY_MIN && d <= DATE_DAY_MAX)) return system_missing;
    if (!(h >= 0 && h < 24) || !(m >= 0 && m < 60) || !(s >= 0 && s < 60)) return system_missing;
    return std::floor(1000 * s) +
           ((std::floor(d) * 24 + std::floor(h)) * 60 + std::floor(m)) * 60000.0;
}

double hours_of_ms(double t) { return t < system_missing ? t / 3600000.0 : system_missing; }
double minutes_of_ms(double t) { return t < system_missing ? t / 60000.0 : system_missing; }
double seconds_of_ms(double t) { return t < system_missing ? t / 1000.0 : system_missing; }
double ms_of_hours(double x) { return x < system_missing ? x * 3600000.0 : system_missing; }
double ms_of_minutes(double x) { return x < system_missing ? x * 60000.0 : system_missing; }
double ms_of_seconds(double x) { return x < system_missing ? x * 1000.0 : system_missing; }
