#include "engine/syntax/op_prefix.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/interp/errors.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/tokenizer.h"
#include "engine/output/text_ops.h"
#include "engine/syntax/level_table.h"
#include "engine/syntax/numlist.h"

int fv_check_ts_letters(const char *ts_letters, bool header)
{
    const char *which = nullptr;
    for (const char *p = ts_letters; *p; ++p)
        if (*p == 'S' || *p == 's')
            which = "S";
    if (!which)
        for (const char *p = ts_letters; *p; ++p)
            if (*p == 'D' || *p == 'd')
                which = "D";
    if (!which)
        return 0;
    out_class = OUT_ERROR;
    if (header)
        out_text("invalid interaction specification;\n");
    std::string text = std::string("{p 0 0 2}the '") + which +
                       "' operator is not allowed with factor variables{p_end}\n";
    out_tagl(text.c_str());
    return 198;
}

namespace {

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

char lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool is_contrast_letter(char c)
{
    return std::strchr("aghjpqru", lower(c)) != nullptr && c != '\0';
}

// The characters of a level list or a time-series numlist.
bool numlist_chars(const char *open, const char **close)
{
    int depth = 0;
    for (const char *p = open; *p; ++p) {
        if (*p == '(') {
            ++depth;
        } else if (*p == ')') {
            if (--depth == 0) {
                *close = p;
                return true;
            }
        } else if (!(is_digit(*p) || *p == ' ' || *p == ',' || *p == '/' || *p == '-')) {
            return false;
        }
    }
    return false;
}

// A parenthesized level specification at open: "#" digits, digits, a quoted
// text, or (after b in term mode) first, last, none, freq[uent]. The
// position after ")" or null.
const char *level_spec_end(const char *open, bool words)
{
    const char *p = open + 1;
    if (*p == '#') {
        ++p;
        if (!is_digit(*p))
            return nullptr;
        while (is_digit(*p))
            ++p;
    } else if (is_digit(*p)) {
        while (is_digit(*p))
            ++p;
    } else if (*p == '"') {
        bool open_quote = false;
        p = skip_dquoted(p, &open_quote);
        if (open_quote)
            return nullptr;
    } else if (p[0] == '`' && p[1] == '"') {
        int depth = 0;
        p = skip_compound_quoted(p, &depth);
        if (depth)
            return nullptr;
    } else if (words && std::isalpha(static_cast<unsigned char>(*p))) {
        while (std::isalpha(static_cast<unsigned char>(*p)))
            ++p;
    } else {
        return nullptr;
    }
    while (*p == ' ')
        ++p;
    return *p == ')' ? p + 1 : nullptr;
}

// Step over an operator's argument: digits, a level list (term mode) or a
// level specification. Null when a "(" holds neither.
const char *skip_argument(const char *p, bool term_mode, bool words)
{
    if (is_digit(*p)) {
        while (is_digit(*p))
            ++p;
        return p;
    }
    if (*p != '(')
        return p;
    const char *close = nullptr;
    if (term_mode && numlist_chars(p, &close))
        return close + 1;
    return level_spec_end(p, words);
}

struct PrefixScan {
    const char *end = nullptr;       // end of the prefix text (last "." or a "(")
    const char *name = nullptr;      // where the tokenizer goes on
    bool found = false;
};

// Finds the extent of the prefix starting at start.
PrefixScan scan_prefix(const char *start, bool term_mode)
{
    PrefixScan r;
    const char *p = start;
    for (;;) {
        const char *group = p;
        bool closed = false;
        while (*p) {
            const char c = lower(*p);
            if (is_digit(c)) {
                while (is_digit(*p))
                    ++p;
            } else if (c == 'l' || c == 'f' || c == 'd' || c == 's') {
                const char *letter = p;
                ++p;
                if (*p == '-' && is_digit(p[1]))
                    ++p;
                while (is_digit(*p))
                    ++p;
                if (*p == '(') {
                    const char *close = nullptr;
                    if (!term_mode) {
                        p = letter;
                        return r;
                    }
                    if (numlist_chars(p, &close)) {
                        p = close + 1;
                    } else {
                        // L(x y): the group ends before the "(".
                        r.end = p;
                        r.name = p;
                        r.found = true;
                        return r;
                    }
                }
            } else if (c == 'i' || c == 'o') {
                ++p;
                if (c == 'o' && !term_mode)
                    continue;
                const char *q = skip_argument(p, term_mode, false);
                if (!q)
                    return r;
                p = q;
            } else if (c == 'b') {
                ++p;
                if (lower(*p) == 'n') {
                    ++p;
                    continue;
                }
                if (term_mode) {
                    const char *q = skip_argument(p, true, true);
                    if (!q)
                        return r;
                    p = q;
                } else if (*p == '(') {
                    if (std::strncmp(p, "(none)", 6) != 0)
                        return r;
                    p += 6;
                }
            } else if (c == 'c' || c == 'e') {
                ++p;
            } else if (is_contrast_letter(c)) {
                ++p;
                if (lower(*p) == 'r' || lower(*p) == 'w')
                    ++p;
                const char *q = skip_argument(p, term_mode, false);
                if (!q)
                    return r;
                p = q;
            } else if (c == 'v' && !term_mode) {
                ++p;
                if (lower(*p) == 's')
                    ++p;
                const char *q = skip_argument(p, false, false);
                if (!q)
                    return r;
                p = q;
            } else if (c == '.' && p > group) {
                ++p;
                closed = true;
                break;
            } else {
                return r;
            }
        }
        if (!closed)
            return r;
        r.end = p - 1;
        r.name = p;
        r.found = true;
    }
}

// The message routines of the prefix parser, silent with quiet.
struct PrefixErrors {
    bool quiet;
    std::string prefix;

    int plain(int code) const { return quiet ? code : error(code); }
    int text(const char *msg, int code) const
    {
        if (!quiet) {
            out_class = OUT_ERROR;
            out_text(msg);
            out_newline();
        }
        return code;
    }
    int invalid_op() const { return quiet ? 198 : err_operator_invalid(prefix.c_str()); }
    int invalid_varlist() const
    {
        return quiet ? 198 : text("invalid varlist", 198);
    }
};

bool same_level(const FvLevelSpec &a, const FvLevelSpec &b)
{
    if (a.kind != b.kind)
        return false;
    switch (a.kind) {
    case FV_LEVEL_NUMBER:
        return a.level == b.level;
    case FV_LEVEL_NTH:
        return a.nth == b.nth;
    case FV_LEVEL_LABEL:
        return std::strcmp(a.label, b.label) == 0;
    default:
        return true;
    }
}

}  // namespace

int parse_op_prefix(Tokenizer *tok, char ts_letters[FV_TS_LETTERS_SIZE], FvOpSpec *spec,
                    bool term_mode, bool coding_ok, bool e_ok, bool quiet)
{
    spec->has_b = spec->has_c = spec->has_e = spec->has_i = spec->has_o = spec->has_ts =
        spec->has_v = 0;
    spec->v_level = -1;
    std::memset(ts_letters, 0, FV_TS_LETTERS_SIZE);
    char *begin = tok_last_start(tok);
    if (!begin)
        return 0;
    begin = const_cast<char *>(skip_blanks_tabs(begin));
    const PrefixScan scan = scan_prefix(begin, term_mode);
    if (!scan.found) {
        tok->c_ptr = begin;
        tok->ugetflg = 0;
        return 0;
    }

    PrefixErrors err{quiet, std::string(static_cast<const char *>(begin), scan.end)};
    // The element as written, for the numlist message.
    const char *elem_end = begin;
    while (*elem_end && *elem_end != ' ' && *elem_end != ',')
        ++elem_end;
    const std::string element(static_cast<const char *>(begin), elem_end);

    std::string letters;
    bool saw_d = false;
    bool saw_s = false;
    // Records a level specification; a different one already there conflicts.
    auto record_level = [&](const FvLevelSpec &l) {
        if (spec->level_spec.kind != FV_LEVEL_NONE_GIVEN && !same_level(spec->level_spec, l))
            return err.text("multiple conflicting factor levels specified", 198);
        spec->level_spec = l;
        return 0;
    };
    auto number_level = [&](int n) {
        FvLevelSpec l{};
        l.kind = FV_LEVEL_NUMBER;
        l.level = n;
        return l;
    };
    // Adds levels (term mode) to spec->levels; omitted ones also to the
    // omitted list.
    auto add_levels = [&](const int32_t *values, int n, bool omitted) {
        uint8_t flags[FV_LEVELS_MAX] = {};
        for (int k = 0; k < n; ++k)
            flags[k] = omitted ? 1 : 0;
        LevelTable a{n, const_cast<int32_t *>(values), flags, nullptr};
        FvLevelList &L = spec->levels;
        LevelTable b{L.count, L.levels, L.flags, nullptr};
        int32_t out_levels[FV_LEVELS_MAX];
        uint8_t out_flags[FV_LEVELS_MAX];
        LevelTable out{0, out_levels, out_flags, nullptr};
        int flagged = 0;
        if (level_table_merge(&out, &a, &b, FV_LEVELS_MAX, LEVEL_MERGE_COMBINE, &flagged))
            return err.text("too many omit levels", 123);
        L.count = out.count;
        std::memcpy(L.levels, out_levels, sizeof(int32_t) * static_cast<size_t>(out.count));
        std::memcpy(L.flags, out_flags, static_cast<size_t>(out.count));
        L.levels_given = 1;
        if (omitted)
            for (int k = 0; k < n && L.omit_count < FV_LEVELS_MAX; ++k)
                L.omit_values[L.omit_count++] = values[k];
        return 0;
    };
    // The argument of i, o, b or a contrast at *pp.
    auto read_argument = [&](const char **pp, bool omitted, bool words) -> int {
        const char *p = *pp;
        if (is_digit(*p)) {
            int n = 0;
            while (is_digit(*p)) {
                n = n > 100000000 ? n : n * 10 + (*p - '0');
                ++p;
            }
            *pp = p;
            if (term_mode && !words)
                return add_levels(&n, 1, omitted);
            return record_level(number_level(n));
        }
        if (*p != '(')
            return 0;
        const char *close = nullptr;
        if (term_mode && !words && numlist_chars(p, &close)) {
            const std::string list(p + 1, close + 1);
            int32_t values[FV_LEVELS_MAX];
            Tokenizer t{};
            int n = numlist_parse_int_text(&t, list.c_str(), values, 1, FV_LEVELS_MAX,
                                           NL_MIN | NL_SORT, 0, 0, ")");
            if (n < 0) {
                if (!quiet) {
                    out_class = OUT_ERROR;
                    out_text(element.c_str());
                    out_newline();
                }
                return err.text("numlist in operator invalid", 198);
            }
            *pp = close + 1;
            return add_levels(values, n, omitted);
        }
        const char *end = level_spec_end(p, words);
        if (!end)
            return err.invalid_op();
        *pp = end;
        std::string inner(p + 1, end - 1);
        while (!inner.empty() && inner.back() == ' ')
            inner.pop_back();
        FvLevelSpec l{};
        if (inner[0] == '#') {
            l.kind = FV_LEVEL_NTH;
            l.nth = std::atoi(inner.c_str() + 1);
        } else if (is_digit(inner[0])) {
            l.kind = FV_LEVEL_NUMBER;
            l.level = std::atoi(inner.c_str());
        } else if (inner[0] == '"' || inner[0] == '`') {
            const size_t skip = inner[0] == '"' ? 1 : 2;
            l.kind = FV_LEVEL_LABEL;
            std::snprintf(l.label, sizeof l.label, "%.*s",
                          static_cast<int>(inner.size() - 2 * skip), inner.c_str() + skip);
        } else {
            std::string w = inner;
            for (char &c : w)
                c = lower(c);
            if (w == "first")
                l.kind = FV_LEVEL_FIRST;
            else if (w == "last")
                l.kind = FV_LEVEL_LAST;
            else if (w == "none")
                l.kind = FV_LEVEL_NOBASE;
            else if (w.size() >= 4 && std::strncmp("frequent", w.c_str(), w.size()) == 0)
                l.kind = FV_LEVEL_FREQUENT;
            else
                return err.invalid_op();
        }
        return record_level(l);
    };

    const char *p = begin;
    while (p < scan.end) {
        const char *group = p;
        while (p < scan.end && *p != '.') {
            const char c = lower(*p);
            int rc = 0;
            if (is_digit(c) && p == group) {
                spec->has_i = 1;
                rc = read_argument(&p, false, false);
            } else if (c == 'l' || c == 'f' || c == 'd' || c == 's' || is_digit(c) || *p == '-' ||
                       *p == '(') {
                // Time-series letters, their counts and a numlist.
                const char *from = p;
                if (*p == '(') {
                    const char *close = nullptr;
                    numlist_chars(p, &close);
                    p = close ? close + 1 : scan.end;
                } else {
                    if (c == 'd')
                        saw_d = true;
                    if (c == 's')
                        saw_s = true;
                    ++p;
                }
                letters.append(from, p);
                if (letters.size() > FV_TS_LETTERS_MAX)
                    return quiet ? 1000 : err_operator_too_long(err.prefix.c_str());
                spec->has_ts = 1;
            } else if (c == 'i') {
                ++p;
                spec->has_i = 1;
                rc = read_argument(&p, false, false);
            } else if (c == 'o') {
                ++p;
                spec->has_o = 1;
                if (term_mode)
                    rc = read_argument(&p, true, false);
            } else if (c == 'b') {
                ++p;
                spec->has_b = 1;
                if (lower(*p) == 'n') {
                    ++p;
                    FvLevelSpec l{};
                    l.kind = FV_LEVEL_NOBASE;
                    rc = record_level(l);
                    if (!term_mode)
                        spec->has_b = 0;
                } else if (!term_mode && *p == '(') {
                    p += 6;  // "(none)", checked by the scan
                    FvLevelSpec l{};
                    l.kind = FV_LEVEL_NOBASE;
                    rc = record_level(l);
                } else {
                    rc = read_argument(&p, false, true);
                }
            } else if (c == 'c') {
                ++p;
                spec->has_c = 1;
            } else if (c == 'e') {
                ++p;
                spec->has_e = 1;
            } else if (c == 'v') {
                ++p;
                if (!coding_ok)
                    return err.text("coding operators not allowed", 198);
                spec->has_v = 1;
                if (lower(*p) == 's')
                    ++p;
                FvLevelSpec before = spec->level_spec;
                spec->level_spec = FvLevelSpec{};
                rc = read_argument(&p, false, false);
                const FvLevelSpec got = spec->level_spec;
                spec->level_spec = before;
                if (rc == 0) {
                    if (got.kind != FV_LEVEL_NUMBER)
                        return err.invalid_op();
                    if (spec->v_level >= 0 && spec->v_level != got.level)
                        return err.invalid_op();
                    spec->v_level = got.level;
                }
            } else if (is_contrast_letter(c)) {
                if (!coding_ok)
                    return err.text("coding operators not allowed", 198);
                ++p;
                char second = lower(*p);
                std::string form(1, c);
                if (second == 'r' || second == 'w') {
                    form += second;
                    ++p;
                }
                static constexpr const char *forms[] = {"a", "ar", "g", "gw", "h", "hw", "j",
                                                        "jw", "p", "pw", "q", "qw", "r", "u"};
                int kind = 0;
                for (int k = 0; k < 14; ++k)
                    if (form == forms[k])
                        kind = k + 1;
                if (kind == 0 || (spec->contrast != 0 && spec->contrast != kind))
                    return err.plain(198);
                spec->contrast = kind;
                rc = read_argument(&p, false, false);
            } else {
                return err.invalid_op();
            }
            if (rc)
                return rc;
        }
        if (p < scan.end && *p == '.')
            ++p;
    }

    const bool factor = spec->has_i || spec->has_b;
    if (spec->has_e) {
        if (term_mode && !e_ok) {
            if (!quiet) {
                out_class = OUT_ERROR;
                out_text("invalid varlist;");
                out_newline();
            }
            return err.text("operator 'e' not allowed", 198);
        }
        if (spec->has_b || spec->has_i || spec->has_o)
            return err.plain(198);
    }
    if (!term_mode) {
        if (spec->has_b && (!spec->has_i || spec->has_o || spec->contrast))
            return err.invalid_op();
        if (spec->has_v) {
            const int lv = spec->level_spec.kind == FV_LEVEL_NUMBER ? spec->level_spec.level : -1;
            const int vv = spec->v_level;
            bool ok = false;
            switch (spec->contrast) {
            case CONTRAST_A:
            case CONTRAST_H:
            case CONTRAST_HW:
                ok = lv < vv;
                break;
            case CONTRAST_AR:
            case CONTRAST_J:
            case CONTRAST_JW:
                ok = vv < lv;
                break;
            case CONTRAST_R:
                ok = lv != vv;
                break;
            default:
                ok = false;
            }
            if (!ok)
                return err.invalid_op();
        }
    } else {
        FvLevelList &L = spec->levels;
        if (spec->has_o) {
            if (L.count > 0) {
                spec->has_i = 1;
                for (int k = 0; k < L.count; ++k)
                    L.flags[k] = 1;
            }
        }
        if (spec->has_b && spec->level_spec.kind == FV_LEVEL_NONE_GIVEN) {
            if (L.count != 1)
                return err.invalid_varlist();
            spec->level_spec = number_level(L.levels[0]);
        }
    }
    if ((spec->has_i || spec->has_b) && (saw_d || saw_s)) {
        if (!quiet) {
            err_operator_invalid(err.prefix.c_str());
            out_class = OUT_ERROR;
            out_text(saw_d ? "the 'D' operator is not allowed on factor variables"
                           : "the 'S' operator is not allowed on factor variables");
            out_newline();
        }
        return 198;
    }
    if (spec->has_v && !(spec->has_i || spec->has_b))
        return err.invalid_op();
    if (spec->has_c && factor)
        return term_mode ? err.invalid_varlist() : err.plain(198);

    if (spec->has_ts)
        std::snprintf(ts_letters, FV_TS_LETTERS_SIZE, "%s", letters.c_str());
    tok->c_ptr = const_cast<char *>(scan.name);
    tok->ugetflg = 0;
    return 0;
}
