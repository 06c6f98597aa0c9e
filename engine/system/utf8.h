// Measuring UTF-8 text and moving through it.
//
// A text is a byte pointer and a byte length; a negative length means up to
// the terminating NUL. Decoding is lenient: a byte sequence that is not
// well-formed UTF-8 is one "ill-formed unit" (its first byte and the
// continuation bytes that directly follow, at most as many as the first
// byte announces) and counts as one character of one column. Display width:
// 2 columns from U+2E80 on (U+FFFD excepted), else 1. Offsets are 0-based
// byte offsets. Nothing here allocates, keeps state or prints; failures are
// results (-1 and the like). No function writes past its dstsize.
//
// Letter, digit and white-space classes come from ICU.
#pragma once
#include <cstdint>

// Measuring and counting.
int utf8_display_width(const char *text, int len);
int utf8_display_width_nul2(const char *text, int len, int nul2);
int utf8_char_count(const char *text, int len);
int utf8_count_valid(const char *text, int len, int *invalid);
int utf8_is_ascii(const char *text, int len);
int utf8_chars_for_columns(const char *text, int ncols);

// Offsets by character and by column.
int utf8_char_offset(const char *text, int len, int n);
int utf8_char_start(const char *text, int pos, int len);
int utf8_char_last_byte(const char *text, int pos, int len);
int utf8_char_end_at_or_before(const char *text, int pos, int len);
int utf8_column_offset(const char *text, int len, int ncols);
int utf8_column_offset_ex(const char *text, int len, int ncols, int nul2);
int utf8_column_offset_nul2(const char *text, int len, int ncols, int nul2);
int utf8_column_reach_start(const char *text, int len, int ncols, int nul2);
int utf8_column_reach_end(const char *text, int len, int ncols, int nul2);
int utf8_tail_offset(const char *text, int len, int ncols, int nul2);

// First, last and single characters.
int utf8_decode_first(const char *text, int len, int *cp, int *nbytes);
int utf8_first_char_len(const char *text, int len, int *invalid);
int utf8_first_char_info(const char *text, int len, int *nbytes, int *width);
int utf8_decode_last(const char *text, int len, int *cp, int *nbytes);
int utf8_char_at(const char *text, int len, int n);
int utf8_first_is_letter(const char *text, int len);
int utf8_first_is_digit(const char *text, int len);
int utf8_encode_cp(int cp, char *dst, int capacity);

// Trimming, padding, abbreviating and copying.
int utf8_rtrim_len(const char *text, int len);
int utf8_ltrim_offset(const char *text, int len);
int utf8_pad(const char *text, int len, int width, char *dst, int dstsize, int right);
// The console program's name for utf8_pad.
inline int utf8_pad_columns(const char *text, int len, int width, char *dst,
                            int dstsize, int right) {
    return utf8_pad(text, len, width, dst, dstsize, right);
}
int utf8_abbreviate(const char *text, int len, char *dst, int dstsize, int ncols, char sep);
// Copies the first n characters (counted by first byte alone) of a
// NUL-terminated src, at most dstsize - 1 bytes, and terminates dst.
void utf8_copy_chars(char *dst, int dstsize, const char *src, int n);

// Escaping for display.
int utf8_escape_char(const char *text, int pos, int len, char *dst, int dstsize,
                     int *next, int *width, int *kind);
int utf8_escape_text(const char *text, int len, char *dst, int dstsize, int ncols);
int utf8_escaped_width(const char *text, int len);
int utf8_to_hex_escapes(const char *text, int len, int n, char *dst, int dstsize, int count);

// Character classes of the name scan: alphabetic (general category L),
// decimal digit (Nd), or either.
enum UnicodeCharClass { UCC_ALPHA = 1, UCC_DIGIT = 2, UCC_ALNUM = 3 };
bool unicode_char_class(int cp, int cls);
