// Reading date-times from texts under masks of date and time elements
// (D M Y for the date, h m s for the time, # to skip a token, ? to skip a
// character, and century digits 18..21 before Y), giving a daily date
// (unit 'd'), a %tc value ('c') or a %tC value with leap seconds ('C').
//
// Promises: every rejection is system missing and nothing prints. The text
// is read from its first DTP_TEXT_MAX characters after its leading blanks.
// Needs: date_calendar.h, date_leapsec.h, date_parse.h (month names).
#pragma once

constexpr int DTP_TEXT_MAX = 243;
constexpr int DTP_PATTERN_MAX = 79;

double datetime_from_string(const char *text, const char *mask, double topyear, char unit);
double datetime_from_parts(char unit, int year, int month, int day, int hour, int minute,
                           int second, int ms);
