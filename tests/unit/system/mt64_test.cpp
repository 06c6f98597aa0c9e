// The 64-bit Mersenne Twister against the reference output published with
// the algorithm, its seeding, its state text and the set handlers.
#include "engine/system/mt64.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/interp/execute.h"
#include "engine/interp/tokenizer.h"
#include "tests/unit/interp/output_capture.h"

namespace {

class Mt64 : public testing::Test {
protected:
    Mt64State saved{};
    std::string line;
    void SetUp() override { saved = mt64_state; }
    void TearDown() override { mt64_state = saved; }
    int seed(const std::string &args) {
        line = args;
        tok_init(&cmd_tok, line.c_str());
        return mt64_set_seed();
    }
    int rngstate(const std::string &args) {
        line = args;
        tok_init(&cmd_tok, line.c_str());
        return mt64_set_rngstate();
    }
    static std::string text() {
        static char buf[MT64_STATE_SIZE];
        return mt64_state_text(buf);
    }
};

// The published initialisation by an array (init_genrand64 followed by two
// mixing passes), written out here so that the generator's own recurrence
// and tempering are checked against the published outputs.
void init_by_array64(const uint64_t *key, int len) {
    uint64_t *mt = mt64_state.words;
    mt[0] = 19650218ULL;
    for (int i = 1; i < 312; ++i) mt[i] = 6364136223846793005ULL * (mt[i - 1] ^ (mt[i - 1] >> 62)) + i;
    int i = 1, j = 0;
    for (int k = 312 > len ? 312 : len; k; --k) {
        mt[i] = (mt[i] ^ ((mt[i - 1] ^ (mt[i - 1] >> 62)) * 3935559000370003845ULL)) + key[j] + j;
        ++i;
        ++j;
        if (i >= 312) {
            mt[0] = mt[311];
            i = 1;
        }
        if (j >= len) j = 0;
    }
    for (int k = 311; k; --k) {
        mt[i] = (mt[i] ^ ((mt[i - 1] ^ (mt[i - 1] >> 62)) * 2862933555777941757ULL)) - i;
        ++i;
        if (i >= 312) {
            mt[0] = mt[311];
            i = 1;
        }
    }
    mt[0] = 1ULL << 63;
    mt64_state.index = 312;
}

TEST_F(Mt64, ReferenceOutputOfTheStandardInitialisation) {
    const uint64_t key[] = {0x12345, 0x23456, 0x34567, 0x45678};
    init_by_array64(key, 4);
    const uint64_t expected[] = {7266447313870364031ULL, 4946485549665804864ULL, 16945909448695747420ULL,
                                 16394063075524226720ULL, 4873882236456199058ULL};
    for (uint64_t e : expected) EXPECT_EQ(mt64_next64(), e);
    // Across the block boundary: 312 draws regenerate once more.
    for (int i = 5; i < 320; ++i) mt64_next64();
    EXPECT_EQ(mt64_state.index, 8);
}

TEST_F(Mt64, SeedingFollowsThePublishedRecurrence) {
    mt64_seed(-5);
    EXPECT_EQ(mt64_state.words[0], 5u);
    EXPECT_EQ(mt64_state.words[1], 6364136223846793005ULL * 5u + 1u);
    EXPECT_EQ(mt64_state.index, 312);
    EXPECT_EQ(mt64_state.version, 1);
    const uint64_t first = mt64_next64();
    mt64_seed(5);
    EXPECT_EQ(mt64_next64(), first);
    mt64_seed(INT32_MIN);
    EXPECT_EQ(mt64_state.words[0], 0xFFFFFFFF80000000ULL);
    mt64_seed(0);
    EXPECT_EQ(mt64_state.words[0], 0u);
}

TEST_F(Mt64, UnseededGeneratorSeedsItselfWith123456789) {
    mt64_state.index = MT64_INDEX_UNSEEDED;
    const double u = mt64_uniform();
    mt64_seed(123456789);
    EXPECT_EQ(mt64_uniform(), u);
}

TEST_F(Mt64, UniformIsTheTop52BitsCentred) {
    mt64_seed(99);
    const uint64_t x = mt64_next64();
    mt64_seed(99);
    EXPECT_EQ(mt64_uniform(), (static_cast<double>(x >> 12) + 0.5) / 4503599627370496.0);
}

TEST_F(Mt64, StateTextLayoutAndRoundTrip) {
    ASSERT_EQ(seed("123"), 0);
    std::string t = text();
    ASSERT_EQ(t.size(), 5011u);
    EXPECT_EQ(t.substr(0, 3), "XAA");
    EXPECT_EQ(t.substr(3, 16), "000000000000007b");
    EXPECT_EQ(t.substr(4995, 4), "0001");
    EXPECT_EQ(t.substr(4999, 8), "00000138");
    uint32_t h = 0;
    for (int i = 0; i < 5007; ++i) h = static_cast<unsigned char>(t[i]) + 31u * h;
    char check[5];
    std::snprintf(check, sizeof check, "%04x", h % 20009u);
    EXPECT_EQ(t.substr(5007), check);
    EXPECT_EQ(rng_check_value(t.c_str(), 5007), static_cast<int>(h % 20009u));

    // Mid-block: c(rngstate) given back reproduces the following draws.
    for (int i = 0; i < 400; ++i) mt64_next64();
    t = text();
    uint64_t next[3];
    for (uint64_t &v : next) v = mt64_next64();
    mt64_seed(1);
    ASSERT_EQ(rngstate(t), 0);
    for (uint64_t v : next) EXPECT_EQ(mt64_next64(), v);
    ASSERT_EQ(seed(t), 0);
    EXPECT_EQ(mt64_next64(), next[0]);
}

TEST_F(Mt64, InvalidStatesChangeNothing) {
    mt64_seed(77);
    for (int i = 0; i < 10; ++i) mt64_next64();
    const std::string good = text();
    std::string digit = good;
    digit[100] = digit[100] == '0' ? '1' : '0';
    std::string upper = good;
    upper[200] = upper[200] >= 'a' ? 'A' : 'F';
    if (upper[200] == good[200]) upper[200] = 'B';
    const std::string shorter = good.substr(0, 5010);
    // An index beyond the block with a matching check value.
    std::string index = good.substr(0, 4999) + "00000200";
    uint32_t h = 0;
    for (unsigned char c : index) h = c + 31u * h;
    char check[5];
    std::snprintf(check, sizeof check, "%04x", h % 20009u);
    index += check;
    const Mt64State before = mt64_state;
    for (const std::string &bad : {digit, upper, shorter, index}) {
        EXPECT_EQ(mt64_state_parse(bad.c_str()), 1);
        EXPECT_EQ(rngstate(bad), 198);
        EXPECT_EQ(seed(bad), 198);
    }
    EXPECT_EQ(rngstate(good + " more"), 198);
    EXPECT_EQ(rngstate(""), 198);
    EXPECT_EQ(seed("1.5e10"), 198);
    EXPECT_EQ(seed("abc"), 198);
    EXPECT_EQ(seed(""), 198);
    EXPECT_EQ(mt64_state.index, before.index);
    EXPECT_EQ(std::memcmp(before.words, mt64_state.words, sizeof before.words), 0);
}

TEST(RngHex, FieldReaderIsMostSignificantFirst) {
    uint32_t v32 = 0;
    hex_field_read(&v32, "0a0b0c0d", 4);
    EXPECT_EQ(v32, 0x0a0b0c0du);
    uint16_t v16 = 0;
    hex_field_read(&v16, "ffee", 2);
    EXPECT_EQ(v16, 0xffeeu);
    uint64_t v64 = 0;
    hex_field_read(&v64, "0123456789abcdef", 8);
    EXPECT_EQ(v64, 0x0123456789abcdefULL);
}

}  // namespace

namespace {

using output_capture::Capture;

TEST_F(Mt64, MessagesOfTheSetHandlers) {
    mt64_seed(3);
    const std::string good = text();
    std::string bad = good;
    bad[10] = bad[10] == '0' ? '1' : '0';
    const struct { std::string args; bool state; std::string shown; } rows[] = {
        {bad, true, ("'" + bad.substr(0, 19) + "..." + bad.substr(5008) + "' is an invalid mt64 state")},
        {"XAA12", false, "'XAA12' is an invalid mt64 state"},
        {good + " more", true, "'more' found where nothing expected"},
        {"", true, "nothing found where mt64 state expected"},
        {"1.5e10", false, "'1.5e10' found where integer < 2^31 expected"},
    };
    for (const auto &row : rows) {
        Capture cap;
        EXPECT_EQ(row.state ? rngstate(row.args) : seed(row.args), 198);
        // One wrapped paragraph: the line as the user sees it.
        EXPECT_EQ(cap.text(), row.shown);
    }
}

}  // namespace
