#include "engine/interp/str_copy.h"

#include <cstring>
#include <string>

#include "engine/interp/tokenizer.h"

char *str_copy_bounded(char *dst, const char *src, int size)
{
    if (dst == nullptr || size < 1)
        return dst;
    const size_t n = strnlen(src, static_cast<size_t>(size - 1));
    std::memmove(dst, src, n);
    dst[n] = '\0';
    return dst;
}

char *str_copy_prefix(char *dst, const char *src, int pos)
{
    // The source is only read: cutting it in place, as a NUL at pos-1 would,
    // gives the same copy without writing to it.
    const size_t want = pos > 1 ? static_cast<size_t>(pos - 1) : 0;
    const size_t n = strnlen(src, want);
    std::memmove(dst, src, n);
    dst[n] = '\0';
    return dst;
}

char *token_span_text(char *dst, int size, const char *start, const char *end,
                      const char *prefix, bool with_prefix)
{
    if (size < 1)
        return dst;
    std::string text;
    if (with_prefix && prefix) {
        text = prefix;
        text += ' ';
    }
    if (start && end && end > start) {
        while (start < end && *start == ' ')
            ++start;
        text.append(start, static_cast<size_t>(end - start));
    }
    return str_copy_bounded(dst, text.c_str(), size);
}

char *token_span_text(char *dst, int size, const Tokenizer *t, const char *prefix,
                      bool with_prefix)
{
    return token_span_text(dst, size, t->lc_ptr, t->c_ptr, prefix, with_prefix);
}
