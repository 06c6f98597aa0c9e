#include "engine/syntax/size_text.h"

#include <cctype>
#include <cstdio>

char *fmt_size_kmg(char *buf, unsigned n) {
    static constexpr struct {
        unsigned unit;
        char suffix;
    } kUnits[] = {{1u << 30, 'g'}, {1u << 20, 'm'}, {1u << 10, 'k'}};
    if (n != 0)
        for (const auto &u : kUnits)
            if (n % u.unit == 0) {
                std::snprintf(buf, 12, "%u%c", n / u.unit, u.suffix);
                return buf;
            }
    std::snprintf(buf, 12, "%u", n);
    return buf;
}

int is_url(const char *s) {
    if (s == nullptr) return 0;
    const char *p = s;
    while (std::isalnum(static_cast<unsigned char>(*p)) || *p == '-') ++p;
    return p > s && p[0] == ':' && p[1] == '/' && p[2] == '/';
}
