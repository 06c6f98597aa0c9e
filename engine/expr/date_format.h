// Date display formats (%td, %tc, %tdDD/NN/CCYY, ...): the parser that the
// display-format grammar hands every %t and %d text to, and the writer of a
// value by such a format.
//
// Promises: never fails; a text that does not parse writes the value with
// "%9.0g". A %tb format finds its calendar through bcal_find, which may load
// the calendar's file (and report a file without range or centre date once).
// Needs: date_calendar.h (%tc and the periods), date_leapsec.h (%tC),
// bcal_lookup.h (%tb), the number formatter for values shown as numbers.
#pragma once
#include <cstdint>

struct BusinessCalendar;

// Layout code bytes, the ending 0 included.
constexpr int DATE_CODES_SIZE = 80;
// Longest text a layout writes (79 codes of at most 9 columns).
constexpr int DATE_TEXT_MAX = 711;

struct FmtDateInfo {
    const BusinessCalendar *bcal;  // %tb only; NULL otherwise or not found
    int width;           // display columns
    int explicit_width;  // width of the %tc018 form, else 0
    int just;            // -1 left, 0 centred, 1 right
    char unit;           // C b c d g h m q w y
    uint8_t codes[DATE_CODES_SIZE];
};

// 0 valid, 1 invalid (a layout needing more than 79 code bytes included).
int fmt_date_parse(FmtDateInfo *out, const char *fmt);

// x written by the date format fmt into out (room for DATE_TEXT_MAX + 1
// bytes); returns out.
char *format_date_value(char *out, const char *fmt, double x);
