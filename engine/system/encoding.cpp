#include "engine/system/encoding.h"

#include <cstdint>
#include <cstring>

#include "engine/interp/output_prims.h"

namespace {

// Code points of the bytes 0x80-0x9F; the five bytes that windows-1252
// leaves undefined keep their C1 code points.
constexpr uint16_t HIGH_C1[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

int encode(unsigned cp, char *dst) {
    if (cp < 0x80) {
        dst[0] = static_cast<char>(cp);
        return 1;
    }
    if (cp < 0x800) {
        dst[0] = static_cast<char>(0xC0 | (cp >> 6));
        dst[1] = static_cast<char>(0x80 | (cp & 0x3F));
        return 2;
    }
    dst[0] = static_cast<char>(0xE0 | (cp >> 12));
    dst[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    dst[2] = static_cast<char>(0x80 | (cp & 0x3F));
    return 3;
}

}  // namespace

int windows1252_to_utf8(const char *text, int len, char *out, int size) {
    if (!out || size <= 0) return -1;
    out[0] = '\0';
    if (!text) return 0;
    if (len < 0) len = static_cast<int>(std::strlen(text));
    int n = 0;
    for (int i = 0; i < len; i++) {
        const unsigned b = static_cast<unsigned char>(text[i]);
        const unsigned cp = b >= 0x80 && b < 0xA0 ? HIGH_C1[b - 0x80] : b;
        char buf[3];
        int k = encode(cp, buf);
        if (n + k > size - 1) {
            out[0] = '\0';
            return -1;
        }
        std::memcpy(out + n, buf, static_cast<size_t>(k));
        n += k;
    }
    out[n] = '\0';
    return n;
}

int enc_out_tagl(const char *tagl) { return out_tagl(tagl); }
int enc_out_text(const char *text) { return out_text(text); }

void enc_out_error_class()
{
    out_class = OUT_ERROR;
    out_apply_class();
}
