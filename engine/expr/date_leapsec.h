// Leap seconds and %tC date-times: %tC values count the real seconds since
// 01jan1960 00:00:00, inserted leap seconds included.
//
// The leap days (days whose last minute has 61 seconds) are read on first
// use from the system file leapseconds.maint, found along the ado-path: one
// or more dates a line written day, month, year (30jun1972), blank lines and
// lines starting with "*" ignored. While the file cannot be read every %tC
// use tries again, repeating its message; once read it is never read again.
//
// Promises: missing input and an unreadable file give system missing.
// Needs: adopath_find_file, date_from_string (date_parse.h), the output
// primitives for the file's messages.
#pragma once

struct DateTimeSplit;

constexpr int LEAP_DAYS_MAX = 200;
constexpr int LEAP_END_MARKER = 2936530;  // 12dec9999 ends the list
constexpr int LEAP_LINE_MAX = 119;

// 0, or 1 when the file could not be read.
int leap_tables_ensure();
double tc_to_tC(double t);
double tC_to_tc(double t);
// 1 when d (truncated) is a leap day.
int is_leap_day(double d);
double datetime_dhms_leap(double d, double h, double m, double s);
// The %tC path of datetime_split.
int leap_datetime_split(DateTimeSplit *out, double t);
// Forgets the tables so that the next use reads the file again (tests).
void leap_tables_reset();
