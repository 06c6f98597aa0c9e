// The KISS32 generator against its algorithm worked by hand, its seeding,
// its state text and the set seed / set rngstate handlers.
#include "engine/expr/rng_kiss32.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/expr/opcodes.h"
#include "engine/expr/rng_functions.h"
#include "engine/interp/execute.h"
#include "engine/interp/tokenizer.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/set_cmd.h"
#include "engine/system/settings.h"
#include "tests/unit/interp/output_capture.h"

namespace {

constexpr uint32_t X0 = 123456789u, Y0 = 521288629u, Z0 = 362436069u, W0 = 2262615u;

// The first draw from the initial state, step by step (all mod 2^32).
constexpr uint32_t X1 = 69069u * X0 + 1234567u;
constexpr uint32_t Y1a = Y0 ^ (Y0 << 13);
constexpr uint32_t Y1b = Y1a ^ (Y1a >> 17);
constexpr uint32_t Y1 = Y1b ^ (Y1b << 5);
constexpr uint32_t Z1 = 65184u * (Z0 & 65535u) + (Z0 >> 16);
constexpr uint32_t W1 = 63663u * (W0 & 65535u) + (W0 >> 16);
constexpr uint32_t FIRST = X1 + Y1 + Z1 + (W1 << 16);
static_assert(FIRST == 588342137u, "the published first draw");

class Kiss32 : public testing::Test {
protected:
    Kiss32State saved_state{};
    int16_t saved_variant = 0;
    int32_t saved_rng = 0;
    int16_t saved_version = 0;
    std::string line;
    void SetUp() override {
        static const int started = cmd_parse_startup();
        ASSERT_EQ(started, 0);
        saved_state = kiss32_state;
        saved_variant = kiss32_variant;
        saved_rng = rng_setting;
        saved_version = version_in_force;
    }
    void TearDown() override {
        kiss32_state = saved_state;
        kiss32_variant = saved_variant;
        rng_setting = saved_rng;
        version_in_force = saved_version;
    }
    int set(const char *args) {
        line = args;
        tok_init(&cmd_tok, line.c_str());
        parse_record_reset_specs(&cmd_parse);
        return set_cmd(0);
    }
    int seed(const char *args) {
        line = args;
        tok_init(&cmd_tok, line.c_str());
        return set_seed_kiss32();
    }
    int rngstate(const char *args) {
        line = args;
        tok_init(&cmd_tok, line.c_str());
        return set_rngstate_kiss32();
    }
    static std::string text() {
        char buf[KISS32_STATE_SIZE];
        return kiss32_state_text(buf);
    }
    static bool same(const Kiss32State &a, const Kiss32State &b) {
        return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
    }
};

TEST_F(Kiss32, SetSeedGivesTheInitialStreamAndState) {
    ASSERT_EQ(set("rng kiss32"), 0);
    kiss32_state = {1, 2, 3, 4};
    ASSERT_EQ(seed("123456789"), 0);
    EXPECT_EQ(text(), "X075bcd151f123bb5159a55e50022865700053e56");
    EXPECT_EQ(kiss32_state.x, X0);
    EXPECT_EQ(kiss32_state.y, Y0);
    // Three runiform() draws: raw output / 2^32.
    const double expected[] = {588342137.0 / 4294967296.0, 2762611733.0 / 4294967296.0,
                               2395740038.0 / 4294967296.0};
    for (double e : expected) EXPECT_EQ(rng_expr_value(EXOP_UNIFORM, nullptr), e);
    EXPECT_NEAR(expected[0], 0.1369840784, 1e-10);
    EXPECT_NEAR(expected[1], 0.6432206680, 1e-10);
    EXPECT_NEAR(expected[2], 0.5578016951, 1e-10);
    // The state after one draw holds the hand-worked words.
    ASSERT_EQ(seed("-123456789"), 0);
    EXPECT_EQ(kiss32_next32(), FIRST);
    EXPECT_TRUE(same(kiss32_state, {X1, Y1, Z1, W1}));
}

TEST_F(Kiss32, OtherSeedsWarmUpAHundredDraws) {
    // Reference: start from x = 1 and discard 100 draws by hand.
    Kiss32State r = {1u, Y0, Z0, W0};
    auto step = [&r] {
        r.x = 69069u * r.x + 1234567u;
        r.y ^= r.y << 13;
        r.y ^= r.y >> 17;
        r.y ^= r.y << 5;
        r.z = 65184u * (r.z & 65535u) + (r.z >> 16);
        r.w = 63663u * (r.w & 65535u) + (r.w >> 16);
        return r.x + r.y + r.z + (r.w << 16);
    };
    for (int i = 0; i < 100; ++i) step();
    kiss32_seed(1);
    EXPECT_TRUE(same(kiss32_state, r));
    EXPECT_EQ(text().substr(0, 33), "Xc136bd85c43f462544a474abacbdd93d");
    EXPECT_EQ(kiss32_next32(), step());
    kiss32_seed(-1);
    EXPECT_TRUE(same(kiss32_state, {0xc136bd85u, 0xc43f4625u, 0x44a474abu, 0xacbdd93du}));
    // The code follows the version in force.
    version_in_force = 1200;
    kiss32_seed(7);
    EXPECT_EQ(kiss32_variant, 3);
    EXPECT_EQ(text().substr(33, 4), "0003");
}

TEST_F(Kiss32, VersionCodes) {
    const struct { int version, code, back; } rows[] = {
        {600, 1, 1110}, {1110, 1, 1110}, {1120, 2, 1120}, {1200, 3, 1200}, {1201, 4, 1210},
        {1399, 4, 1210}, {1400, 5, 1400}, {1420, 5, 1400}, {1115, 5, 1400},
    };
    for (const auto &row : rows) {
        EXPECT_EQ(kiss32_code_of_version(row.version), row.code) << row.version;
        EXPECT_EQ(kiss32_version_of_code(row.code), row.back) << row.code;
    }
}

TEST_F(Kiss32, StateTextRoundTrips) {
    for (int s : {1, 42, -99999, 2147483647}) {
        version_in_force = s == 42 ? 1300 : 1420;
        kiss32_seed(s);
        const Kiss32State before = kiss32_state;
        const int16_t code = kiss32_variant;
        const std::string t = text();
        ASSERT_EQ(t.size(), 41u);
        const uint32_t next = kiss32_next32();
        kiss32_state = {0, 0, 0, 0};
        kiss32_variant = 1;
        ASSERT_EQ(rngstate(t.c_str()), 0) << t;
        EXPECT_TRUE(same(kiss32_state, before));
        EXPECT_EQ(kiss32_variant, code);
        EXPECT_EQ(kiss32_next32(), next);
    }
}

TEST_F(Kiss32, InvalidStateTextsChangeNothing) {
    kiss32_seed(5);
    const std::string good = text();
    std::string bad_check = good;
    bad_check[40] = bad_check[40] == '0' ? '1' : '0';
    std::string upper = good;
    for (char &c : upper)
        if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
    // Code 9 with a check value that matches it.
    std::string code9 = good.substr(0, 33) + "0009";
    uint32_t h = 0;
    for (unsigned char c : code9) h = c + 31u * h;
    char check[5];
    std::snprintf(check, sizeof check, "%04x", h % 20009u);
    code9 += check;
    const std::string bad[] = {bad_check, upper, "X123", good.substr(0, 40), "Y" + good.substr(1), code9};
    const Kiss32State before = kiss32_state;
    for (const std::string &b : bad) {
        EXPECT_EQ(kiss32_state_parse(b.c_str()), 1) << b;
        EXPECT_TRUE(same(kiss32_state, before));
    }
    EXPECT_EQ(rngstate(bad_check.c_str()), 198);
    EXPECT_EQ(seed(bad_check.c_str()), 198);
    EXPECT_TRUE(same(kiss32_state, before));
    // A state followed by anything, or nothing at all, is refused.
    EXPECT_EQ(rngstate((good + " extra").c_str()), 198);
    EXPECT_EQ(rngstate(""), 198);
    EXPECT_EQ(seed("abc"), 198);
    EXPECT_EQ(seed("2147483648"), 198);
    EXPECT_EQ(seed(std::string(300, '1').c_str()), 198);
    EXPECT_TRUE(same(kiss32_state, before));
    // 2147483647.4 rounds to a valid seed.
    EXPECT_EQ(seed("2147483647.4"), 0);
}

TEST_F(Kiss32, OldFormSetsCodeOneAndZeroDrawsReturn) {
    // A 37-character text: the words and the check of the first 33.
    kiss32_seed(123456789);
    const std::string body = text().substr(0, 33);
    uint32_t h = 0;
    for (unsigned char c : body) h = c + 31u * h;
    char check[5];
    std::snprintf(check, sizeof check, "%04x", h % 20009u);
    kiss32_variant = 5;
    ASSERT_EQ(kiss32_state_parse((body + check).c_str()), 0);
    EXPECT_EQ(kiss32_variant, 1);

    // A state whose next raw output is 0: choose x so that the sum wraps.
    Kiss32State s = {0, 0x12345678u, 0x9abcdef0u, 0x0fedcba9u};
    Kiss32State n = s;
    n.y ^= n.y << 13;
    n.y ^= n.y >> 17;
    n.y ^= n.y << 5;
    n.z = 65184u * (n.z & 65535u) + (n.z >> 16);
    n.w = 63663u * (n.w & 65535u) + (n.w >> 16);
    const uint32_t want_x1 = 0u - (n.y + n.z + (n.w << 16));
    uint32_t inv = 69069u;  // Newton's iteration for the inverse mod 2^32
    for (int i = 0; i < 5; ++i) inv *= 2u - 69069u * inv;
    s.x = (want_x1 - 1234567u) * inv;
    kiss32_state = s;
    kiss32_variant = 4;
    EXPECT_EQ(kiss32_uniform(), 0.0);
    kiss32_state = s;
    kiss32_variant = 5;
    const double u = kiss32_uniform();
    EXPECT_GT(u, 0.0);
    kiss32_state = s;
    kiss32_next32();
    EXPECT_EQ(u, kiss32_next32() / 4294967296.0);
}

TEST_F(Kiss32, MessagesOfTheSetHandlers) {
    const std::string bad = "X075bcd151f123bb5159a55e50022865700053e57";
    const struct { std::string args; bool state; std::string shown; } rows[] = {
        {bad, true, "'" + bad + "' is an invalid kiss32 state"},
        {bad, false, "'" + bad + "' is an invalid kiss32 state"},
        {"", true, "nothing found where kiss32 state expected"},
        {"12 more", false, "'more' found where nothing expected"},
        {"abc", false, "'abc' found where integer < 2^31 expected"},
    };
    for (const auto &row : rows) {
        output_capture::Capture cap;
        EXPECT_EQ(row.state ? rngstate(row.args.c_str()) : seed(row.args.c_str()), 198);
        // One wrapped paragraph: the line as the user sees it.
        EXPECT_EQ(cap.text(), row.shown);
    }
}

}  // namespace
