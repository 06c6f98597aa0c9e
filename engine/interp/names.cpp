#include "engine/interp/names.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/data/dsa_store.h"
#include "engine/interp/errors.h"
#include "engine/interp/number_text.h"
#include "engine/interp/output_prims.h"
#include "engine/output/text_ops.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/utf8.h"

const char name_forbidden_chars[] = "\\!@#$%^&*()-+=[]{}:;,'\"~<>?/|.";

namespace {

// Order is part of the definition: the first table holds the clause words.
constexpr std::string_view reserved_words[] = {"with", "using", "if", "in", "%", "=", ","};
constexpr std::string_view reserved_names[] = {
    "_pred", "_b", "_n", "_N", "float", "double", "int", "long",
    "_uniform", "_coef", "_rc", "_pi", "byte", "strL",
};
constexpr std::string_view class_idents[] = {
    "Arrdropall", "Arrdropel", "Arrpop", "Arrpush", "Declare", "Global",
    "Local", "Super", "_cls", "array", "arrnels", "arrindexof", "classmv",
    "classname", "copy", "double", "dynamicmv", "exit", "instancemv", "isa",
    "isofclass", "objkey", "objtype", "ref", "ref_n", "string",
    "superclass", "uname",
};

template <size_t N>
bool in_table(const std::string_view (&table)[N], const char *name)
{
    for (std::string_view w : table)
        if (w == name)
            return true;
    return false;
}

// A message line in the error class; the class stays at error.
void say_error(const char *head, const char *tail = nullptr)
{
    out_error(head);
    if (tail)
        out_text(tail);
    out_newline();
}

int char_count(const char *text)
{
    int n = utf8_char_count(text, -1);
    return n >= 0 ? n : static_cast<int>(std::strlen(text));
}

bool has_forbidden(const char *name)
{
    return std::strpbrk(name, name_forbidden_chars) != nullptr;
}

int name_fail(const char *name, bool noisy)
{
    if (noisy) {
        if (name[0] == '\0')
            say_error("nothing found where name expected");
        else
            name_error(1, name);
    }
    return 198;
}

inline bool is_digit(char c) { return c >= '0' && c <= '9'; }

inline int hex_value(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Shared body of level_parse and clevel_parse; what is "level" or "clevel".
int parse_level(double *out, const char *text, bool noisy, const char *what)
{
    const char *p = skip_blanks(text);
    size_t len = std::strlen(p);
    if (len > static_cast<size_t>(LEVEL_TEXT_MAX)) {
        if (noisy) {
            std::string msg = std::string(what) + " too long";
            say_error(msg.c_str());
            out_flush();
        }
        return 198;
    }
    char buf[LEVEL_TEXT_MAX + 1];
    std::memcpy(buf, p, len);
    while (len > 0 && buf[len - 1] == ' ')
        --len;
    buf[len] = '\0';

    const char *q = buf;
    if (*q == '+')
        ++q;
    while (*q == '0')
        ++q;
    if (q[0] >= '1' && q[0] <= '9' && is_digit(q[1])) {
        int d1 = q[0] - '0', d2 = q[1] - '0', d3 = 0, d4 = 0;
        const char *r = q + 2;
        bool ok = (*r == '\0');
        if (*r == '.') {
            ++r;
            if (is_digit(*r)) {
                d3 = *r++ - '0';
                if (is_digit(*r))
                    d4 = *r++ - '0';
            }
            ok = (*r == '\0');
        }
        if (ok) {
            // Hundredths summed as an integer, so 99.99 is the nearest double.
            *out = (1000 * d1 + 100 * d2 + 10 * d3 + d4) / 100.0;
            return 0;
        }
    }
    if (!noisy)
        return 198;

    // Why did it fail? A number is a sign, digits and at most one point.
    bool number = true;
    int digits = 0, points = 0;
    const char *s = buf;
    if (*s == '+' || *s == '-')
        ++s;
    for (; *s; ++s) {
        if (is_digit(*s))
            ++digits;
        else if (*s == '.' && points == 0)
            ++points;
        else {
            number = false;
            break;
        }
    }
    if (digits == 0)
        number = false;
    if (!number) {
        say_error(buf, " found where number expected");
        return 198;
    }
    double value = 0;
    text_to_double(buf, &value, false);
    const std::string bf = std::string("{bf:") + what + "()}";
    out_class = OUT_ERROR;
    out_apply_class();
    out_tagl(bf.c_str());
    if (value < 10.0 || value > 99.99)
        out_text(" must be between 10 and 99.99 inclusive");
    else
        out_text(" can have at most two digits after the decimal point");
    out_newline();
    return 198;
}

}  // namespace

// A plain ASCII name passes every test below; most names are such.
bool plain_ascii_name(const char *name)
{
    const char c = name[0];
    if (!(c == '_' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')))
        return false;
    int n = 1;
    for (const char *p = name + 1; *p; ++p, ++n) {
        const char d = *p;
        if (!(d == '_' || (d >= 'A' && d <= 'Z') || (d >= 'a' && d <= 'z') || (d >= '0' && d <= '9')))
            return false;
    }
    return n <= NAME_MAX_CHARS;
}

int name_check(const char *name, bool noisy)
{
    if (plain_ascii_name(name))
        return 0;
    if (name[0] == '\0' || char_count(name) > NAME_MAX_CHARS || has_forbidden(name) ||
        (name[0] != '_' && utf8_first_is_letter(name, -1) != 1))
        return name_fail(name, noisy);
    return 0;
}

int name_check_nospace(const char *name, bool noisy)
{
    if (std::strchr(name, ' ') != nullptr)
        return name_fail(name, noisy);
    return name_check(name, noisy);
}

int name_check_ascii(const char *name, bool noisy)
{
    const char c = name[0];
    const bool first_ok = c == '_' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    if (!first_ok || std::strlen(name) > static_cast<size_t>(NAME_MAX_CHARS) ||
        has_forbidden(name))
        return name_fail(name, noisy);
    return 0;
}

int local_macro_key(char *out, const char *name)
{
    static char scratch[LOCAL_KEY_SIZE];
    if (name[0] == '\0') {
        say_error("nothing found where local macro name expected");
        return 198;
    }
    const size_t len = std::strlen(name);
    // Invalid UTF-8 counts one character per ill-formed unit, so the byte
    // bound is checked too: the key must fit its buffer.
    if (char_count(name) > LOCAL_NAME_MAX_CHARS || len + 2 > sizeof scratch) {
        std::string msg = std::string("local macro name ") + name + " too long";
        say_error(msg.c_str());
        return 198;
    }
    char *key = out ? out : scratch;
    key[0] = '_';
    std::memcpy(key + 1, name, len + 1);
    return name_check(key, true);
}

bool text_fits_chars(const char *text, int limit)
{
    return char_count(text) <= limit;
}

int reserved_word_test(const char *name)
{
    return in_table(reserved_words, name) || in_table(reserved_names, name) ? 198 : 0;
}

int reserved_word_check(const char *name)
{
    if (reserved_word_test(name) == 0)
        return 0;
    say_error(name, " invalid name (reserved word)");
    return 198;
}

int reserved_name_check(const char *name)
{
    if (!in_table(reserved_names, name))
        return 0;
    say_error(name, " invalid name (reserved word)");
    return 198;
}

int cls_ident_check(bool member, const char *name, bool noisy)
{
    if (!in_table(class_idents, name) && !(member && std::strcmp(name, "new") == 0))
        return 0;
    if (noisy) {
        out_error(name);
        out_text(" invalid ");
        out_text(member ? "member variable" : "object");
        out_text(" identifier");
        out_newline();
    }
    return 198;
}

int clevel_parse(double *out, const char *text, bool noisy)
{
    return parse_level(out, text, noisy, "clevel");
}

int level_parse(double *out, const char *text, bool noisy)
{
    return parse_level(out, text, noisy, "level");
}

int sortorder_pos(int var)
{
    if (dsa_current == nullptr || dsa_current->srt == nullptr)
        return -1;
    const int16_t *srt = dsa_current->srt;
    for (uint32_t i = 0; i < dsa_current->srt_alloc && srt[i] != 0; ++i)
        if (srt[i] == var)
            return static_cast<int>(i);
    return -1;
}

void sortorder_cut(int pos)
{
    if (dsa_current == nullptr || dsa_current->srt == nullptr || pos < 0 ||
        static_cast<uint32_t>(pos) >= dsa_current->srt_alloc)
        return;
    dsa_current->srt[pos] = 0;
}

void sortorder_drop_vars(const ParseRecord *pr)
{
    if (pr == nullptr || pr->vl_vr == nullptr)
        return;
    int first = -1;
    for (int32_t i = 0; i < pr->nvars; ++i) {
        const int pos = sortorder_pos(pr->vl_vr[i]);
        if (pos >= 0 && (first < 0 || pos < first))
            first = pos;
    }
    if (first >= 0)
        sortorder_cut(first);
}

int number_text_kind(const char *text, int *dpos)
{
    if (dpos)
        *dpos = -1;
    const char *start = skip_blanks(text);

    // Decimal: [sign] digits[.digits] | .digits, [e|E|d|D [sign] digits].
    {
        const char *p = start;
        if (*p == '+' || *p == '-')
            ++p;
        int int_digits = 0, frac_digits = 0;
        while (is_digit(*p)) {
            ++p;
            ++int_digits;
        }
        if (*p == '.') {
            ++p;
            while (is_digit(*p)) {
                ++p;
                ++frac_digits;
            }
        }
        if (int_digits + frac_digits > 0) {
            const char *marker = nullptr;
            bool ok = true;
            if (*p == 'e' || *p == 'E' || *p == 'd' || *p == 'D') {
                marker = p++;
                if (*p == '+' || *p == '-')
                    ++p;
                if (!is_digit(*p))
                    ok = false;
                while (is_digit(*p))
                    ++p;
            }
            if (ok && *p == '\0') {
                if (dpos && marker && (*marker == 'd' || *marker == 'D'))
                    *dpos = static_cast<int>(marker - text);
                return NUMTEXT_DECIMAL;
            }
        }
    }

    // Hexadecimal display form: [sign] 1.h{1,13}X±h{1,3} or [sign] 0.0{1,13}X-3ff.
    const char *p = start;
    if (*p == '+' || *p == '-')
        ++p;
    if (p[0] == '0' && p[1] == '.') {
        p += 2;
        int zeros = 0;
        while (*p == '0') {
            ++p;
            ++zeros;
        }
        if (zeros >= 1 && zeros <= 13 && (p[0] == 'X' || p[0] == 'x') && p[1] == '-' &&
            p[2] == '3' && (p[3] == 'f' || p[3] == 'F') && (p[4] == 'f' || p[4] == 'F') &&
            p[5] == '\0')
            return NUMTEXT_HEX;
        return NUMTEXT_NONE;
    }
    if (p[0] == '1' && p[1] == '.') {
        p += 2;
        int digits = 0;
        while (hex_value(*p) >= 0 && !(*p == 'x' || *p == 'X')) {
            ++p;
            ++digits;
        }
        if (digits < 1 || digits > 13 || !(*p == 'X' || *p == 'x'))
            return NUMTEXT_NONE;
        ++p;
        if (*p != '+' && *p != '-')
            return NUMTEXT_NONE;
        ++p;
        int edigits = 0;
        const char *efirst = p;
        while (hex_value(*p) >= 0) {
            ++p;
            ++edigits;
        }
        if (edigits < 1 || edigits > 3 || *p != '\0')
            return NUMTEXT_NONE;
        if (edigits == 3 && hex_value(*efirst) > 3)
            return NUMTEXT_NONE;
        return NUMTEXT_HEX;
    }
    return NUMTEXT_NONE;
}

void hexnum_to_double(double *out, const char *text)
{
    const char *p = skip_blanks(text);
    bool neg = false;
    if (*p == '+' || *p == '-')
        neg = (*p++ == '-');
    if (*p == '0') {
        *out = neg ? -0.0 : 0.0;
        return;
    }
    p += 2;  // "1."
    uint64_t mant = 0;
    int shift = 48;   // the first digit gives the top four of the 52 bits
    while (*p != 'X' && *p != 'x' && *p) {
        const int h = hex_value(*p);
        if (shift >= 0 && h > 0)
            mant |= static_cast<uint64_t>(h) << shift;
        shift -= 4;
        ++p;
    }
    if (*p)
        ++p;
    const bool eneg = (*p == '-');
    if (*p)
        ++p;
    int e = 0;
    // At most three digits in a valid form; the bound keeps junk harmless.
    for (; *p && e < 0x10000; ++p) {
        const int h = hex_value(*p);
        e = e * 16 + (h > 0 ? h : 0);
    }
    const int64_t biased = (eneg ? -e : e) + 1023;
    uint64_t bits = (static_cast<uint64_t>(biased) & 0x7FF) << 52 | mant;
    if (neg)
        bits |= 1ULL << 63;
    double v;
    std::memcpy(&v, &bits, sizeof v);
    *out = v;
}

int check_int_text(const char *text)
{
    const char *p = skip_blanks(text);
    if (*p == '+' || *p == '-')
        ++p;
    if (!is_digit(*p))
        return 2;
    while (is_digit(*p))
        ++p;
    return *p == '\0' ? 0 : 1;
}
