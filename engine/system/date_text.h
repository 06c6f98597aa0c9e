// A day-month-year date text of fixed width.
#pragma once

// "%2d " day, the month's three-letter name, "%5d" year into out (at least
// DATE_TEXT_SIZE bytes): 0; " invld date" and 1 for month not 1-12, day not
// 1-31 or year not -999..9999.
constexpr int DATE_TEXT_SIZE = 16;
int date_text_dmy(char *out, int month, int day, int year);
