// Number formatting: a double turned into display text by a display format
// (general, fixed, exponential, thousands separators, decimal comma,
// hexadecimal and binary forms, missing-value codes; dates are handed to
// engine/expr/date_format.h). Also the shared message buffer `msgbuf`, the
// dp setting, and count and level texts. The blank helpers live in
// engine/output/text_ops.h (included).
//
// Promises: nothing here fails or allocates; every value and every text
// yields some text. No result is longer than FMT_RESULT_MAX characters, and
// nothing is written past the end of `msgbuf`.
// Needs: LC_NUMERIC "C" (number_format_init), the missing-value codes of
// engine/system/numeric_limits.h.
#pragma once
#include <cstdint>

#include "engine/output/display_format.h"
#include "engine/output/text_ops.h"

// The shared buffer of formatted messages.
constexpr int MSGBUF_SIZE = 5300;
extern char msgbuf[MSGBUF_SIZE];

// set dp: 1 when numbers are shown with a decimal comma.
extern uint8_t dp_comma;

// Longest text a number format yields (the widest format, 2045 columns).
constexpr int FMT_RESULT_MAX = FMT_WIDTH_MAX;

// Forces the C numeric locale that the fixed forms rely on. The start-up
// calls it before any number is shown.
void number_format_init();

// x formatted by fmt into msgbuf; returns msgbuf.
char *format_number(const char *fmt, double x);
// The same into dst (room for FMT_RESULT_MAX + 1 bytes); msgbuf is kept.
char *format_number_to(char *dst, const char *fmt, double x);
// The same into dst of size bytes, cut to size - 1 characters; msgbuf kept.
char *format_number_n(char *dst, int size, const char *fmt, double x);
// The text "%<width>.0g" gives an integral x, its leading blanks left out,
// when that text is x's own digits (with a minus when negative): its length,
// or 0 when x does not take that form (the caller then formats in full).
// dst holds FMT_INTEGER_TEXT_SIZE bytes.
constexpr int FMT_INTEGER_TEXT_SIZE = 24;
int format_general_integer(char *dst, int width, double x);

// Widens a numeric format (e, f, g; a writable FMT_SLOT_SIZE slot) in place
// to len columns, len at most 2045. Narrower requests and other kinds leave
// it alone.
void fmt_widen(char *fmt, int len);

// A confidence level (10..99.99) as short text: 95 gives "95", 99.5 "99.5".
// out must hold LEVEL_TEXT_SIZE bytes.
constexpr int LEVEL_TEXT_SIZE = 130;
char *level_text(char *out, double level);

// value with a thousands separator every three digits ('.' under dp comma),
// right-aligned in width columns when width > 0 (never cut). buf must hold
// COUNT_TEXT_SIZE bytes; widths above COUNT_TEXT_SIZE - 1 are taken as that.
constexpr int COUNT_TEXT_SIZE = 81;
char *format_count_commas(char *buf, int width, unsigned value);
