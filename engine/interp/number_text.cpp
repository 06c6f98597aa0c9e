#include "engine/interp/number_text.h"

#include <clocale>
#include <cstdint>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <string>

#include "engine/interp/names.h"
#include "engine/output/text_ops.h"
#include "engine/system/numeric_limits.h"

namespace {

// Numbers are read in the "C" locale whatever LC_NUMERIC says, so a decimal
// comma setting of the host never changes what a literal means.
locale_t c_locale()
{
    static locale_t loc = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(0));
    return loc;
}

// Digits a double holds exactly, and the powers of ten it holds exactly.
constexpr int EXACT_DIGITS = 15;
constexpr double kPow10[EXACT_DIGITS + 1] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                              1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// "[sign]digits[.digits]" of at most EXACT_DIGITS digits: the digits and the
// power of ten are exact doubles, so one correctly rounded division gives
// the value strtod gives (Clinger's fast path). False for any other text.
bool short_decimal(const char *text, double *out)
{
    const char *p = text;
    bool neg = false;
    if (*p == '+' || *p == '-')
        neg = (*p++ == '-');
    int64_t v = 0;
    int digits = 0, frac = 0;
    bool point = false, any = false;
    for (;; ++p) {
        if (*p >= '0' && *p <= '9') {
            if (++digits > EXACT_DIGITS)
                return false;
            v = v * 10 + (*p - '0');
            any = true;
            if (point)
                ++frac;
        } else if (*p == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (*p != '\0' || !any)
        return false;
    double x = static_cast<double>(v);
    if (frac)
        x /= kPow10[frac];
    *out = neg ? -x : x;
    return true;
}

double c_strtod(const char *text)
{
    if (double x; short_decimal(text, &x))
        return x;
    locale_t loc = c_locale();
    return loc ? strtod_l(text, nullptr, loc) : std::strtod(text, nullptr);
}

// Sign and digits validated by the caller; saturates at the int32 range.
int32_t digits_to_int32(const char *p)
{
    p = skip_blanks(p);
    bool neg = false;
    if (*p == '+' || *p == '-')
        neg = (*p++ == '-');
    int64_t v = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        v = v * 10 + (*p - '0');
        if (v > static_cast<int64_t>(INT32_MAX) + 1)
            v = static_cast<int64_t>(INT32_MAX) + 1;
    }
    if (neg)
        v = -v;
    if (v > INT32_MAX)
        v = INT32_MAX;
    return static_cast<int32_t>(v);
}

// The strict integer grammar: blanks, [sign], digits, blanks; at most 10
// significant digits. On success *value holds the signed value.
bool strict_int(const char *text, bool allow_sign, int64_t *value)
{
    const char *p = skip_blanks(text);
    bool neg = false;
    if (allow_sign && (*p == '+' || *p == '-'))
        neg = (*p++ == '-');
    if (!(*p >= '0' && *p <= '9'))
        return false;
    while (*p == '0')
        ++p;
    int64_t v = 0;
    int significant = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        if (++significant > 10)
            return false;
        v = v * 10 + (*p - '0');
    }
    p = skip_blanks(p);
    if (*p != '\0')
        return false;
    *value = neg ? -v : v;
    return true;
}

}  // namespace

int text_to_int(const char *text, int *out)
{
    int rc = check_int_text(text);
    if (rc == 0)
        *out = digits_to_int32(text);
    return rc;
}

int text_to_long(const char *text, int32_t *out)
{
    int rc = check_int_text(text);
    if (rc == 0)
        *out = digits_to_int32(text);
    return rc;
}

int text_to_double(const char *text, double *out, bool allow_missing)
{
    int dpos = -1;
    switch (number_text_kind(text, &dpos)) {
    case NUMTEXT_DECIMAL:
        if (dpos >= 0) {
            std::string copy(text);
            copy[static_cast<size_t>(dpos)] = 'e';
            *out = c_strtod(copy.c_str());
        } else {
            *out = c_strtod(text);
        }
        return 0;
    case NUMTEXT_HEX:
        hexnum_to_double(out, text);
        return 0;
    default:
        break;
    }
    if (!allow_missing)
        return 1;
    const char *p = skip_blanks(text);
    if (p[0] != '.')
        return 1;
    if (p[1] == '\0') {
        *out = MissingValue::of_double(0);
        return 0;
    }
    if (p[1] >= 'a' && p[1] <= 'z' && p[2] == '\0') {
        *out = MissingValue::of_double(p[1] - 'a' + 1);
        return 0;
    }
    return 1;
}

int text_to_int_trunc(const char *text, int *out)
{
    double x;
    if (text_to_double(text, &x, false) != 0)
        return 1;
    if (!(x >= -2147483648.0 && x <= 2147483647.0))
        return 2;
    *out = static_cast<int>(x);
    return 0;
}

int double_to_int_sat(double x, int *out)
{
    if (x < -2147483648.0) {
        *out = INT32_MIN;
        return 1;
    }
    // NaN has no integer value; it saturates upward like a missing value.
    if (!(x <= 2147483647.0)) {
        *out = INT32_MAX;
        return 1;
    }
    *out = static_cast<int>(x);
    return 0;
}

int text_to_int_strict(const char *text, int *out)
{
    int64_t v;
    if (!strict_int(text, true, &v) || v < INT32_MIN || v > INT32_MAX)
        return 1;
    *out = static_cast<int>(v);
    return 0;
}

int text_to_uint_strict(const char *text, uint32_t *out)
{
    int64_t v;
    if (!strict_int(text, false, &v) || v > UINT32_MAX)
        return 1;
    *out = static_cast<uint32_t>(v);
    return 0;
}

int text_to_int_nonmissing(const char *text, int *out)
{
    int64_t v;
    if (!strict_int(text, true, &v) || v < MissingValue::LONG_MIN_VALUE ||
        v > MissingValue::LONG_MAX_VALUE)
        return 1;
    *out = static_cast<int>(v);
    return 0;
}

