// Calendar arithmetic: daily dates (days since 01jan1960, a Friday, in the
// proleptic Gregorian calendar), the weekly, monthly, quarterly, half-yearly
// and yearly period dates, and %tc date-times (milliseconds since
// 01jan1960 00:00:00, 86,400,000 to every day).
//
// Promises: nothing prints, nothing fails with a code. The int routines give
// DATE_INT_MISSING when there is no valid result; the double routines give
// system missing for missing or invalid input. Valid days run from
// DATE_DAY_MIN (01jan0100) to DATE_DAY_MAX (31dec9999).
//
// The 'C' (leap-second) paths call date_leapsec.h.
#pragma once

constexpr int DATE_INT_MISSING = -2147483647;
constexpr int DATE_DAY_MIN = -679350;   // 01jan0100
constexpr int DATE_DAY_MAX = 2936549;   // 31dec9999
constexpr int DATE_YEAR_MIN = 100;
constexpr int DATE_YEAR_MAX = 9999;
constexpr double DATE_MS_PER_DAY = 86400000.0;

// The parts of a date-time; second is 60 only inside a leap second.
struct DateTimeSplit {
    double day;
    int hour, minute, second, ms;
};

// ---- int routines ----
bool date_is_leap_year(int year);
int days_from_mdy(int month, int day, int year);
// 0, or 1 with all three outputs DATE_INT_MISSING.
int days_to_mdy(double d, int *month, int *day, int *year);
// which: 1 month, 2 day of month, other year.
int date_part(double d, int which);
// 0 Sunday .. 6 Saturday; DATE_INT_MISSING outside DATE_DAY_MIN..DATE_DAY_MAX+1.
int day_of_week_int(int d);
// The weekly date of a valid daily date.
int week_of_date_int(int d);
int date_jan1(int year);

// ---- functions of the expression language ----
int day_of_week(double d);
double date_mdy(double month, double day, double year);
double date_of_halfyear(double h);
double date_of_quarter(double q);
double date_of_month(double m);
double date_of_week(double w);
double halfyear_of_date(double d);
double quarter_of_date(double d);
double month_of_date(double d);
double week_of_date(double d);
double halfyear_of_year(double d);
double quarter_of_year(double d);
double week_of_year(double d);
double day_of_year(double d);
// unit 'w', 'm', 'q' or 'h'.
double period_of_year(char unit, double year, double period);

// Date-times; flag 'c' (no leap seconds) or 'C' (leap seconds counted).
// 0, or 1 with out holding day 0 and zero parts.
int datetime_split(DateTimeSplit *out, char unit, double t);
double hours_of_datetime(double t, char flag);
double minutes_of_datetime(double t, char flag);
double seconds_of_datetime(double t, char flag);
double date_of_datetime(double t, char flag);
double datetime_of_date(double d, char flag);
double datetime_dhms(double d, double h, double m, double s);
double hours_of_ms(double t);
double minutes_of_ms(double t);
double seconds_of_ms(double t);
double ms_of_hours(double x);
double ms_of_minutes(double x);
double ms_of_seconds(double x);
