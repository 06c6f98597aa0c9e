// Integer texts: an int as digits right-justified in a width, plain or with
// a separator every three digits.
//
// Needs: number formatting's digit grouping (number_format.h).
#pragma once

// Widest padding the integer texts write; dst must hold
// max(width, INT_TEXT_DIGITS_MAX) + 1 bytes.
constexpr int INT_TEXT_WIDTH_MAX = 255;
constexpr int INT_TEXT_DIGITS_MAX = 14;   // "-2,147,483,648"
// The largest width int_text_commas pads to.
constexpr int INT_TEXT_COMMAS_WIDTH_MAX = 80;

// n as "%d" padded on the left to width (never cut; width 0: no padding).
char *int_text_right(char *dst, int width, int n);
char *int_text_right_b(char *dst, int width, int n);
char *int_text_right_c(char *dst, int width, int n);
// n with a separator every three digits ("," or "." under the decimal
// comma), right-justified in width (at most 80).
char *int_text_commas(char *dst, int width, int n);
char *int_text_right_grouped(char *dst, int width, int n);
