// Byte-string functions of expressions, and the door of the string family.
//
// Lengths and positions count bytes, case changes touch only A-Z and a-z,
// a blank is byte 32 only and words are runs of non-blank bytes. Both value
// forms are served, so long and binary strL values work too. Results keep
// the kind of the first string argument. No function prints; invalid
// arguments give the empty string, 0 or "."; only memory failure stops an
// evaluation.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "engine/expr/expr_families.h"
#include "engine/expr/num_convert.h"
#include "engine/expr/num_round.h"
#include "engine/expr/opcodes.h"
#include "engine/expr/string_family.h"
#include "engine/interp/number_text.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/var_lookup.h"
#include "engine/output/display_format.h"
#include "engine/output/number_format.h"
#include "engine/output/text_ops.h"
#include "engine/syntax/tsop.h"
#include "engine/system/numeric_limits.h"
#include "engine/system/settings.h"
#include "engine/system/utf8.h"

namespace {

constexpr double kDot = MissingValue::DOUBLE_DOT;
constexpr int kCopyMax = 2047;          // bytes abbrev, real, fmtwidth read
constexpr int kCharZeroVersion = 1300;  // char(0) is a NUL byte from here on

// Popped arguments in argument order, released when the handler ends
// unless taken as the result.
struct Args {
    ExprFrame &f;
    StrValue *s[4] = {};
    double x[4] = {};
    int ns = 0;
    bool ok = false;

    Args(ExprFrame &fr, int nstr, int nnum) : f(fr) {
        if (!f.need_str(nstr) || !f.need(nnum)) return;
        for (int i = 0; i < nstr; ++i) s[i] = f.str[f.ns - 1 - i];
        f.ns -= nstr;
        ns = nstr;
        for (int i = 0; i < nnum; ++i) x[i] = f.num[f.nn - 1 - i];
        f.nn -= nnum;
        ok = true;
    }
    ~Args() {
        for (int i = 0; i < ns; ++i)
            if (s[i]) strtemp_free(s[i]);
    }
    Args(const Args &) = delete;
    Args &operator=(const Args &) = delete;
    std::string_view v(int i) const { return strfn_view(s[i]); }
    int kind(int i) const { return strval_kind(s[i]); }
    StrValue *take(int i) {
        StrValue *r = s[i];
        s[i] = nullptr;
        return r;
    }
};

// A scratch buffer reused by every call, so a per-observation loop makes
// no allocation beyond its result.
std::string &scratch() {
    static std::string buf;
    buf.clear();
    return buf;
}

bool is_upper(unsigned char c) { return c >= 'A' && c <= 'Z'; }
bool is_lower(unsigned char c) { return c >= 'a' && c <= 'z'; }
bool is_letter(unsigned char c) { return is_upper(c) || is_lower(c); }

double str_pos(std::string_view s1, std::string_view s2) {
    if (s1.empty()) return 0;
    if (s2.empty()) return 1;
    size_t at = s1.find(s2);
    return at == std::string_view::npos ? 0 : static_cast<double>(at + 1);
}

double str_rpos(std::string_view s1, std::string_view s2) {
    if (s1.empty()) return 0;
    if (s2.empty()) return static_cast<double>(s1.size());
    size_t at = s1.rfind(s2);
    return at == std::string_view::npos ? 0 : static_cast<double>(at + 1);
}

double index_not(std::string_view s1, std::string_view s2) {
    if (s1.empty()) return 0;
    if (s2.empty()) return 1;
    size_t at = s1.find_first_not_of(s2);
    return at == std::string_view::npos ? 0 : static_cast<double>(at + 1);
}

void change_case(std::string &out, std::string_view s, bool to_upper) {
    out.assign(s);
    for (char &c : out) {
        unsigned char b = static_cast<unsigned char>(c);
        if (to_upper ? is_lower(b) : is_upper(b)) c = static_cast<char>(b ^ 0x20);
    }
}

// Every byte that is not an ASCII letter starts a new word; the text ends
// at its length or first NUL.
void proper_case(std::string &out, std::string_view s) {
    out.assign(s);
    bool after_letter = false;
    for (char &c : out) {
        unsigned char b = static_cast<unsigned char>(c);
        if (b == 0) break;
        if (is_upper(b)) b = static_cast<unsigned char>(b + 32);
        if (is_lower(b) && !after_letter) b = static_cast<unsigned char>(b - 32);
        after_letter = is_letter(b);
        c = static_cast<char>(b);
    }
}

std::string_view trim_view(std::string_view s, bool left, bool right) {
    size_t a = 0, b = s.size();
    if (left)
        while (a < b && s[a] == ' ') ++a;
    if (right)
        while (b > a && s[b - 1] == ' ') --b;
    return s.substr(a, b - a);
}

void inner_trim(std::string &out, std::string_view s) {
    size_t a = 0, b = s.size();
    while (a < b && s[a] == ' ') ++a;
    while (b > a && s[b - 1] == ' ') --b;
    out.assign(s.substr(0, a));
    for (size_t i = a; i < b; ++i) {
        if (s[i] == ' ' && out.back() == ' ') continue;
        out += s[i];
    }
    out.append(s.substr(b));
}

int word_count(std::string_view s) {
    int n = 0;
    bool in_word = false;
    for (char c : s) {
        bool blank = c == ' ';
        if (!blank && !in_word) ++n;
        in_word = !blank;
    }
    return n;
}

std::string_view word_at(std::string_view s, double x) {
    int32_t n = double_to_long_code(x);
    if (n == 0 || n >= MissingValue::LONG_DOT || n <= -2147483647 - 1) return {};
    // The words as [start, end) pairs, walked from the wanted side.
    int want = n > 0 ? n : -n;
    int seen = 0;
    if (n > 0) {
        size_t i = 0;
        while (i < s.size()) {
            while (i < s.size() && s[i] == ' ') ++i;
            if (i >= s.size()) break;
            size_t start = i;
            while (i < s.size() && s[i] != ' ') ++i;
            if (++seen == want) return s.substr(start, i - start);
        }
    } else {
        size_t i = s.size();
        while (i > 0) {
            while (i > 0 && s[i - 1] == ' ') --i;
            if (i == 0) break;
            size_t end = i;
            while (i > 0 && s[i - 1] != ' ') --i;
            if (++seen == want) return s.substr(i, end - i);
        }
    }
    return {};
}

// subinstr and subinword: the replacement count, or -1 when nothing
// changes (the result is s1 itself).
int64_t substitute(std::string &out, std::string_view s1, std::string_view s2, std::string_view s3,
                   double n, bool words) {
    if (s2.empty() || n < 0) return -1;
    bool no_limit = strfn_missing(n);
    double limit = no_limit ? 0 : std::trunc(n);
    int64_t count = 0;
    out.clear();
    size_t i = 0;
    bool word_start = true;
    bool s3_ends_blank = !s3.empty() && s3.back() == ' ';
    while (i < s1.size()) {
        if (!no_limit && static_cast<double>(count) >= limit) break;
        bool hit = s1.size() - i >= s2.size() && s1.compare(i, s2.size(), s2) == 0;
        if (hit && words) {
            size_t end = i + s2.size();
            hit = word_start && (end == s1.size() || s1[end] == ' ');
        }
        if (hit) {
            out.append(s3);
            i += s2.size();
            ++count;
            word_start = s3_ends_blank;
            continue;
        }
        word_start = s1[i] == ' ';
        out += s1[i++];
    }
    if (count == 0) return -1;
    out.append(s1.substr(i));
    return count;
}

// strmatch: "*" any run, "?" one character (a UTF-8 sequence or one
// invalid byte), a backslash quotes "*", "?" and itself. The latest "*"
// takes one more character whenever the rest fails.
bool pattern_match(std::string_view s, std::string_view pat) {
    if (s == pat) return true;
    size_t t = 0, p = 0;
    size_t star_p = std::string_view::npos, star_t = 0;
    auto char_len = [&](size_t at) {
        int cp = 0, nb = 1;
        if (utf8_decode_first(s.data() + at, static_cast<int>(std::min<size_t>(s.size() - at, 4)), &cp, &nb) < 0 ||
            nb < 1)
            nb = 1;
        return static_cast<size_t>(nb);
    };
    while (t < s.size()) {
        if (p < pat.size()) {
            char pc = pat[p];
            if (pc == '*') {
                star_p = ++p;
                star_t = t;
                continue;
            }
            if (pc == '?') {
                ++p;
                t += char_len(t);
                continue;
            }
            char lit = pc;
            size_t step = 1;
            if (pc == '\\' && p + 1 < pat.size() && (pat[p + 1] == '*' || pat[p + 1] == '?' || pat[p + 1] == '\\')) {
                lit = pat[p + 1];
                step = 2;
            }
            if (lit == s[t]) {
                p += step;
                ++t;
                continue;
            }
        }
        if (star_p == std::string_view::npos) return false;
        p = star_p;
        star_t += char_len(star_t);
        t = star_t;
    }
    while (p < pat.size() && pat[p] == '*') ++p;
    return p == pat.size();
}

bool push_kind(ExprFrame &f, int kind, std::string_view s) { return f.push_str(strfn_make(kind, s)); }

void plural(ExprFrame &f, Args &a, bool with_p) {
    double n = a.x[0];
    std::string_view s = a.v(0);
    if (n == 1 || n == -1) {
        f.push_str(a.take(0));
        return;
    }
    std::string &out = scratch();
    if (!with_p) {
        out.assign(s);
        out += 's';
        push_kind(f, a.kind(0), out);
        return;
    }
    std::string_view p = a.v(1);
    if (!p.empty() && p[0] == '+') {
        out.assign(s);
        out.append(p.substr(1));
        int kind = a.kind(0) == STRVAL_KIND_BINARY || a.kind(1) == STRVAL_KIND_BINARY ? STRVAL_KIND_BINARY
                                                                                        : STRVAL_KIND_TEXT;
        push_kind(f, kind, out);
    } else if (!p.empty() && p[0] == '-') {
        std::string_view end = p.substr(1);
        if (!end.empty() && s.size() >= end.size() && s.substr(s.size() - end.size()) == end)
            push_kind(f, a.kind(0), s.substr(0, s.size() - end.size()));
        else
            f.push_str(a.take(0));
    } else {
        f.push_str(a.take(1));
    }
}

// A C copy of at most kCopyMax bytes (binary data stops at a NUL).
std::string &bounded_copy(std::string_view v) {
    std::string &out = scratch();
    v = v.substr(0, std::min<size_t>(v.size(), kCopyMax));
    out.assign(v.substr(0, std::min(v.size(), v.find('\0'))));
    return out;
}

// The prefix as the parser writes it, or as typed (with its ".") when it is
// not an operator; the parser's messages are not shown.
std::string canonical_prefix(const std::string &prefix) {
    TsOp op{};
    OutputState saved = out_state_save();
    out_quiet_level = QUIET_CAPTURE;
    int rc = tsop_parse(&op, prefix.c_str());
    out_state_restore(saved);
    return rc == 0 ? std::string(tsop_format(&op, true)) : prefix + ".";
}

void abbrev(ExprFrame &f, Args &a) {
    std::string copy = bounded_copy(a.v(0));
    std::string text = trim_blanks(copy.data());
    if (!strfn_missing(a.x[0])) {
        int width = round_to_int_clamped(a.x[0]);
        // A time-series prefix ("l2d.") stays whole in its canonical form
        // ("L2D."); only the name is shortened.
        size_t dot = text.rfind('.');
        std::string prefix = dot == std::string::npos ? "" : canonical_prefix(text.substr(0, dot));
        std::string name = dot == std::string::npos ? text : text.substr(dot + 1);
        const char *short_name = abbrev_varname(name.c_str(), width);
        text = prefix + (short_name ? short_name : name.c_str());
    }
    if (text.size() > STRVAL_SHORT_MAX) text.resize(STRVAL_SHORT_MAX);
    push_kind(f, STRVAL_KIND_TEXT, text);
}

double real_of(std::string_view v) {
    std::string &text = bounded_copy(v);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    size_t lead = text.find_first_not_of(' ');
    if (lead == std::string::npos) return kDot;
    double x = kDot;
    if (text_to_double(text.c_str() + lead, &x, true) != 0) return kDot;
    return x;
}

void string_of(ExprFrame &f, double x, const StrValue *fmt_value) {
    std::string fmt = fmt_value ? std::string(bounded_copy(strfn_view(fmt_value))) : std::string("%9.0g");
    if (fmt_value && fmt_parse(fmt.c_str(), FMT_MODE_ANY, nullptr) != 0) {
        f.push_str(strtemp_empty());
        return;
    }
    uint8_t saved = dp_comma;
    dp_comma = 0;
    char buf[FMT_RESULT_MAX + 1];
    format_number_to(buf, fmt.c_str(), x);
    dp_comma = saved;
    const char *p = buf;
    while (*p == ' ') ++p;
    size_t n = std::min<size_t>(std::strlen(p), STRVAL_SHORT_MAX);
    f.push_str(strfn_make(STRVAL_KIND_TEXT, p, static_cast<int64_t>(n)));
}

double fmt_width_of(std::string_view v) {
    int w = fmt_width(bounded_copy(v).c_str());
    return w < 0 ? kDot : w;
}

StrValue *char_of(double x) {
    if (x == 0 && version_in_force >= kCharZeroVersion) {
        char nul = 0;
        return strfn_make(STRVAL_KIND_BINARY, &nul, 1);
    }
    if (x >= 1 && x < 256) {
        char c = static_cast<char>(static_cast<int>(x));
        return strfn_make(STRVAL_KIND_TEXT, &c, 1);
    }
    return strtemp_empty();
}

double in_range(const StrValue *z, const StrValue *a, const StrValue *b) {
    if (strval_len(z) == 0) return 0;
    if (strval_len(a) > 0 && strval_compare(a, z) > 0) return 0;
    if (strval_len(b) > 0 && strval_compare(z, b) > 0) return 0;
    return 1;
}

void in_list(ExprFrame &f, int &p) {
    int w = 0;
    if (!f.operand(p, &w)) return;
    if (w < 2 || !f.need_str(w)) {
        f.fail(ExprStatus::bad_code);
        return;
    }
    StrValue *z = f.str[f.ns - 1];
    double hit = 0;
    for (int i = 1; i < w && hit == 0; ++i)
        if (strval_compare(z, f.str[f.ns - 1 - i]) == 0) hit = 1;
    for (int i = 0; i < w; ++i) strtemp_free(f.str[f.ns - 1 - i]);
    f.ns -= w;
    f.push(hit);
}

struct Shape {
    int op;
    int8_t ns, nn;
};

// Arguments each opcode pops: strings, numbers.
constexpr Shape kShapes[] = {
    {EXOP_STRLEN, 1, 0},      {EXOP_SUBSTR, 1, 2},       {EXOP_STRPOS, 2, 0},
    {EXOP_FN_strrpos, 2, 0},  {EXOP_FN_indexnot, 2, 0},  {EXOP_FN_lower, 1, 0},
    {EXOP_FN_upper, 1, 0},    {EXOP_FN_proper, 1, 0},    {EXOP_FN_ltrim, 1, 0},
    {EXOP_FN_rtrim, 1, 0},    {EXOP_FN_trim, 1, 0},      {EXOP_FN_itrim, 1, 0},
    {EXOP_FN_reverse, 1, 0},  {EXOP_WORD, 1, 1},         {EXOP_FN_wordcount, 1, 0},
    {EXOP_SUBINSTR, 3, 1},    {EXOP_SUBINWORD, 3, 1},    {EXOP_PLURAL_2, 1, 1},
    {EXOP_PLURAL_3, 2, 1},    {EXOP_ABBREV, 1, 1},       {EXOP_FN_strsubdp, 1, 0},
    {EXOP_FN_char, 0, 1},     {EXOP_FN_real, 1, 0},      {EXOP_FN_fmtwidth, 1, 0},
    {EXOP_FN_match, 2, 0},    {EXOP_INRANGE_STR, 3, 0},
};

const Shape *shape_of(int op) {
    for (const Shape &s : kShapes)
        if (s.op == op) return &s;
    return nullptr;
}

bool byte_has(int op) { return op == EXOP_STRING || op == EXOP_INLIST_STR || shape_of(op) != nullptr; }

void byte_step(ExprFrame &f, int op, int &p) {
    if (op == EXOP_INLIST_STR) {
        in_list(f, p);
        return;
    }
    if (op == EXOP_STRING) {
        int w = 0;
        if (!f.operand(p, &w)) return;
        if (w != 1 && w != 2) {
            f.fail(ExprStatus::bad_code);
            return;
        }
        Args a(f, w - 1, 1);
        if (a.ok) string_of(f, a.x[0], w == 2 ? a.s[0] : nullptr);
        return;
    }
    const Shape *sh = shape_of(op);
    Args a(f, sh->ns, sh->nn);
    if (!a.ok) return;
    std::string &out = scratch();
    switch (op) {
    case EXOP_STRLEN:
        f.push(static_cast<double>(strval_len(a.s[0])));
        return;
    case EXOP_SUBSTR:
        push_kind(f, a.kind(0), strfn_substr(a.v(0), strfn_position(a.x[0]), strfn_position(a.x[1])));
        return;
    case EXOP_STRPOS:
        f.push(str_pos(a.v(0), a.v(1)));
        return;
    case EXOP_FN_strrpos:
        f.push(str_rpos(a.v(0), a.v(1)));
        return;
    case EXOP_FN_indexnot:
        f.push(index_not(a.v(0), a.v(1)));
        return;
    case EXOP_FN_lower:
    case EXOP_FN_upper:
        change_case(out, a.v(0), op == EXOP_FN_upper);
        push_kind(f, a.kind(0), out);
        return;
    case EXOP_FN_proper:
        // Always a new value: a literal of the program must not change.
        proper_case(out, a.v(0));
        push_kind(f, a.kind(0), out);
        return;
    case EXOP_FN_ltrim:
    case EXOP_FN_rtrim:
    case EXOP_FN_trim:
        push_kind(f, a.kind(0), trim_view(a.v(0), op != EXOP_FN_rtrim, op != EXOP_FN_ltrim));
        return;
    case EXOP_FN_itrim:
        inner_trim(out, a.v(0));
        push_kind(f, a.kind(0), out);
        return;
    case EXOP_FN_reverse:
        out.assign(a.v(0).rbegin(), a.v(0).rend());
        push_kind(f, a.kind(0), out);
        return;
    case EXOP_WORD:
        push_kind(f, a.kind(0), word_at(a.v(0), a.x[0]));
        return;
    case EXOP_FN_wordcount:
        f.push(word_count(a.v(0)));
        return;
    case EXOP_SUBINSTR:
    case EXOP_SUBINWORD: {
        int64_t count = substitute(out, a.v(0), a.v(1), a.v(2), a.x[0], op == EXOP_SUBINWORD);
        if (count < 0) {
            f.push_str(a.take(0));
            return;
        }
        int kind = a.kind(0) == STRVAL_KIND_BINARY || a.kind(2) == STRVAL_KIND_BINARY ? STRVAL_KIND_BINARY
                                                                                        : STRVAL_KIND_TEXT;
        push_kind(f, kind, out);
        return;
    }
    case EXOP_PLURAL_2:
    case EXOP_PLURAL_3:
        plural(f, a, op == EXOP_PLURAL_3);
        return;
    case EXOP_ABBREV:
        abbrev(f, a);
        return;
    case EXOP_FN_strsubdp:
        if (!dp_comma) {
            f.push_str(a.take(0));
            return;
        }
        out.assign(a.v(0));
        std::replace(out.begin(), out.end(), '.', ',');
        push_kind(f, a.kind(0), out);
        return;
    case EXOP_FN_char:
        f.push_str(char_of(a.x[0]));
        return;
    case EXOP_FN_real:
        f.push(real_of(a.v(0)));
        return;
    case EXOP_FN_fmtwidth:
        f.push(fmt_width_of(a.v(0)));
        return;
    case EXOP_FN_match:
        f.push(pattern_match(a.v(0), a.v(1)) ? 1 : 0);
        return;
    case EXOP_INRANGE_STR:
        f.push(in_range(a.s[0], a.s[1], a.s[2]));
        return;
    default:
        f.fail(ExprStatus::bad_code);
        return;
    }
}

}  // namespace

std::string_view strfn_substr(std::string_view s, int32_t n1, int32_t n2) {
    int64_t len = static_cast<int64_t>(s.size());
    if (n2 <= 0 || n1 == 0) return {};
    int64_t start = n1;
    if (start > len) return {};
    if (start < 0) {
        start = len + n1 + 1;
        if (start < 1) return {};
    }
    int64_t count = std::min<int64_t>(len - start + 1, n2);
    return s.substr(static_cast<size_t>(start - 1), static_cast<size_t>(count));
}

bool strfn_missing(double x) { return std::isnan(x) || x >= kDot; }

int32_t strfn_position(double x) {
    if (strfn_missing(x)) return 2147483647;
    x = std::trunc(x);
    if (x < -2147483648.0) return -2147483647 - 1;
    if (x > 2147483647.0) return 2147483647;
    return static_cast<int32_t>(x);
}

std::string_view strfn_view(const StrValue *v) {
    return {reinterpret_cast<const char *>(strval_data(v)), static_cast<size_t>(strval_len(v))};
}

StrValue *strfn_make(int kind, const char *p, int64_t n) {
    if (n <= 0) return kind == STRVAL_KIND_BINARY ? strtemp_from_bytes(STRVAL_KIND_BINARY, 0, nullptr) : strtemp_empty();
    if (n >= STRVAL_LEN_MAX) return nullptr;
    if (kind == STRVAL_KIND_BINARY) return strtemp_from_bytes(STRVAL_KIND_BINARY, static_cast<int32_t>(n), p);
    return strtemp_from_text(STRVAL_KIND_TEXT, static_cast<int32_t>(n + 1), p);
}

StrValue *strfn_make_auto(std::string_view s) {
    int kind = s.find('\0') == std::string_view::npos ? STRVAL_KIND_TEXT : STRVAL_KIND_BINARY;
    return strfn_make(kind, s);
}

bool string_fn_has(int op) {
    return byte_has(op) || namefn_has(op) || ustrfn_has(op) || regexfn_has(op) || filefn_has(op);
}

void string_fn_step(ExprFrame &f, int op, int &p) {
    if (byte_has(op))
        byte_step(f, op, p);
    else if (namefn_has(op))
        namefn_step(f, op, p);
    else if (ustrfn_has(op))
        ustrfn_step(f, op, p);
    else if (regexfn_has(op))
        regexfn_step(f, op, p);
    else if (filefn_has(op))
        filefn_step(f, op, p);
    else
        f.fail(ExprStatus::bad_code);
}
