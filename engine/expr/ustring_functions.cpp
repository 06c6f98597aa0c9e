// Unicode text functions of expressions: lengths, substrings and positions
// by character or display column, searching, trimming, repairs, escapes,
// and the locale-sensitive case, title, normalization and word functions.
//
// A character is a valid UTF-8 sequence; every other byte is a character of
// its own. Display columns: 2 from U+2E80 on (U+FFFD excepted), else 1.
// Positions that ustrpos, ustrrpos and ustrreplace work with count
// characters, so a character above U+FFFF is one position like any other.
// No function prints; invalid arguments give the empty result, 0 or -1.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/expr/opcodes.h"
#include "engine/expr/string_family.h"
#include "engine/system/unicode_text.h"
#include "engine/system/utf8.h"

namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr char32_t kWideFrom = 0x2E80;
constexpr int kHexChars = 200;          // characters ustrtohex shows
constexpr size_t kNameChars = 32;       // characters of a name
constexpr size_t kNameBytes = 128;      // bytes of a name
constexpr size_t kReadMax = 2047;       // bytes of a name argument read
constexpr size_t kLocaleMax = 2047;     // bytes of a case-mapping locale read
constexpr size_t kNameArgMax = 5286;    // bytes of a collation locale or encoding read
constexpr int kArgsMax = UTEXT_COLLATOR_ATTRS;
constexpr size_t kNormMax = 99;         // bytes of a normalization form read
constexpr size_t kUnescapeMax = 2044;   // bytes of an unescaped result
constexpr size_t kFixRepMax = 4;        // bytes of the replacement read
constexpr char kNameSpecials[] = "\\!@#$%^&*()-+=[]{}:;,'\"~<>?/|.";

// The characters of one text: byte offset where each starts (plus the end),
// code point (-1 for an invalid byte). Kept between calls so a loop over
// observations allocates nothing once warm.
struct Chars {
    std::vector<int64_t> start;
    std::vector<int32_t> cp;
    int64_t invalid = 0;
    size_t count() const { return cp.size(); }
};

void split(Chars &c, std::string_view s) {
    c.start.clear();
    c.cp.clear();
    c.invalid = 0;
    size_t i = 0;
    while (i < s.size()) {
        int cp = -1, nb = 1;
        int avail = static_cast<int>(std::min<size_t>(s.size() - i, 4));
        if (utf8_decode_first(s.data() + i, avail, &cp, &nb) < 0 || nb < 1) {
            cp = -1;
            nb = 1;
            ++c.invalid;
        }
        c.start.push_back(static_cast<int64_t>(i));
        c.cp.push_back(cp);
        i += static_cast<size_t>(nb);
    }
    c.start.push_back(static_cast<int64_t>(s.size()));
}

Chars &chars_of(std::string_view s, int slot = 0) {
    static Chars pool[2];
    split(pool[slot], s);
    return pool[slot];
}

int width_of(int32_t cp) { return cp >= static_cast<int32_t>(kWideFrom) && cp != static_cast<int32_t>(kReplacement) ? 2 : 1; }

// Characters [first, first + n) as bytes.
std::string_view char_range(std::string_view s, const Chars &c, size_t first, size_t n) {
    if (n == 0 || first >= c.count()) return {};
    size_t last = std::min(first + n, c.count());
    return s.substr(static_cast<size_t>(c.start[first]), static_cast<size_t>(c.start[last] - c.start[first]));
}

std::string_view usubstr(std::string_view s, int32_t n1, int32_t n2) {
    Chars &c = chars_of(s);
    int64_t count = static_cast<int64_t>(c.count());
    if (count == static_cast<int64_t>(s.size())) return strfn_substr(s, n1, n2);
    if (n1 == 0 || n1 < -count || n1 > count || n2 < 1) return {};
    int64_t start = n1 < 0 ? count + n1 + 1 : n1;
    int64_t take = std::min<int64_t>(n2, count - start + 1);
    return char_range(s, c, static_cast<size_t>(start - 1), static_cast<size_t>(take));
}

std::string_view uright(std::string_view s, double x) {
    if (strfn_missing(x)) return s;
    int32_t n = strfn_position(x);
    if (n <= 0) return {};
    Chars &c = chars_of(s);
    if (static_cast<size_t>(n) >= c.count()) return s;
    return char_range(s, c, c.count() - static_cast<size_t>(n), static_cast<size_t>(n));
}

int64_t columns(const Chars &c) {
    int64_t w = 0;
    for (int32_t cp : c.cp) w += width_of(cp);
    return w;
}

// Characters from index first whose columns fit in ncols.
size_t fitting(const Chars &c, size_t first, int64_t ncols) {
    size_t k = first;
    int64_t used = 0;
    while (k < c.count() && used + width_of(c.cp[k]) <= ncols) used += width_of(c.cp[k++]);
    return k - first;
}

std::string_view udsubstr(std::string_view s, int32_t n1, int32_t n2) {
    Chars &c = chars_of(s);
    if (columns(c) == static_cast<int64_t>(s.size())) return strfn_substr(s, n1, n2);
    int64_t count = static_cast<int64_t>(c.count());
    if (n1 == 0 || n1 > count || n1 < -count || n2 <= 0) return {};
    size_t first = static_cast<size_t>(n1 < 0 ? count + n1 : n1 - 1);
    return char_range(s, c, first, fitting(c, first, n2));
}

std::string_view left_columns(std::string_view s, int32_t n) {
    if (n <= 0) return {};
    Chars &c = chars_of(s);
    return char_range(s, c, 0, fitting(c, 0, n));
}

std::string_view right_columns(std::string_view s, int32_t n) {
    if (n <= 0) return {};
    Chars &c = chars_of(s);
    size_t k = c.count();
    int64_t used = 0;
    while (k > 0 && used + width_of(c.cp[k - 1]) <= n) used += width_of(c.cp[--k]);
    return char_range(s, c, k, c.count() - k);
}

double char_index_of_column(std::string_view s, int32_t n) {
    if (n <= 0) return -1;
    Chars &c = chars_of(s);
    int64_t total = 0;
    for (size_t k = 0; k < c.count(); ++k) {
        total += width_of(c.cp[k]);
        if (total >= n) return static_cast<double>(k + 1);
    }
    return -1;
}

// Index of the character holding byte offset b.
size_t char_holding(const Chars &c, int64_t b) {
    auto it = std::upper_bound(c.start.begin(), c.start.end() - 1, b);
    return static_cast<size_t>(it - c.start.begin()) - 1;
}

std::string_view ubsubstr(std::string_view s, int32_t n1, int32_t n2) {
    std::string_view r = strfn_substr(s, n1, n2);
    if (r.empty()) return r;
    size_t a = static_cast<size_t>(r.data() - s.data());
    size_t b = a + r.size();
    if (b < s.size() && (static_cast<unsigned char>(s[b]) & 0xC0) == 0x80) {
        Chars &c = chars_of(s);
        size_t st = static_cast<size_t>(c.start[char_holding(c, static_cast<int64_t>(b))]);
        if (st > a) r = s.substr(a, st - a);
    }
    return r;
}

double byte_position(std::string_view s, double x, int which) {
    int32_t n = strfn_position(x);
    int64_t len = static_cast<int64_t>(s.size());
    Chars &c = chars_of(s);
    if (which == 2) {  // byteleftadj
        if (n <= 0 || len == 0) return -1;
        if (n >= len) return static_cast<double>(len);
        size_t k = char_holding(c, n - 1);
        if (c.start[k + 1] == n) return n;
        return c.start[k] == 0 ? -1 : static_cast<double>(c.start[k]);
    }
    if (n < 1 || n > len) return -1;
    size_t k = char_holding(c, n - 1);
    return which == 0 ? static_cast<double>(c.start[k] + 1) : static_cast<double>(c.start[k + 1]);
}

// Code points with invalid bytes as U+FFFD.
void code_points(std::u32string &out, const Chars &c) {
    out.clear();
    for (int32_t cp : c.cp) out += cp < 0 ? kReplacement : static_cast<char32_t>(cp);
}

void encode(std::string &out, std::u32string_view u) {
    out.clear();
    char buf[4];
    for (char32_t cp : u) {
        int n = 0;
        if (cp < 0x80) {
            buf[n++] = static_cast<char>(cp);
        } else if (cp < 0x800) {
            buf[n++] = static_cast<char>(0xC0 | (cp >> 6));
            buf[n++] = static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            buf[n++] = static_cast<char>(0xE0 | (cp >> 12));
            buf[n++] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            buf[n++] = static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            buf[n++] = static_cast<char>(0xF0 | (cp >> 18));
            buf[n++] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            buf[n++] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            buf[n++] = static_cast<char>(0x80 | (cp & 0x3F));
        }
        out.append(buf, static_cast<size_t>(n));
    }
}

struct Texts {
    std::u32string a, b, c, r;
    std::string out;
};
Texts &texts() {
    static Texts t;
    return t;
}

double upos(std::string_view s1, std::string_view s2, double x, bool has_n) {
    Texts &t = texts();
    code_points(t.a, chars_of(s1, 0));
    code_points(t.b, chars_of(s2, 1));
    if (t.b.empty()) return 0;
    int32_t n = has_n ? strfn_position(x) : 1;
    if (n <= 0) n = 1;
    if (static_cast<size_t>(n) > t.a.size()) return 0;
    size_t at = t.a.find(t.b, static_cast<size_t>(n - 1));
    return at == std::u32string::npos ? 0 : static_cast<double>(at + 1);
}

double urpos(std::string_view s1, std::string_view s2, double x, bool has_n) {
    Texts &t = texts();
    code_points(t.a, chars_of(s1, 0));
    code_points(t.b, chars_of(s2, 1));
    if (t.b.empty()) return 0;
    int64_t n = has_n ? strfn_position(x) : static_cast<int64_t>(t.a.size());
    if (n <= 0) return 0;
    n = std::min<int64_t>(n, static_cast<int64_t>(t.a.size()));
    if (static_cast<size_t>(n) < t.b.size()) return 0;
    size_t at = t.a.rfind(t.b, static_cast<size_t>(n) - t.b.size());
    return at == std::u32string::npos ? 0 : static_cast<double>(at + 1);
}

const std::string &ureplace(std::string_view s, std::string_view s1, std::string_view s2, double x) {
    Texts &t = texts();
    code_points(t.a, chars_of(s, 0));
    code_points(t.b, chars_of(s1, 1));
    code_points(t.c, chars_of(s2, 1));
    bool all = strfn_missing(x);
    int64_t limit = all ? 0 : strfn_position(x);
    std::u32string &r = t.r;
    r.clear();
    if (t.b.empty() || (!all && limit <= 0)) {
        encode(t.out, t.a);
        return t.out;
    }
    int64_t done = 0;
    size_t i = 0;
    while (i < t.a.size()) {
        size_t at = t.a.find(t.b, i);
        if (at == std::u32string::npos || (!all && done >= limit)) break;
        r.append(t.a, i, at - i);
        r += t.c;
        i = at + t.b.size();
        ++done;
    }
    r.append(t.a, i, std::u32string::npos);
    encode(t.out, r);
    return t.out;
}

std::string_view utrim(std::string_view s, bool left, bool right) {
    int len = static_cast<int>(s.size());
    int a = left ? utf8_ltrim_offset(s.data(), len) : 0;
    int b = right ? utf8_rtrim_len(s.data(), len) : len;
    if (a < 0 || b < 0 || b <= a) return {};
    return s.substr(static_cast<size_t>(a), static_cast<size_t>(b - a));
}

const std::string &ufix(std::string_view s, const StrValue *rep_value) {
    Texts &t = texts();
    std::string rep = "\xEF\xBF\xBD";
    if (rep_value != nullptr) {
        std::string_view r = strfn_view(rep_value);
        r = r.substr(0, std::min(r.size(), kFixRepMax));
        int cp = -1, nb = 0;
        if (r.empty())
            rep.clear();
        else if (utf8_decode_first(r.data(), static_cast<int>(r.size()), &cp, &nb) == 0 && nb <= 3)
            rep.assign(r.substr(0, static_cast<size_t>(nb)));
    }
    Chars &c = chars_of(s);
    t.out.clear();
    for (size_t k = 0; k < c.count(); ++k) {
        if (c.cp[k] < 0)
            t.out += rep;
        else
            t.out.append(s.substr(static_cast<size_t>(c.start[k]), static_cast<size_t>(c.start[k + 1] - c.start[k])));
    }
    return t.out;
}

const std::string &utohex(std::string_view s, double x, bool has_n) {
    Texts &t = texts();
    t.out.clear();
    int32_t n = has_n ? strfn_position(x) : 1;
    if (n <= 0) n = 1;
    Chars &c = chars_of(s);
    if (static_cast<size_t>(n) > c.count()) return t.out;
    char buf[16];
    for (size_t k = static_cast<size_t>(n - 1), shown = 0; k < c.count() && shown < kHexChars; ++k, ++shown) {
        int32_t cp = c.cp[k] < 0 ? static_cast<int32_t>(kReplacement) : c.cp[k];
        std::snprintf(buf, sizeof buf, cp > 0xFFFF ? "\\U%08x" : "\\u%04x", static_cast<unsigned>(cp));
        t.out += buf;
    }
    return t.out;
}

const std::string &utoname(std::string_view s, bool prefix) {
    Texts &t = texts();
    t.out.clear();
    s = s.substr(0, std::min(s.size(), kReadMax));
    s = s.substr(0, std::min(s.size(), s.find('\0')));
    Chars &c = chars_of(s);
    size_t nchars = 0;
    if (prefix && !s.empty() && s[0] >= '0' && s[0] <= '9') {
        t.out += '_';
        ++nchars;
    }
    for (size_t k = 0; k < c.count() && nchars < kNameChars; ++k) {
        std::string_view ch = s.substr(static_cast<size_t>(c.start[k]), static_cast<size_t>(c.start[k + 1] - c.start[k]));
        int32_t cp = c.cp[k];
        // White space is neither a letter nor a digit: the class test
        // turns it into an underscore too.
        bool underscore = cp < 0 || std::strchr(kNameSpecials, ch[0]) != nullptr || !unicode_char_class(cp, UCC_ALNUM);
        size_t need = underscore ? 1 : ch.size();
        if (t.out.size() + need > kNameBytes) break;
        if (underscore)
            t.out += '_';
        else
            t.out.append(ch);
        ++nchars;
    }
    return t.out;
}

StrValue *uchar_of(double x) {
    if (strfn_missing(x) || x < 0 || x > 0x10FFFF) return strtemp_empty();
    int cp = static_cast<int>(x);
    if (cp == 0) {
        char nul = 0;
        return strfn_make(STRVAL_KIND_BINARY, &nul, 1);
    }
    if (cp >= 0xD800 && cp <= 0xDFFF) return strtemp_empty();
    std::string &out = texts().out;
    encode(out, std::u32string(1, static_cast<char32_t>(cp)));
    return strfn_make(STRVAL_KIND_TEXT, out);
}

std::string bounded(const StrValue *v, size_t max) {
    std::string_view s = strfn_view(v);
    s = s.substr(0, std::min(s.size(), max));
    return std::string(s.substr(0, std::min(s.size(), s.find('\0'))));
}

// A text result ends at its first NUL; a binary argument keeps its kind.
StrValue *text_result(int kind, std::string_view s) {
    if (kind == STRVAL_KIND_TEXT) s = s.substr(0, std::min(s.size(), s.find('\0')));
    return strfn_make(kind, s);
}

struct Shape {
    int op;
    int8_t ns, nn;
};

constexpr Shape kShapes[] = {
    {EXOP_ULENGTH, 1, 0},          {EXOP_USTRINVALIDCNT, 1, 0},  {EXOP_UDSTRLEN, 1, 0},
    {EXOP_USUBSTR, 1, 2},          {EXOP_USTRLEFT, 1, 1},        {EXOP_USTRRIGHT, 1, 1},
    {EXOP_UDSUBSTR, 1, 2},         {EXOP_STRINGLEFTCOL, 1, 1},   {EXOP_STRINGRIGHTCOL, 1, 1},
    {EXOP_STRINGCHARIDXOFCOL, 1, 1}, {EXOP_UBSUBSTR, 1, 2},      {EXOP_BYTE_TO_CHARLEAD, 1, 1},
    {EXOP_BYTE_TO_CHAREND, 1, 1},  {EXOP_BYTELEFTADJ, 1, 1},     {EXOP_USTRPOS_2, 2, 0},
    {EXOP_USTRPOS_3, 2, 1},        {EXOP_USTRRPOS_2, 2, 0},      {EXOP_USTRRPOS_3, 2, 1},
    {EXOP_USTRREPLACE, 3, 1},      {EXOP_USTRREVERSE, 1, 0},     {EXOP_USTRTRIM, 1, 0},
    {EXOP_USTRLTRIM, 1, 0},        {EXOP_USTRRTRIM, 1, 0},       {EXOP_USTRFIX_1, 1, 0},
    {EXOP_USTRFIX_2, 2, 0},        {EXOP_USTRTOHEX_1, 1, 0},     {EXOP_USTRTOHEX_2, 1, 1},
    {EXOP_USTRUNESCAPE, 1, 0},     {EXOP_USTRTONAME_1, 1, 0},    {EXOP_USTRTONAME_2, 1, 1},
    {EXOP_UCHAR, 0, 1},            {EXOP_UISLETTER, 1, 0},       {EXOP_UISDIGIT, 1, 0},
    {EXOP_USTRUPPER_1, 1, 0},      {EXOP_USTRUPPER_2, 2, 0},     {EXOP_USTRLOWER_1, 1, 0},
    {EXOP_USTRLOWER_2, 2, 0},      {EXOP_USTRTITLE_1, 1, 0},     {EXOP_USTRTITLE_2, 2, 0},
    {EXOP_USTRNORMALIZE, 2, 0},    {EXOP_USTRWORDCOUNT_1, 1, 0}, {EXOP_USTRWORDCOUNT_2, 2, 0},
    {EXOP_USTRWORD_2, 1, 1},       {EXOP_USTRWORD_3, 2, 1},      {EXOP_USTRSORTKEY_1, 1, 0},
    {EXOP_USTRSORTKEY_2, 2, 0},    {EXOP_USTRCOMPARE_2, 2, 0},   {EXOP_USTRCOMPARE_3, 3, 0},
    {EXOP_USTRCOMPAREEX, 3, 7},    {EXOP_USTRSORTKEYEX, 2, 7},   {EXOP_COLLATORVERSION, 1, 0},
    {EXOP_COLLATORLOCALE, 1, 1},   {EXOP_WORDBREAKLOCALE, 1, 1}, {EXOP_USTRFROM, 2, 1},
    {EXOP_USTRTO, 2, 1},
};

const Shape *shape_of(int op) {
    for (const Shape &s : kShapes)
        if (s.op == op) return &s;
    return nullptr;
}

}  // namespace

bool ustrfn_has(int op) { return shape_of(op) != nullptr; }

void ustrfn_step(ExprFrame &f, int op, int &) {
    const Shape *sh = shape_of(op);
    if (!f.need_str(sh->ns) || !f.need(sh->nn)) return;
    StrValue *s[3] = {};
    double x[kArgsMax] = {};
    for (int i = 0; i < sh->ns; ++i) s[i] = strfn_pop(f);
    for (int i = 0; i < sh->nn; ++i) x[i] = f.num[--f.nn];
    std::string_view v = sh->ns ? strfn_view(s[0]) : std::string_view();
    int kind = sh->ns ? strval_kind(s[0]) : STRVAL_KIND_TEXT;
    bool numeric = false;
    double num = 0;
    StrValue *r = nullptr;
    std::string work;
    switch (op) {
    case EXOP_ULENGTH:
        numeric = true;
        num = static_cast<double>(chars_of(v).count());
        break;
    case EXOP_USTRINVALIDCNT:
        numeric = true;
        num = static_cast<double>(chars_of(v).invalid);
        break;
    case EXOP_UDSTRLEN:
        numeric = true;
        num = static_cast<double>(columns(chars_of(v)));
        break;
    case EXOP_USUBSTR:
        r = strfn_make(kind, usubstr(v, strfn_position(x[0]), strfn_position(x[1])));
        break;
    case EXOP_USTRLEFT:
        r = strfn_make(kind, usubstr(v, 1, strfn_position(x[0])));
        break;
    case EXOP_USTRRIGHT:
        r = strfn_make(kind, uright(v, x[0]));
        break;
    case EXOP_UDSUBSTR:
        r = strfn_make(kind, udsubstr(v, strfn_position(x[0]), strfn_position(x[1])));
        break;
    case EXOP_STRINGLEFTCOL:
        r = strfn_make(kind, left_columns(v, strfn_position(x[0])));
        break;
    case EXOP_STRINGRIGHTCOL:
        r = strfn_make(kind, right_columns(v, strfn_position(x[0])));
        break;
    case EXOP_STRINGCHARIDXOFCOL:
        numeric = true;
        num = char_index_of_column(v, strfn_position(x[0]));
        break;
    case EXOP_UBSUBSTR:
        r = strfn_make(kind, ubsubstr(v, strfn_position(x[0]), strfn_position(x[1])));
        break;
    case EXOP_BYTE_TO_CHARLEAD:
    case EXOP_BYTE_TO_CHAREND:
    case EXOP_BYTELEFTADJ:
        numeric = true;
        num = byte_position(v, x[0], op == EXOP_BYTE_TO_CHARLEAD ? 0 : op == EXOP_BYTE_TO_CHAREND ? 1 : 2);
        break;
    case EXOP_USTRPOS_2:
    case EXOP_USTRPOS_3:
        numeric = true;
        num = upos(v, strfn_view(s[1]), x[0], op == EXOP_USTRPOS_3);
        break;
    case EXOP_USTRRPOS_2:
    case EXOP_USTRRPOS_3:
        numeric = true;
        num = urpos(v, strfn_view(s[1]), x[0], op == EXOP_USTRRPOS_3);
        break;
    case EXOP_USTRREPLACE:
        r = strfn_make_auto(ureplace(v, strfn_view(s[1]), strfn_view(s[2]), x[0]));
        break;
    case EXOP_USTRREVERSE: {
        Texts &t = texts();
        code_points(t.a, chars_of(v));
        std::reverse(t.a.begin(), t.a.end());
        encode(t.out, t.a);
        r = strfn_make(kind, t.out);
        break;
    }
    case EXOP_USTRTRIM:
    case EXOP_USTRLTRIM:
    case EXOP_USTRRTRIM:
        r = strfn_make(kind, utrim(v, op != EXOP_USTRRTRIM, op != EXOP_USTRLTRIM));
        break;
    case EXOP_USTRFIX_1:
    case EXOP_USTRFIX_2:
        r = strfn_make(kind, ufix(v, op == EXOP_USTRFIX_2 ? s[1] : nullptr));
        break;
    case EXOP_USTRTOHEX_1:
    case EXOP_USTRTOHEX_2:
        r = strfn_make(STRVAL_KIND_TEXT, utohex(v, x[0], op == EXOP_USTRTOHEX_2));
        break;
    case EXOP_USTRUNESCAPE:
        if (utext_unescape(work, v) != 0 || work.size() > kUnescapeMax) work.clear();
        r = strfn_make_auto(work);
        break;
    case EXOP_USTRTONAME_1:
    case EXOP_USTRTONAME_2:
        r = strfn_make(STRVAL_KIND_TEXT, utoname(v, op == EXOP_USTRTONAME_1 || x[0] != 0));
        break;
    case EXOP_UCHAR:
        r = uchar_of(x[0]);
        break;
    case EXOP_UISLETTER:
    case EXOP_UISDIGIT:
        numeric = true;
        num = v.empty() ? 0
              : op == EXOP_UISLETTER
                  ? utf8_first_is_letter(v.data(), static_cast<int>(std::min<size_t>(v.size(), 4)))
                  : utf8_first_is_digit(v.data(), static_cast<int>(std::min<size_t>(v.size(), 4)));
        break;
    case EXOP_USTRUPPER_1:
    case EXOP_USTRUPPER_2:
    case EXOP_USTRLOWER_1:
    case EXOP_USTRLOWER_2:
    case EXOP_USTRTITLE_1:
    case EXOP_USTRTITLE_2: {
        bool with_loc = op == EXOP_USTRUPPER_2 || op == EXOP_USTRLOWER_2 || op == EXOP_USTRTITLE_2;
        std::string loc = with_loc ? bounded(s[1], kLocaleMax) : std::string();
        char which = op == EXOP_USTRUPPER_1 || op == EXOP_USTRUPPER_2   ? 'u'
                     : op == EXOP_USTRLOWER_1 || op == EXOP_USTRLOWER_2 ? 'l'
                                                                         : 't';
        if (utext_case(work, v, which, loc.c_str()) != 0) work.clear();
        r = text_result(kind, work);
        break;
    }
    case EXOP_USTRNORMALIZE:
        if (utext_normalize(work, v, bounded(s[1], kNormMax).c_str()) != 0) work.clear();
        r = kind == STRVAL_KIND_BINARY ? strfn_make(kind, work) : strfn_make_auto(work);
        break;
    case EXOP_USTRWORDCOUNT_1:
    case EXOP_USTRWORDCOUNT_2:
    case EXOP_USTRWORD_2:
    case EXOP_USTRWORD_3: {
        bool with_loc = op == EXOP_USTRWORDCOUNT_2 || op == EXOP_USTRWORD_3;
        std::string loc = with_loc ? bounded(s[1], kLocaleMax) : std::string();
        static std::vector<std::string> words;
        int rc = utext_words(words, v, loc.c_str());
        if (op == EXOP_USTRWORDCOUNT_1 || op == EXOP_USTRWORDCOUNT_2) {
            numeric = true;
            num = rc != 0 ? -1 : static_cast<double>(words.size());
            break;
        }
        int32_t n = strfn_missing(x[0]) ? 0 : strfn_position(x[0]);
        int64_t count = static_cast<int64_t>(words.size());
        std::string_view w;
        if (rc == 0 && n != 0 && n <= count && n >= -count)
            w = words[static_cast<size_t>(n > 0 ? n - 1 : count + n)];
        r = kind == STRVAL_KIND_BINARY ? strfn_make(kind, w) : strfn_make_auto(w);
        break;
    }
    case EXOP_USTRSORTKEY_1:
    case EXOP_USTRSORTKEY_2:
    case EXOP_USTRSORTKEYEX: {
        std::string loc = op == EXOP_USTRSORTKEY_1 ? std::string() : bounded(s[1], kNameArgMax);
        int attrs[kArgsMax];
        for (int i = 0; i < kArgsMax; ++i) attrs[i] = strfn_position(x[i]);
        if (utext_sortkey(work, v, loc.c_str(), op == EXOP_USTRSORTKEYEX ? attrs : nullptr) != 0) work.clear();
        r = strfn_make(STRVAL_KIND_TEXT, work);
        break;
    }
    case EXOP_USTRCOMPARE_2:
    case EXOP_USTRCOMPARE_3:
    case EXOP_USTRCOMPAREEX: {
        std::string loc = op == EXOP_USTRCOMPARE_2 ? std::string() : bounded(s[2], kNameArgMax);
        int attrs[kArgsMax];
        for (int i = 0; i < kArgsMax; ++i) attrs[i] = strfn_position(x[i]);
        numeric = true;
        num = utext_compare(v, strfn_view(s[1]), loc.c_str(), op == EXOP_USTRCOMPAREEX ? attrs : nullptr);
        break;
    }
    case EXOP_COLLATORVERSION:
    case EXOP_COLLATORLOCALE:
    case EXOP_WORDBREAKLOCALE: {
        std::string loc = bounded(s[0], kNameArgMax);
        int type = strfn_position(x[0]);
        int rc = op == EXOP_COLLATORVERSION  ? utext_collator_version(work, loc.c_str())
                 : op == EXOP_COLLATORLOCALE ? utext_collator_locale(work, loc.c_str(), type)
                                             : utext_wordbreak_locale(work, loc.c_str(), type);
        if (rc != 0) work.clear();
        r = strfn_make(STRVAL_KIND_TEXT, work);
        break;
    }
    case EXOP_USTRFROM:
    case EXOP_USTRTO: {
        std::string enc = bounded(s[1], kNameArgMax);
        int mode = strfn_position(x[0]);
        int rc = op == EXOP_USTRTO ? utext_convert_to(work, v, enc.c_str(), mode)
                                   : utext_convert_from(work, v, enc.c_str(), mode);
        if (rc != 0) work.clear();
        r = kind == STRVAL_KIND_BINARY ? strfn_make(kind, work) : strfn_make_auto(work);
        break;
    }
    default:
        break;
    }
    for (int i = 0; i < sh->ns; ++i) strtemp_free(s[i]);
    if (numeric)
        f.push(num);
    else
        f.push_str(r);
}
