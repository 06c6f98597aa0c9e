#include "engine/expr/rng_functions.h"

#include <cmath>
#include <cstdint>

#include "engine/expr/math_kernels.h"
#include "engine/expr/opcodes.h"
#include "engine/expr/rng_kiss32.h"
#include "engine/expr/rng_variates.h"
#include "engine/system/mt64.h"
#include "engine/system/numeric_limits.h"
#include "engine/system/settings.h"

namespace {

// From this user version on, the default generator is the Mersenne Twister.
constexpr int kMt64Version = 1400;
// Below this version the old congruential generator draws.
constexpr int kOldGeneratorVersion = 320;
// Opcode of the unnamed KISS32 draw (no function name compiles to it).
constexpr int kOpKiss32Unnamed = 98;
constexpr double kTwo53 = 9007199254740992.0;

double dot() { return system_missing; }

bool bad_bound(double x) { return !std::isfinite(x) || x >= system_missing; }

uint64_t kiss32_word64() {
    // Six raw words make one: the two lowest bits of each half come from
    // the top bits of two further words.
    uint32_t u[6];
    for (uint32_t &v : u) v = kiss32_next32();
    auto half = [](uint32_t a, uint32_t b, uint32_t c) {
        return static_cast<uint64_t>(a & ~3u) + (b > 0x80000000u ? 2u : 0u) + (c > 0x80000000u ? 1u : 0u);
    };
    return (half(u[0], u[1], u[2]) << 32) + half(u[3], u[4], u[5]);
}

}  // namespace

bool rng_choose_mt64(int gen) {
    if (gen == RNG_USE_KISS32) return false;
    if (gen == RNG_USE_MT64) return true;
    if (rng_setting == RNG_KISS32) return false;
    if (rng_setting == RNG_MT64) return true;
    return userversion >= kMt64Version;
}

double uniform0_draw() { return lcg_uniform(); }

double rng_uniform01(int gen) {
    if (gen == RNG_BY_SETTING && (version_in_force < kOldGeneratorVersion || userversion < kOldGeneratorVersion))
        return uniform0_draw();
    return rng_choose_mt64(gen) ? mt64_uniform() : kiss32_uniform();
}

double rng_runiform(double a, double b, int gen) {
    if (bad_bound(a) || bad_bound(b)) return dot();
    if (a < mindouble() || a > maxdouble() || b < mindouble() || b > maxdouble()) return dot();
    if (a > b) return dot();
    if (b - a < 2 * epsdouble()) return dot();
    const double u = rng_choose_mt64(gen) ? mt64_uniform() : kiss32_uniform();
    // Formed in extended precision and rounded once, so that the result
    // stays inside (a,b) even when b u and a u are huge.
    const long double la = a, lb = b, lu = u;
    return static_cast<double>((la + lb * lu) - la * lu);
}

double rng_runiformint(double a, double b, int gen) {
    if (bad_bound(a) || bad_bound(b)) return dot();
    const double fa = std::floor(a), fb = std::floor(b);
    if (fb < fa || fa < -kTwo53 || fb > kTwo53) return dot();
    const int64_t la = static_cast<int64_t>(fa), lb = static_cast<int64_t>(fb);
    if (la == lb) return fa;
    const double n = static_cast<double>(lb - la + 1);
    int p = 1;
    while (std::ldexp(1.0, p) < n) ++p;
    const bool mt = rng_choose_mt64(gen);
    for (;;) {
        const uint64_t w = mt ? mt64_next64() : kiss32_word64();
        const uint64_t r = w >> (64 - p);
        const double v = a + static_cast<double>(r);
        if (v <= b) return v;
    }
}

double rng_sys_kiss64(double, double) { return dot(); }

int rng_expr_arity(int op) {
    switch (op) {
    case EXOP_UNIFORM: case EXOP_RUNIFORM_KISS32_0: case EXOP_RUNIFORM_MT64_0: case kOpKiss32Unnamed:
        return 0;
    case EXOP_RUNIFORM_2: case EXOP_RUNIFORM_KISS32_2: case EXOP_RUNIFORM_MT64_2:
    case EXOP_FN_runiformint: case EXOP_FN_runiformint_kiss32: case EXOP_FN_runiformint_mt64:
    case EXOP_FN___sys_rndobs: case EXOP_FN___sys_kiss64:
        return 2;
    default:
        return rv_expr_arity(op);
    }
}

bool rng_expr_fill(int op, double *out, int n) {
    // The generator is resolved once: nothing a draw does changes the choice.
    bool mt64;
    switch (op) {
    case EXOP_UNIFORM:
        if (version_in_force < kOldGeneratorVersion || userversion < kOldGeneratorVersion) {
            for (int k = 0; k < n; ++k) out[k] = uniform0_draw();
            return true;
        }
        mt64 = rng_choose_mt64(RNG_BY_SETTING);
        break;
    case EXOP_RUNIFORM_KISS32_0: case kOpKiss32Unnamed: mt64 = false; break;
    case EXOP_RUNIFORM_MT64_0: mt64 = true; break;
    default: return false;
    }
    if (mt64) {
        mt64_uniform_fill(out, static_cast<size_t>(n));
    } else {
        for (int k = 0; k < n; ++k) out[k] = kiss32_uniform();
    }
    return true;
}

double rng_expr_value(int op, const double *args) {
    switch (op) {
    case EXOP_UNIFORM: return rng_uniform01(RNG_BY_SETTING);
    case EXOP_RUNIFORM_KISS32_0: case kOpKiss32Unnamed: return kiss32_uniform();
    case EXOP_RUNIFORM_MT64_0: return mt64_uniform();
    case EXOP_RUNIFORM_2: return rng_runiform(args[0], args[1], RNG_BY_SETTING);
    case EXOP_RUNIFORM_KISS32_2: return rng_runiform(args[0], args[1], RNG_USE_KISS32);
    case EXOP_RUNIFORM_MT64_2: return rng_runiform(args[0], args[1], RNG_USE_MT64);
    case EXOP_FN_runiformint: return rng_runiformint(args[0], args[1], RNG_BY_SETTING);
    case EXOP_FN_runiformint_kiss32: return rng_runiformint(args[0], args[1], RNG_USE_KISS32);
    case EXOP_FN_runiformint_mt64: return rng_runiformint(args[0], args[1], RNG_USE_MT64);
    case EXOP_FN___sys_rndobs: return rng_sys_rndobs(args[0], args[1]);
    case EXOP_FN___sys_kiss64: return rng_sys_kiss64(args[0], args[1]);
    default: return rv_expr_value(op, args);
    }
}
