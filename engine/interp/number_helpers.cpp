#include "engine/interp/number_helpers.h"

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <string>

#include "engine/expr/num_gamma.h"
#include "engine/interp/names.h"
#include "engine/system/numeric_limits.h"

namespace {

// Numbers are read in the "C" locale whatever LC_NUMERIC says, so a decimal
// comma setting of the host never changes what a literal means.
locale_t c_locale()
{
    static locale_t loc = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(0));
    return loc;
}

double c_strtod(const char *text)
{
    locale_t loc = c_locale();
    return loc ? strtod_l(text, nullptr, loc) : std::strtod(text, nullptr);
}

const char *skip_spaces(const char *p)
{
    while (*p == ' ')
        ++p;
    return p;
}

// Sign and digits validated by the caller; saturates at the int32 range.
int32_t digits_to_int32(const char *p)
{
    p = skip_spaces(p);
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
    const char *p = skip_spaces(text);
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
    p = skip_spaces(p);
    if (*p != '\0')
        return false;
    *value = neg ? -v : v;
    return true;
}

uint64_t load_be(const unsigned char b[8])
{
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
        v = (v << 8) | b[i];
    return v;
}

void store_be(uint64_t v, unsigned char b[8])
{
    for (int i = 7; i >= 0; --i) {
        b[i] = static_cast<unsigned char>(v & 0xFF);
        v >>= 8;
    }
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
    const char *p = skip_spaces(text);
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

int mul_checked_u(uint32_t a, uint32_t b, uint32_t *out)
{
    uint32_t r;
    if (__builtin_mul_overflow(a, b, &r))
        return 1;
    *out = r;
    return 0;
}

int mul_checked_dir(int32_t a, int32_t b, int32_t *out)
{
    int32_t r;
    if (__builtin_mul_overflow(a, b, &r))
        return ((a < 0) == (b < 0)) ? 1 : -1;
    *out = r;
    return 0;
}

int add_checked_u(uint32_t a, uint32_t b, uint32_t *out)
{
    uint32_t r;
    if (__builtin_add_overflow(a, b, &r))
        return 1;
    *out = r;
    return 0;
}

int add_checked_dir(int32_t a, int32_t b, int32_t *out)
{
    int32_t r;
    if (__builtin_add_overflow(a, b, &r))
        return a > 0 ? 1 : -1;
    *out = r;
    return 0;
}

int32_t add_saturating(int32_t a, int32_t b)
{
    int64_t s = static_cast<int64_t>(a) + b;
    if (s > INT32_MAX)
        return ADD_SATURATED_HIGH;
    if (s < INT32_MIN)
        return INT32_MIN;
    return static_cast<int32_t>(s);
}

double lnfactorial(double x)
{
    const double missing = MissingValue::of_double(0);
    if (std::isnan(x) || MissingValue::is_missing(x))
        return missing;
    const double n = std::floor(x + 0.5);
    if (std::fabs(x - n) / (n > 1.0 ? n : 1.0) >= 1e-5 || n < 0)
        return missing;
    if (n == 0)
        return 0.0;
    if (n > 166)
        return num_lngamma(n + 1.0);
    // Up to 166! the product stays finite, so it is taken exactly as the
    // sequence of double products and logged once.
    double prod = 1.0;
    for (int i = 2; i <= static_cast<int>(n); ++i)
        prod *= i;
    return std::log(prod);
}

void ibm_to_ieee(const unsigned char in[8], unsigned char out[8])
{
    uint64_t frac = 0;
    for (int i = 1; i < 8; ++i)
        frac = (frac << 8) | in[i];
    if (frac == 0) {
        std::memset(out, 0, 8);
        if (in[0] != 0) {
            // A missing-value code of the transport format.
            out[0] = 0xFF;
            out[1] = 0xFF;
            out[2] = static_cast<unsigned char>(~in[0]);
        }
        return;
    }
    const uint64_t sign = (in[0] & 0x80) ? 1ULL << 63 : 0;
    const int exp16 = (in[0] & 0x7F) - 64;
    int top = 55;   // position of the leading 1 bit of the 56-bit fraction
    while (!(frac & (1ULL << top)))
        --top;
    // value = frac * 2^(4*exp16 - 56) = 1.xxx * 2^(top + 4*exp16 - 56)
    const int64_t biased = top + 4 * exp16 - 56 + 1023;
    uint64_t mant = top >= 52 ? frac >> (top - 52) : frac << (52 - top);
    mant &= (1ULL << 52) - 1;
    store_be(sign | (static_cast<uint64_t>(biased) << 52) | mant, out);
}

void ieee_to_ibm(const unsigned char in[8], unsigned char out[8])
{
    if (in[0] == 0xFF && in[1] == 0xFF) {
        std::memset(out, 0, 8);
        out[0] = in[2] == '-' ? static_cast<unsigned char>('m')
                              : static_cast<unsigned char>(~in[2]);
        return;
    }
    const uint64_t bits = load_be(in);
    const int e = static_cast<int>((bits >> 52) & 0x7FF);
    const uint64_t frac = bits & ((1ULL << 52) - 1);
    if (e == 0 && frac == 0) {
        std::memset(out, 0, 8);
        return;
    }
    // The IBM exponent of 16 spans 2^-260 .. 2^248 only.
    if (e < 763 || e > 1271) {
        std::memset(out, 0xFF, 8);
        if (e > 1271)
            out[0] = 0x7F;
        return;
    }
    // value = (M / 2^53) * 2^k with M the 53-bit significand; k = 4q - s.
    const uint64_t m = (1ULL << 52) | frac;
    const int k = e - 1023 + 1;
    const int q = (k + 3) >> 2;
    const int s = 4 * q - k;
    const uint64_t f = m << (3 - s);
    const uint8_t head = static_cast<uint8_t>(((bits >> 63) ? 0x80 : 0) | (q + 64));
    store_be((static_cast<uint64_t>(head) << 56) | f, out);
}

int double_convert(const void *in, int from, void *out, int to)
{
    if (from == DFORM_DEFAULT)
        from = DFORM_IEEE_LE;
    if (to == DFORM_DEFAULT)
        to = DFORM_IEEE_LE;
    if (from < DFORM_IBM || from > DFORM_IEEE_LE)
        return -1;
    if (to < DFORM_IBM || to > DFORM_IEEE_LE)
        return -2;
    unsigned char src[8];
    std::memcpy(src, in, 8);
    if (from == to) {
        std::memcpy(out, src, 8);
        return 0;
    }
    unsigned char be[8];   // the value as big-endian IEEE
    if (from == DFORM_IBM)
        ibm_to_ieee(src, be);
    else if (from == DFORM_IEEE_BE)
        std::memcpy(be, src, 8);
    else
        for (int i = 0; i < 8; ++i)
            be[i] = src[7 - i];
    unsigned char res[8];
    if (to == DFORM_IBM)
        ieee_to_ibm(be, res);
    else if (to == DFORM_IEEE_BE)
        std::memcpy(res, be, 8);
    else
        for (int i = 0; i < 8; ++i)
            res[i] = be[7 - i];
    std::memcpy(out, res, 8);
    return 0;
}
