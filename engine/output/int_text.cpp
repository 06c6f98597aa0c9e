#include "engine/output/int_text.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/output/number_format.h"

namespace {

int clamp_width(int width)
{
    return std::clamp(width, 0, INT_TEXT_WIDTH_MAX);
}

// Pads text on the left with blanks to width; dst holds the result.
char *pad_left(char *dst, const char *text, int width)
{
    const int len = static_cast<int>(std::strlen(text));
    const int pad = width > len ? width - len : 0;
    std::memset(dst, ' ', static_cast<size_t>(pad));
    std::memcpy(dst + pad, text, static_cast<size_t>(len) + 1);
    return dst;
}

}  // namespace

char *int_text_right(char *dst, int width, int n)
{
    char digits[INT_TEXT_DIGITS_MAX + 1];
    std::snprintf(digits, sizeof digits, "%d", n);
    return pad_left(dst, digits, clamp_width(width));
}

char *int_text_right_b(char *dst, int width, int n) { return int_text_right(dst, width, n); }
char *int_text_right_c(char *dst, int width, int n) { return int_text_right(dst, width, n); }

char *int_text_commas(char *dst, int width, int n)
{
    char grouped[COUNT_TEXT_SIZE];
    const unsigned magnitude = n < 0 ? 0u - static_cast<unsigned>(n) : static_cast<unsigned>(n);
    format_count_commas(grouped, 0, magnitude);
    char text[COUNT_TEXT_SIZE + 1];
    std::snprintf(text, sizeof text, "%s%s", n < 0 ? "-" : "", grouped);
    return pad_left(dst, text, std::clamp(width, 0, INT_TEXT_COMMAS_WIDTH_MAX));
}

char *int_text_right_grouped(char *dst, int width, int n) { return int_text_commas(dst, width, n); }
