#include "engine/data/ibm_double.h"

#include <cstdint>
#include <cstring>

namespace {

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
