#include "engine/output/char_names.h"

#include <unicode/uchar.h>

#include <cstdint>
#include <cstring>

#include "engine/system/encoding.h"
#include "engine/system/utf8.h"

namespace {

struct CharName {
    const char *name;
    uint8_t code;
};

// Accented letters: the base letter and a mark ('g grave, ' acute, ^
// circumflex, ~ tilde, : diaeresis, , cedilla, / stroke), then the rest.
constexpr CharName kNames[] = {
    {"A'g", 192}, {"E'g", 200}, {"I'g", 204}, {"O'g", 210}, {"U'g", 217},
    {"a'g", 224}, {"e'g", 232}, {"i'g", 236}, {"o'g", 242}, {"u'g", 249},
    {"A'", 193},  {"E'", 201},  {"I'", 205},  {"O'", 211},  {"U'", 218},  {"Y'", 221},
    {"a'", 225},  {"e'", 233},  {"i'", 237},  {"o'", 243},  {"u'", 250},  {"y'", 253},
    {"A^", 194},  {"E^", 202},  {"I^", 206},  {"O^", 212},  {"U^", 219},
    {"a^", 226},  {"e^", 234},  {"i^", 238},  {"o^", 244},  {"u^", 251},
    {"A~", 195},  {"N~", 209},  {"O~", 213},  {"a~", 227},  {"n~", 241},  {"o~", 245},
    {"A:", 196},  {"E:", 203},  {"I:", 207},  {"O:", 214},  {"U:", 220},
    {"a:", 228},  {"e:", 235},  {"i:", 239},  {"o:", 246},  {"u:", 252},  {"y:", 255},
    {"C,", 199},  {"c,", 231},  {"O/", 216},  {"o/", 248},
    {"AE", 198},  {"ae", 230},  {"ss", 223},  {"C=", 128},  {"L-", 163},  {"Y=", 165},
    {"r!", 161},  {"r?", 191},  {"$|", 36},   {"S|", 36},   {"'g", 96},
    {"-", 45},    {"TT", 45},   {"BT", 45},   {"|", 124},   {"LT", 124},  {"RT", 124},
    {"+", 43},    {"TLC", 43},  {"TRC", 43},  {"BLC", 43},  {"BRC", 43},
};

// A name of this many characters or more is no directive.
constexpr int kNameMax = 12;

int hex_digit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Advance widths in hundredths of the font size, close to a Helvetica-like
// sans-serif face; control positions are 0.
constexpr uint8_t kWidths[256] = {
    // 0-31: control characters
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    // blank ! " # $ % & ' ( ) * + , - . /
    29, 28, 36, 56, 56, 89, 67, 19, 33, 33, 39, 58, 28, 33, 28, 28,
    // 0-9 : ; < = > ?
    54, 54, 54, 54, 54, 54, 54, 54, 54, 54, 28, 28, 58, 58, 58, 56,
    // @ A-O
    101, 65, 67, 72, 72, 67, 61, 78, 72, 28, 50, 67, 56, 80, 72, 78,
    // P-Z [ \ ] ^ _
    67, 78, 72, 67, 61, 72, 67, 95, 67, 67, 61, 28, 28, 28, 47, 56,
    // ` a-o
    33, 53, 56, 50, 56, 56, 28, 56, 56, 23, 22, 50, 22, 80, 56, 56,
    // p-z { | } ~ DEL
    56, 56, 33, 50, 28, 56, 50, 71, 50, 50, 50, 33, 26, 33, 58, 0,
    // 128-159: control characters in ISO-8859-1
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    // nbsp ¡ ¢ £ ¤ ¥ ¦ § ¨ © ª « ¬ shy ® ¯
    29, 33, 56, 56, 56, 56, 26, 56, 33, 74, 37, 56, 58, 33, 74, 33,
    // ° ± ² ³ ´ µ ¶ · ¸ ¹ º » ¼ ½ ¾ ¿
    40, 58, 33, 33, 33, 56, 54, 28, 33, 33, 37, 56, 83, 83, 83, 61,
    // À-Å Æ Ç È-Ë Ì-Ï
    65, 65, 65, 65, 65, 65, 100, 72, 67, 67, 67, 67, 30, 30, 30, 30,
    // Ð Ñ Ò-Ö × Ø Ù-Ü Ý Þ ß
    72, 72, 78, 78, 78, 78, 78, 58, 78, 72, 72, 72, 72, 67, 67, 61,
    // à-å æ ç è-ë ì-ï
    53, 53, 53, 53, 53, 53, 89, 50, 56, 56, 56, 56, 23, 23, 23, 23,
    // ð ñ ò-ö ÷ ø ù-ü ý þ ÿ
    56, 56, 56, 56, 56, 56, 56, 58, 61, 56, 56, 56, 56, 50, 56, 50,
};

constexpr int kWideFrom = 0x2E80;
constexpr int kPrintableWidth = 77;
constexpr int kWideWidth = 106;
constexpr int kUnknownWidth = 66;

}  // namespace

int c_name_code(const char *name)
{
    if (!name || !*name) return 0;
    int len = static_cast<int>(std::strlen(name));
    if (len == 4 && name[0] == '0' && name[1] == 'x') {
        int hi = hex_digit(name[2]), lo = hex_digit(name[3]);
        if (hi >= 0 && lo >= 0) return hi * 16 + lo;
    }
    for (const CharName &c : kNames)
        if (std::strcmp(c.name, name) == 0) return c.code;
    int v = 0;
    for (int i = 0; i < len; i++) {
        if (name[i] < '0' || name[i] > '9' || i >= 3) return 0;
        v = v * 10 + (name[i] - '0');
    }
    return v <= 255 ? v : 0;
}

char *c_directives_to_text(char *out, const char *text)
{
    constexpr int limit = C_TEXT_OUT_MIN - 1;
    int n = 0;
    const char *p = text;
    while (*p && n < limit) {
        if (p[0] == '{' && p[1] == 'c' && p[2] == ' ') {
            const char *q = p + 3;
            while (*q == ' ') q++;
            const char *name = q;
            while (*q && *q != '}' && *q != '{') q++;
            if (*q == '}') {
                const char *name_end = q;
                while (name_end > name && name_end[-1] == ' ') name_end--;
                int len = static_cast<int>(name_end - name);
                int code = 0;
                if (len > 0 && len < kNameMax) {
                    char key[kNameMax];
                    std::memcpy(key, name, len);
                    key[len] = '\0';
                    code = c_name_code(key);
                }
                if (code > 0 && code < 128) {
                    out[n++] = static_cast<char>(code);
                    p = q + 1;
                    continue;
                }
                if (code >= 128) {
                    char in = static_cast<char>(code), buf[8];
                    int k = windows1252_to_utf8(&in, 1, buf, sizeof buf);
                    if (k <= 0 || n + k > limit) break;
                    std::memcpy(out + n, buf, k);
                    n += k;
                    p = q + 1;
                    continue;
                }
            }
        }
        out[n++] = *p++;
    }
    out[n] = '\0';
    return out + n;
}

int text_width_estimate(const char *text)
{
    if (!text) return 0;
    int len = static_cast<int>(std::strlen(text));
    int width = 0;
    int at = 0;
    while (at < len) {
        unsigned char b = static_cast<unsigned char>(text[at]);
        if (b < 0x80) {
            width += kWidths[b];
            at++;
            continue;
        }
        int cp = -1, nbytes = 0;
        utf8_decode_first(text + at, len - at, &cp, &nbytes);
        at += nbytes > 0 ? nbytes : 1;
        if (cp < 0)
            width += kUnknownWidth;
        else if (cp < 256)
            width += kWidths[cp];
        else if (!u_isprint(cp))
            width += kUnknownWidth;
        else
            width += (cp >= kWideFrom && cp != 0xFFFD) ? kWideWidth : kPrintableWidth;
    }
    return width;
}

double tagl_text_graph_width(const char *text)
{
    static char plain[C_TEXT_OUT_MIN];
    if (!text) return 0;
    c_directives_to_text(plain, text);
    return text_width_estimate(plain);
}
