// Display formats: the grammar of format texts such as %9.0g, %-12.2fc,
// %10,2f, %~20s, %21x, %16H and %td, their parsed record `FmtSpec`, the
// coarse kind `FormatKind`, and texts derived from a format.
//
// Promises: no routine here prints or fails; an invalid text is answered,
// never reported. Date formats are checked by the date-format parser
// (engine/expr/date_format.h).
#pragma once
#include <cstdint>

struct BusinessCalendar;

// A variable's format slot: 56 characters and the NUL.
constexpr int FMT_TEXT_MAX = 56;
constexpr int FMT_SLOT_SIZE = FMT_TEXT_MAX + 1;
// Widest field a format may ask for (that of the longest string value).
constexpr int FMT_WIDTH_MAX = 2045;

struct FmtSpec {
    // Calendar of a %tb format (the parsed date format's calendar); NULL
    // for every other format.
    const BusinessCalendar *bcal;
    int just;          // -1 left, 0 centred (strings only), 1 right
    int width;         // 1..2045
    int decimals;
    char fclass;       // 'f' fixed, 's' string, 'g' every other kind
    char letter;       // 'g' 'f' 'e' 'x' 'H' 'L' 's', or 't' for dates
    char date_unit;    // unit letter of a date format, NUL otherwise
    char comma;        // 'c' for thousands separators, else ' '
    uint8_t decimal_comma;  // 1 when the format itself writes ',' (%9,2f)
};

enum FormatKind : int {
    FMT_KIND_NONE = 0,
    FMT_KIND_STRING = 1,
    FMT_KIND_FIXED = 2,
    FMT_KIND_GENERAL = 3,
    FMT_KIND_EXP = 4,
    FMT_KIND_TC_UPPER = 5,  // %tC
    FMT_KIND_TC = 6,        // %tc
    FMT_KIND_TD = 7,        // %td and the old %d
    FMT_KIND_TW = 8,
    FMT_KIND_TM = 9,
    FMT_KIND_TQ = 10,
    FMT_KIND_TH = 11,
    FMT_KIND_TY = 12,
    FMT_KIND_TB = 13,
};

// Parse modes of fmt_parse (10 and above are taken less 10).
enum FmtParseMode : int {
    FMT_MODE_ANY = 0,
    FMT_MODE_NUMERIC = 1,
    FMT_MODE_STRING = 2,
    FMT_MODE_BOTH = 3,
};

// 0 when fmt is a valid format for mode, else 1. out may be NULL (a pure
// validity test); it is cleared first, so a rejected text leaves it partly
// filled.
int fmt_parse(const char *fmt, int mode, FmtSpec *out);

// Width of a valid format (any kind), -1 for an invalid text.
int fmt_width(const char *fmt);

// Coarse kind by the text alone (no validation); NULL gives FMT_KIND_NONE.
FormatKind fmt_kind(const char *fmt);

// 1 for %t<unit>, %-t<unit> (unit one of C b c d h m q w y), %d and %-d.
int fmt_is_date(const char *fmt);

// For a text beginning %tb or %-tb: copies the calendar name (up to ':' or
// the end) into out and cuts fmt at that ':' (pass a copy). Other texts
// leave out alone. out holds outsize bytes; the name is cut to fit.
char *fmt_bcal_name(char *fmt, char *out, int outsize = FMT_SLOT_SIZE);

// A plain form of fmt for printf-style code and comparisons ("%9.0g" for an
// invalid text). out must hold FMT_SLOT_SIZE bytes.
char *fmt_printf_form(char *out, const char *fmt);
