// Reading dates and period dates from texts under masks: date_from_string
// reads a day, a month and a year in the order of a mask made of D, M and Y
// (each once; two century digits may stand before Y); period_from_string
// reads a year and a week, month, quarter or half (masks like "ym", "yq",
// "19yw") or a year alone ("y").
//
// Promises: works on copies (the caller's strings are never changed); every
// malformed mask or text and every impossible date gives system missing;
// nothing prints. Texts longer than DATE_PARSE_TEXT_MAX bytes are read from
// their first DATE_PARSE_TEXT_MAX bytes.
// Needs: date_calendar.h, version_in_force (the two-digit year rule).
#pragma once

constexpr int DATE_PARSE_TEXT_MAX = 2047;

double date_from_string(const char *text, const char *mask, double topyear);
// unit 'w', 'm', 'q', 'h' or 'y'.
double period_from_string(char unit, const char *text, const char *mask, double topyear);

// Component readers: each skips blanks first and returns the position after
// what it read; the value is DATE_INT_MISSING when nothing was read.
const char *month_component(const char *pos, int *month);
const char *period_number_component(const char *pos, int *value);
// century: the two century digits ("19"); topyear <= 0 means none.
const char *period_year_component(const char *pos, const char *century, int topyear, int *year);

// The English month whose name the word (at least 3 letters, any case) is a
// prefix of, 1..12, or 0. Shared with the date-time reader.
int month_of_word(const char *word, int len);
