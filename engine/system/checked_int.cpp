#include "engine/system/checked_int.h"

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
