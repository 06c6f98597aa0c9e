#include "engine/syntax/numlist.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/interp/number_helpers.h"
#include "engine/interp/tokenizer.h"
#include "engine/system/numeric_limits.h"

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

    int order_check(double b_or_a, double last) const {
        if ((flags & NL_ASCENDING) && b_or_a <= last) return NL_ORDER;
        if ((flags & NL_DESCENDING) && b_or_a >= last) return NL_ORDER;
        return 0;
    }

    int range_order(double a, double b) const {
        if ((flags & NL_DESCENDING) && a < b) return NL_ORDER;
        if ((flags & NL_ASCENDING) && a > b) return NL_ORDER;
        return 0;
    }

    int sequence(double a, double b, double s) {
        double u = std::fabs((b - a) / s);
        bool b_on_grid = reldif(u, std::floor(u + 0.5)) < NL_TOLERANCE;
        double t = a;
        for (;;) {
            if (int rc = store(t)) return rc;
            double next = t + s;
            double r = std::floor(next + 0.5);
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
    int order_check(int64_t a, int64_t last) const {
        if ((flags & NL_ASCENDING) && a <= last) return NL_ORDER;
        if ((flags & NL_DESCENDING) && a >= last) return NL_ORDER;
        return 0;
    }
    int range_order(int64_t a, int64_t b) const {
        if ((flags & NL_DESCENDING) && a < b) return NL_ORDER;
        if ((flags & NL_ASCENDING) && a > b) return NL_ORDER;
        return 0;
    }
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
