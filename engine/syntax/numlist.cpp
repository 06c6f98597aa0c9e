#include "engine/syntax/numlist.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/macro_store.h"
#include "engine/interp/number_text.h"
#include "engine/interp/options.h"
#include "engine/interp/tokenizer.h"
#include "engine/matrix/stored_results.h"
#include "engine/output/number_format.h"
#include "engine/syntax/numeric_services.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/numeric_limits.h"
#include "engine/system/settings.h"

namespace {

constexpr int NL_INVALID = -121;
constexpr int NL_TOO_FEW = -122;
constexpr int NL_TOO_MANY = -123;
constexpr int NL_ORDER = -124;
constexpr int NL_RANGE = -125;
constexpr int NL_NONINTEGER = -126;
constexpr int NL_MISSING = -127;

// Landing on whole numbers and on the bound is decided within this
// relative difference, so that 0(.1)1 ends with exactly 1.
constexpr double NL_TOLERANCE = 1e-14;

bool ends_list(const char *word, const char *terminators) {
    if (word[0] == 0) return true;
    if (terminators == nullptr) return false;
    for (const char *c = terminators; *c; ++c)
        if (std::strchr(word, *c) != nullptr) return true;
    return false;
}

bool is_whole(double x) { return std::floor(x) == x; }

double reldif(double x, double y) { return std::fabs(x - y) / (std::fabs(y) + 1); }

// An element b after the previous one, last, breaks the ordering asked for.
template <class T>
int order_check(int flags, T b, T last) {
    if ((flags & NL_ASCENDING) && b <= last) return NL_ORDER;
    if ((flags & NL_DESCENDING) && b >= last) return NL_ORDER;
    return 0;
}

// A range a to b runs against the ordering asked for.
template <class T>
int range_order(int flags, T a, T b) {
    if ((flags & NL_DESCENDING) && a < b) return NL_ORDER;
    if ((flags & NL_ASCENDING) && a > b) return NL_ORDER;
    return 0;
}

// Floating-point form ------------------------------------------------------

struct FloatList {
    double *out;
    int count;
    int maxcount;
    int flags;
    double min, max;

    int store(double t) {
        if (count >= maxcount) return NL_TOO_MANY;
        if ((flags & NL_INTEGER) && !is_whole(t)) return NL_NONINTEGER;
        out[count++] = t;
        return 0;
    }

    int order_check(double b_or_a, double last) const { return ::order_check(flags, b_or_a, last); }
    int range_order(double a, double b) const { return ::range_order(flags, a, b); }

    int sequence(double a, double b, double s) {
        double u = std::fabs((b - a) / s);
        bool b_on_grid = reldif(u, std::floor(u + 0.5)) < NL_TOLERANCE;
        double t = a;
        for (;;) {
            if (int rc = store(t)) return rc;
            double next = t + s;
            double r = round_to_unit(next, 1);
            if (reldif((r - a) / s, (next - a) / s) < NL_TOLERANCE)
                t = r;
            else if (b_on_grid && std::fabs(next - b) < std::fabs(s) / 2)
                t = b;
            else
                t = next;
            if ((s > 0 && t > b) || (s < 0 && t < b)) return 0;
        }
    }
};

int read_nonmissing(const char *word, double *out) {
    double x;
    if (numlist_number(word, &x, true) != 0 || MissingValue::is_missing(x)) return NL_INVALID;
    *out = x;
    return 0;
}

// Integer form -------------------------------------------------------------

struct IntList {
    int32_t *out;
    int count;
    int maxcount;
    int flags;
    int min, max;

    int store(int64_t t) {
        if (count >= maxcount) return NL_TOO_MANY;
        out[count++] = static_cast<int32_t>(t);
        return 0;
    }
    int bounds(int64_t v) const {
        if ((flags & NL_MIN) && v < min) return NL_RANGE;
        if ((flags & NL_MAX) && v > max) return NL_RANGE;
        return 0;
    }
    int order_check(int64_t a, int64_t last) const { return ::order_check(flags, a, last); }
    int range_order(int64_t a, int64_t b) const { return ::range_order(flags, a, b); }
    // From a towards b by s (its sign gives the direction), both ends
    // included when on the grid.
    int sequence(int64_t a, int64_t b, int64_t s) {
        int64_t n = (b - a) / s + 1;
        if (n > maxcount - count) return NL_TOO_MANY;
        for (int64_t t = a; s > 0 ? t <= b : t >= b; t += s)
            if (int rc = store(t)) return rc;
        return 0;
    }
};

int read_int(const char *word, int64_t *out) {
    int v;
    if (text_to_int(word, &v) != 0) return NL_INVALID;
    *out = v;
    return 0;
}

int finish_int(IntList &l, int mincount) {
    if (l.count < mincount) return NL_TOO_FEW;
    if (l.count > l.maxcount) return NL_TOO_MANY;
    if (l.flags & NL_SORT) std::sort(l.out, l.out + l.count);
    return l.count;
}

// After an element: an optional comma separates it from the next.
void skip_separator(Tokenizer *tok) {
    const char *w = tok_get(tok, tok_delims);
    if (std::strcmp(w, ",") != 0) tok_unget(tok);
}

}  // namespace

int numlist_number(const char *text, double *out, bool missing_ok) {
    double x;
    if (text_to_double(text, &x, true) != 0) return NL_INVALID;
    if (MissingValue::is_missing(x) && !missing_ok) return NL_MISSING;
    *out = x;
    return 0;
}

int numlist_check_bounds(int flags, double value, double min, double max) {
    if (flags & NL_MIN_EXCL) {
        if (!(value > min)) return NL_RANGE;
    } else if ((flags & NL_MIN) && !(value >= min)) {
        return NL_RANGE;
    }
    if (flags & NL_MAX_EXCL) {
        if (!(value < max)) return NL_RANGE;
    } else if ((flags & NL_MAX) && !(value <= max)) {
        return NL_RANGE;
    }
    return 0;
}

void numlist_sort(double *values, int count) {
    if (count > 1) std::sort(values, values + count);
}

int numlist_parse_core(Tokenizer *tok, double *out, int mincount, int maxcount, int flags,
                       double min, double max, const char *terminators) {
    FloatList l{out, 0, maxcount, flags, min, max};
    for (;;) {
        const char *w = tok_get(tok, tok_delims_nopm);
        if (ends_list(w, terminators)) {
            tok_unget(tok);
            if (l.count < mincount) return NL_TOO_FEW;
            if (l.count > maxcount) return NL_TOO_MANY;
            if (flags & NL_SORT) numlist_sort(out, l.count);
            return l.count;
        }
        double a;
        if (text_to_double(w, &a, true) != 0) return NL_INVALID;
        bool a_missing = MissingValue::is_missing(a);
        if (a_missing && !(flags & NL_MISSING_OK)) return NL_MISSING;
        if (l.count > 0)
            if (int rc = l.order_check(a, out[l.count - 1])) return rc;
        if (int rc = numlist_check_bounds(flags, a, min, max)) return rc;

        const char *op = tok_get(tok, tok_delims_nopm);
        int rc = 0;
        if (std::strcmp(op, "/") == 0 || std::strcmp(op, "(") == 0 || std::strcmp(op, "[") == 0) {
            if (a_missing) return NL_INVALID;
            double d = 1;
            if (op[0] != '/') {
                const char close = op[0] == '(' ? ')' : ']';
                if ((rc = read_nonmissing(tok_get(tok, tok_delims_nopm), &d))) return rc;
                const char *c = tok_get(tok, tok_delims_nopm);
                if (c[0] != close || c[1] != 0) return NL_INVALID;
            }
            double b;
            if ((rc = read_nonmissing(tok_get(tok, tok_delims_nopm), &b))) return rc;
            if ((rc = numlist_check_bounds(flags, b, min, max))) return rc;
            if ((rc = l.range_order(a, b))) return rc;
            if (a == b) {
                rc = l.store(a);
            } else {
                if (d == 0) return NL_INVALID;
                double s = std::fabs(d);
                rc = l.sequence(a, b, b > a ? s : -s);
            }
        } else if (std::strcmp(op, ":") == 0 || std::strcmp(op, "to") == 0) {
            if (a_missing) return NL_INVALID;
            double b;
            if ((rc = read_nonmissing(tok_get(tok, tok_delims_nopm), &b))) return rc;
            if ((rc = numlist_check_bounds(flags, b, min, max))) return rc;
            if ((rc = l.range_order(a, b))) return rc;
            if (b == a || l.count == 0) return NL_INVALID;
            double s = a - out[l.count - 1];
            if (s == 0 || (s > 0) != (b > a)) return NL_INVALID;
            rc = l.sequence(a, b, s);
        } else {
            rc = l.store(a);
            tok_unget(tok);
        }
        if (rc) return rc;
        skip_separator(tok);
    }
}

int numlist_parse_values(Tokenizer *tok, double *out, int mincount, int maxcount, int flags,
                         double min, double max, const char *terminators) {
    return numlist_parse_core(tok, out, mincount, maxcount, flags, min, max, terminators);
}

// The caller's tokenizer stays where it was: the text gets a tokenizer of
// its own.
int numlist_parse_string(Tokenizer *, const char *text, double *out, int mincount, int maxcount,
                         int flags, double min, double max, const char *terminators) {
    Tokenizer local;
    tok_init(&local, text);
    return numlist_parse_core(&local, out, mincount, maxcount, flags, min, max, terminators);
}

int numlist_parse_int(Tokenizer *tok, int32_t *out, int mincount, int maxcount, int flags,
                      int min, int max, const char *terminators) {
    IntList l{out, 0, maxcount, flags, min, max};
    for (;;) {
        const char *w = tok_get(tok, tok_delims_nopm);
        if (ends_list(w, terminators)) {
            tok_unget(tok);
            return finish_int(l, mincount);
        }
        int64_t a;
        int rc;
        if ((rc = read_int(w, &a))) return rc;
        if (l.count > 0)
            if ((rc = l.order_check(a, out[l.count - 1]))) return rc;
        if ((rc = l.bounds(a))) return rc;

        const char *op = tok_get(tok, tok_delims_nopm);
        if (std::strcmp(op, "/") == 0 || std::strcmp(op, "(") == 0 || std::strcmp(op, "[") == 0) {
            int64_t d = 1;
            if (op[0] != '/') {
                const char close = op[0] == '(' ? ')' : ']';
                if ((rc = read_int(tok_get(tok, tok_delims_nopm), &d))) return rc;
                const char *c = tok_get(tok, tok_delims_nopm);
                if (c[0] != close || c[1] != 0) return NL_INVALID;
                if (d == 0) return NL_INVALID;
            }
            int64_t b;
            if ((rc = read_int(tok_get(tok, tok_delims_nopm), &b))) return rc;
            if ((rc = l.bounds(b))) return rc;
            if ((rc = l.range_order(a, b))) return rc;
            int64_t s = d < 0 ? -d : d;
            rc = l.sequence(a, b, b >= a ? s : -s);
        } else if (std::strcmp(op, ":") == 0 || std::strcmp(op, "to") == 0) {
            int64_t b;
            if ((rc = read_int(tok_get(tok, tok_delims_nopm), &b))) return rc;
            if ((rc = l.bounds(b))) return rc;
            if ((rc = l.range_order(a, b))) return rc;
            if (b == a || l.count == 0) return NL_INVALID;
            int64_t s = a - out[l.count - 1];
            if (s == 0 || (s > 0) != (b > a)) return NL_INVALID;
            rc = l.sequence(a, b, s);
        } else {
            rc = l.store(a);
            tok_unget(tok);
        }
        if (rc) return rc;
        skip_separator(tok);
    }
}

int numlist_parse_int_text(Tokenizer *, const char *text, int32_t *out, int mincount,
                           int maxcount, int flags, int min, int max, const char *terminators) {
    Tokenizer local;
    tok_init(&local, text);
    return numlist_parse_int(&local, out, mincount, maxcount, flags, min, max, terminators);
}

// ---------------------------------------------------------------------------
// Canonical text, constraint numbers and the numlist command

namespace {

// Room of the numlist command's element counts.
constexpr int NUMLIST_CMD_MAX = 2500;
// Longest range() text of the numlist command.
constexpr int NUMLIST_RANGE_TEXT_MAX = 80;

// The numbers as "%15.0g" texts joined by blanks, always with a period as the
// decimal point. 0 or 121 when the text would reach line_max.
int canonical_text(const double *values, int count, std::string *out)
{
    const uint8_t saved = dp_comma;
    dp_comma = 0;
    int rc = 0;
    for (int i = 0; i < count; ++i) {
        char text[64];
        format_number_n(text, sizeof text, "%15.0g", values[i]);
        const char *p = text;
        while (*p == ' ')
            ++p;
        size_t n = std::strlen(p);
        while (n > 0 && p[n - 1] == ' ')
            --n;
        if (i)
            *out += ' ';
        out->append(p, n);
        if (out->size() >= static_cast<size_t>(line_max)) {
            rc = 121;
            break;
        }
    }
    dp_comma = saved;
    return rc;
}

int store_text(const char *macro, const std::string &text)
{
    if (macro && macro[0]) {
        if (text.empty()) {
            macro_drop(macro);
            return 0;
        }
        return macro_set(macro, text.c_str());
    }
    if (text.empty())
        return 0;
    return rresult_set_macro("numlist", text.c_str(), static_cast<int>(text.size()));
}

}  // namespace

int numlist_expand_text(Tokenizer *tok, const char *text, const char *macro, int mincount,
                        int maxcount, int flags, double min, double max)
{
    if (maxcount < 0)
        return 121;
    std::vector<double> values(static_cast<size_t>(maxcount) + 1);
    int n = numlist_parse_string(tok, text, values.data(), mincount, maxcount, flags, min, max,
                                 nullptr);
    if (n < 0)
        return -n;
    std::string out;
    if (int rc = canonical_text(values.data(), n, &out))
        return rc;
    return store_text(macro, out);
}

int intlist_parse_ranges(const char *text, int32_t *count, int32_t *values)
{
    *count = 0;
    const char *p = text;
    auto blanks = [&] {
        while (*p == ' ' || *p == '\t')
            ++p;
    };
    // A whole number 1 to INTLIST_MAX ended by "-", a blank, a comma or the end.
    auto number = [&](int *out) {
        blanks();
        const char *s = p;
        while (*p && *p != '-' && *p != ' ' && *p != '\t' && *p != ',')
            ++p;
        const std::string word(s, p);
        return !word.empty() && text_to_int(word.c_str(), out) == 0 && *out >= 1 &&
               *out <= INTLIST_MAX;
    };
    blanks();
    int items = 0;
    while (*p) {
        if (++items > INTLIST_MAX)
            return error(198);
        int lo = 0;
        if (!number(&lo))
            return error(198);
        int hi = lo;
        blanks();
        if (*p == '-') {
            ++p;
            if (!number(&hi) || hi < lo)
                return error(198);
        }
        for (int v = lo; v <= hi; ++v) {
            if (*count >= INTLIST_MAX)
                return error(198);
            values[(*count)++] = v;
        }
        blanks();
        if (*p == ',') {
            ++p;
            blanks();
        }
    }
    return 0;
}

int intlist_parse(Tokenizer *tok, const char *text, int32_t *count, int32_t *values)
{
    if (std::strchr(text, '-'))
        return intlist_parse_ranges(text, count, values);
    const char *p = text;
    while (*p == ' ')
        ++p;
    if (*p == '\0') {
        *count = 0;
        return 0;
    }
    int n = numlist_parse_int_text(tok, text, values, 0, INTLIST_MAX, NL_MIN | NL_MAX, 1,
                                   INTLIST_MAX, nullptr);
    *count = n;
    return n < 0 ? error(-n) : 0;
}

int numlist_cmd(int)
{
    return numlist_cmd_body();
}

int numlist_cmd_body()
{
    // The list: a quoted text, or one word.
    std::string text;
    const char *word = tok_get(&cmd_tok, tok_delims);
    if (word[0] == '"' || word[0] == '`') {
        char *s = nullptr;
        char *e = nullptr;
        char *after = nullptr;
        if (tok_quoted_extent(&cmd_tok, nullptr, &s, &e, &after) != 0 || !s)
            return error(198);
        if (e - s >= line_max)
            return error(198);
        text.assign(s, e);
        cmd_tok.c_ptr = after;
        cmd_tok.ugetflg = 0;
    } else {
        text = word;
    }

    ParseRecord &rec = cmd_parse;
    rec.varlist_spec = CLAUSE_NOT_ALLOWED;
    rec.in_spec = CLAUSE_NOT_ALLOWED;
    rec.if_spec = CLAUSE_NOT_ALLOWED;
    rec.options_spec = CLAUSE_OPTIONAL;
    if (int rc = parse_std_syntax(&cmd_tok, &rec))
        return rc;
    int flags = 0;
    if (opt_switch(&cmd_tok, &rec, "ascending", 3, 0))
        flags |= NL_ASCENDING;
    else if (opt_switch(&cmd_tok, &rec, "descending", 4, 0))
        flags |= NL_DESCENDING;
    if (opt_switch(&cmd_tok, &rec, "integer", 3, 0))
        flags |= NL_INTEGER;
    if (opt_switch(&cmd_tok, &rec, "sort", 4, 0))
        flags |= NL_SORT;
    if (opt_switch(&cmd_tok, &rec, "missingokay", 4, 0))
        flags |= NL_MISSING_OK;
    const int mincount = opt_int(&cmd_tok, &rec, "min", 3, 1);
    if (int rc = check_range_int("min", mincount, 0, NUMLIST_CMD_MAX))
        return rc;
    const int maxcount = opt_int(&cmd_tok, &rec, "max", 3, NUMLIST_CMD_MAX);
    if (int rc = check_range_int("max", maxcount, mincount, NUMLIST_CMD_MAX))
        return rc;
    char range[NUMLIST_RANGE_TEXT_MAX + 1];
    opt_text(&cmd_tok, &rec, "range", 1, range, sizeof range);
    double lo = 0;
    double hi = 0;
    if (range[0]) {
        bool have_lo = false;
        bool have_hi = false;
        std::string copy = range;
        Tokenizer t;
        tok_init(&t, copy.data());
        for (;;) {
            std::string op = tok_get(&t, tok_delims_nopm);
            if (op.empty())
                break;
            if ((op == ">" || op == "<") && tok_peek_char(&t) == '=') {
                tok_get(&t, tok_delims_nopm);
                op += "=";
            }
            double x = 0;
            if (text_to_double(tok_get(&t, tok_delims_nopm), &x, false) != 0)
                return error(198);
            if (op == ">" || op == ">=") {
                if (have_lo)
                    return error(198);
                have_lo = true;
                lo = x;
                flags |= op == ">" ? NL_MIN_EXCL : NL_MIN;
            } else if (op == "<" || op == "<=") {
                if (have_hi)
                    return error(198);
                have_hi = true;
                hi = x;
                flags |= op == "<" ? NL_MAX_EXCL : NL_MAX;
            } else {
                return error(198);
            }
        }
    }
    if (int rc = opt_check_leftover(&cmd_tok, &rec))
        return rc;

    rresult_clear();
    std::vector<double> values(static_cast<size_t>(maxcount) + 1);
    int n = numlist_parse_string(&cmd_tok, text.c_str(), values.data(), mincount, maxcount, flags,
                                 lo, hi, nullptr);
    if (n < 0)
        return error(-n);
    std::string out;
    if (int rc = canonical_text(values.data(), n, &out))
        return error(rc);
    if (int rc = store_text(nullptr, out))
        return error(rc);
    return 0;
}
