// The random-number functions of expressions: the generator choice, uniform
// draws on a range, uniform integers, and the sort tie-break generator
// behind __sys_rndobs.
#include "engine/expr/rng_functions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/expr/opcodes.h"
#include "engine/expr/rng_kiss32.h"
#include "engine/system/mt64.h"
#include "engine/system/numeric_limits.h"
#include "engine/system/settings.h"

namespace {

class RngFunctions : public testing::Test {
protected:
    Kiss32State k{};
    int16_t code = 0;
    Mt64State m{};
    int32_t rng = 0;
    int16_t uv = 0, v = 0;
    void SetUp() override {
        k = kiss32_state;
        code = kiss32_variant;
        m = mt64_state;
        rng = rng_setting;
        uv = userversion;
        v = version_in_force;
        kiss32_seed(2024);
        mt64_seed(2024);
    }
    void TearDown() override {
        kiss32_state = k;
        kiss32_variant = code;
        mt64_state = m;
        rng_setting = rng;
        userversion = uv;
        version_in_force = v;
    }
    static bool dot(double x) { return x == system_missing; }
};

TEST_F(RngFunctions, SettingAndVersionChooseTheGenerator) {
    const struct { int32_t setting; int16_t uversion; bool mt; } rows[] = {
        {RNG_DEFAULT, 1300, false}, {RNG_DEFAULT, 1420, true}, {RNG_KISS32, 1420, false},
        {RNG_MT64, 1300, true},
    };
    for (const auto &row : rows) {
        rng_setting = row.setting;
        userversion = row.uversion;
        const Kiss32State ks = kiss32_state;
        const Mt64State ms = mt64_state;
        const double expect = row.mt ? mt64_uniform() : kiss32_uniform();
        kiss32_state = ks;
        mt64_state = ms;
        EXPECT_EQ(rng_expr_value(EXOP_UNIFORM, nullptr), expect) << row.setting << " " << row.uversion;
        // The named forms ignore the setting.
        kiss32_state = ks;
        const double k1 = kiss32_uniform();
        kiss32_state = ks;
        EXPECT_EQ(rng_expr_value(EXOP_RUNIFORM_KISS32_0, nullptr), k1);
        kiss32_state = ks;
        EXPECT_EQ(rng_expr_value(98, nullptr), k1);
        mt64_state = ms;
        const double m1 = mt64_uniform();
        mt64_state = ms;
        EXPECT_EQ(rng_expr_value(EXOP_RUNIFORM_MT64_0, nullptr), m1);
    }
    // Before version 3.2 the plain draw is the old generator's.
    rng_setting = RNG_MT64;
    userversion = 310;
    EXPECT_EQ(rng_choose_mt64(0), true);
    const Mt64State ms = mt64_state;
    rng_expr_value(EXOP_UNIFORM, nullptr);
    EXPECT_EQ(std::memcmp(ms.words, mt64_state.words, sizeof ms.words), 0);
    EXPECT_EQ(ms.index, mt64_state.index);
}

TEST_F(RngFunctions, RuniformOnARange) {
    const double a = -3, b = 7;
    const Kiss32State ks = kiss32_state;
    const double u = kiss32_uniform();
    kiss32_state = ks;
    const double args[] = {a, b};
    const long double la = a, lb = b, lu = u;
    EXPECT_EQ(rng_expr_value(EXOP_RUNIFORM_KISS32_2, args), static_cast<double>((la + lb * lu) - la * lu));
    for (int gen : {0, 1, 2}) {
        for (int i = 0; i < 2000; ++i) {
            const double x = rng_runiform(a, b, gen);
            ASSERT_GT(x, a);
            ASSERT_LT(x, b);
        }
        // A huge range keeps its results finite and inside.
        const double big = rng_runiform(-maxdouble(), maxdouble(), gen);
        EXPECT_TRUE(std::isfinite(big));
    }
    const double bad[][2] = {{1, 1}, {2, 1}, {system_missing, 1}, {0, system_missing}, {0, 1e-20},
                             {NAN, 1}, {0, INFINITY}};
    for (const auto &ab : bad) EXPECT_TRUE(dot(rng_runiform(ab[0], ab[1], 1))) << ab[0] << " " << ab[1];
}

TEST_F(RngFunctions, RuniformintDrawsWholeStepsAndRejects) {
    int seen[7] = {};
    for (int i = 0; i < 3000; ++i) {
        const double x = rng_runiformint(1, 6, 2);
        ASSERT_EQ(x, std::floor(x));
        ASSERT_GE(x, 1);
        ASSERT_LE(x, 6);
        ++seen[static_cast<int>(x)];
    }
    for (int j = 1; j <= 6; ++j) EXPECT_GT(seen[j], 300) << j;

    // No draw when the floors agree.
    const Kiss32State ks = kiss32_state;
    const Mt64State ms = mt64_state;
    EXPECT_EQ(rng_runiformint(3, 3, 1), 3);
    EXPECT_EQ(rng_runiformint(3.7, 3.9, 2), 3);
    EXPECT_EQ(std::memcmp(&ks, &kiss32_state, sizeof ks), 0);
    EXPECT_EQ(ms.index, mt64_state.index);

    // MT64: the top 3 bits of one word for 0..7 (no rejection possible).
    mt64_state = ms;
    const uint64_t w = mt64_next64();
    mt64_state = ms;
    EXPECT_EQ(rng_runiformint(0, 7, 2), static_cast<double>(w >> 61));

    // KISS32: six raw words make the 64-bit word.
    kiss32_state = ks;
    uint32_t u[6];
    for (uint32_t &x : u) x = kiss32_next32();
    const uint64_t hi = (u[0] & 0xFFFFFFFCu) + (u[1] > 0x80000000u ? 2u : 0u) + (u[2] > 0x80000000u ? 1u : 0u);
    const uint64_t lo = (u[3] & 0xFFFFFFFCu) + (u[4] > 0x80000000u ? 2u : 0u) + (u[5] > 0x80000000u ? 1u : 0u);
    const uint64_t kw = (hi << 32) + lo;
    kiss32_state = ks;
    const double args[] = {10, 25};  // n = 16, p = 4
    EXPECT_EQ(rng_expr_value(EXOP_FN_runiformint_kiss32, args), 10 + static_cast<double>(kw >> 60));

    const double two53 = 9007199254740992.0;
    const double bad[][2] = {{-two53 - 2, 0}, {0, two53 * 2}, {5, 4}, {system_missing, 1}, {NAN, 2}};
    for (const auto &ab : bad) EXPECT_TRUE(dot(rng_runiformint(ab[0], ab[1], 0))) << ab[0] << " " << ab[1];
    // Non-whole bounds: a plus whole steps, at most b.
    for (int i = 0; i < 50; ++i) {
        const double x = rng_runiformint(1.5, 3.2, 1);
        EXPECT_TRUE(x == 1.5 || x == 2.5) << x;
    }
}

TEST_F(RngFunctions, InternalFunctions) {
    const double args[][2] = {{5, 3}, {0, 10}, {1, 2147483621.0}, {system_missing, 2}};
    for (const auto &a : args) EXPECT_TRUE(dot(rng_expr_value(EXOP_FN___sys_rndobs, a)));
    const double same[] = {7, 7};
    EXPECT_EQ(rng_expr_value(EXOP_FN___sys_rndobs, same), 7);
    const double any[] = {1, 2};
    EXPECT_TRUE(dot(rng_expr_value(EXOP_FN___sys_kiss64, any)));
    EXPECT_EQ(rng_expr_arity(EXOP_UNIFORM), 0);
    EXPECT_EQ(rng_expr_arity(98), 0);
    EXPECT_EQ(rng_expr_arity(EXOP_RUNIFORM_MT64_2), 2);
    EXPECT_EQ(rng_expr_arity(EXOP_RNORMAL_0), 0);
    EXPECT_EQ(rng_expr_arity(EXOP_FN_rhypergeometric_mt64), 3);
    EXPECT_EQ(rng_expr_arity(EXOP_ADD), -1);
}

}  // namespace
