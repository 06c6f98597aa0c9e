#include "engine/output/text_ops.h"

#include <cstdio>
#include <cstring>

#include "engine/output/number_format.h"

const char *skip_blanks(const char *s) {
    while (*s == ' ') ++s;
    return s;
}

char *skip_blanks(char *s) {
    while (*s == ' ') ++s;
    return s;
}

const char *skip_blanks_tabs(const char *s) {
    while (*s == ' ' || *s == '\t') ++s;
    return s;
}

char *trim_blanks(char *s) {
    size_t n = std::strlen(s);
    while (n > 0 && s[n - 1] == ' ') s[--n] = 0;
    return skip_blanks(s);
}

namespace {
bool is_white(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
}  // namespace

char *trim_whitespace(char *s) {
    size_t n = std::strlen(s);
    while (n > 0 && is_white(s[n - 1])) s[--n] = 0;
    while (is_white(*s)) ++s;
    return s;
}

const char *skip_at_signs(const char *s) {
    while (*s == '@') ++s;
    return s;
}

char *uint_text_commas(char *dst, unsigned n, int width) {
    char plain[16];
    std::snprintf(plain, sizeof plain, "%u", n);
    char grouped[UINT_TEXT_SIZE];
    char sep = dp_comma ? '.' : ',';
    int len = static_cast<int>(std::strlen(plain));
    int g = 0;
    for (int i = 0; i < len; ++i) {
        if (i > 0 && (len - i) % 3 == 0) grouped[g++] = sep;
        grouped[g++] = plain[i];
    }
    grouped[g] = 0;
    if (width < UINT_TEXT_SIZE && g <= width) {
        std::snprintf(dst, UINT_TEXT_SIZE, "%*s", width, grouped);
    } else {
        std::snprintf(dst, UINT_TEXT_SIZE, "%s", plain);
    }
    return dst;
}

const char *name_list_next(const char *list, char *out, int outsize) {
    if (outsize > 0) std::snprintf(out, static_cast<size_t>(outsize), "%s", list);
    if (*list == 0) return list;
    return list + std::strlen(list) + 1;
}

int name_list_find(const char *list, const char *name) {
    if (name == nullptr || *name == 0) return 0;
    for (const char *p = list; *p; p += std::strlen(p) + 1) {
        if (std::strcmp(p, name) == 0) return 1;
    }
    return 0;
}
