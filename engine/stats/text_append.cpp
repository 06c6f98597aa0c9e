#include "engine/stats/text_append.h"

#include <cstring>

int buf_append_char(char *buf, int size, int *pos, char ch) {
    if (*pos + 1 >= size) return TEXT_APPEND_NO_ROOM;
    buf[(*pos)++] = ch;
    buf[*pos] = '\0';
    return 0;
}

int buf_append_text(char *buf, int size, int *pos, const char *text, bool parens, bool quotes) {
    const int n = static_cast<int>(std::strlen(text));
    if (*pos + n >= size) return TEXT_APPEND_NO_ROOM;
    if (n == 0) return 0;
    if (parens)
        if (int rc = buf_append_char(buf, size, pos, '(')) return rc;
    if (quotes)
        if (int rc = buf_append_char(buf, size, pos, '"')) return rc;
    // The opening marks may have used the room the first test counted on.
    if (*pos + n >= size) return TEXT_APPEND_NO_ROOM;
    std::memcpy(buf + *pos, text, static_cast<size_t>(n) + 1);
    *pos += n;
    if (quotes)
        if (int rc = buf_append_char(buf, size, pos, '"')) return rc;
    if (parens)
        if (int rc = buf_append_char(buf, size, pos, ')')) return rc;
    return 0;
}
