#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/system/pref_cmd.h"

TEST(PrefScramble, RoundTripsAndVaries) {
    const char *texts[] = {"", "p", "proxy password", "1234567890123456789012345678901234567"
                                                      "890123456789012345678901234567890123456789"};
    for (const char *text : texts) {
        char a[PREF_SCRAMBLE_OUT_SIZE], b[PREF_SCRAMBLE_OUT_SIZE], plain[PREF_SCRAMBLE_OUT_SIZE];
        ASSERT_EQ(pref_encrypt(a, text), 0) << text;
        ASSERT_EQ(pref_encrypt(b, text), 0);
        EXPECT_EQ(std::strlen(a), 2 * (std::strlen(text) + 6));
        EXPECT_STRNE(a, b) << "two scramblings of one text must differ";
        ASSERT_EQ(pref_decrypt(plain, a), 0);
        EXPECT_STREQ(plain, text);
        ASSERT_EQ(pref_decrypt(plain, b), 0);
        EXPECT_STREQ(plain, text);
    }
}

TEST(PrefScramble, RefusesWhatItDidNotProduce) {
    char out[PREF_SCRAMBLE_OUT_SIZE];
    EXPECT_EQ(pref_encrypt(out, std::string(80, 'x').c_str()), 1);
    char good[PREF_SCRAMBLE_OUT_SIZE];
    ASSERT_EQ(pref_encrypt(good, "abc"), 0);
    std::string upper = good;
    for (char &c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::string flipped = good;
    flipped.back() = flipped.back() == '0' ? '1' : '0';
    const std::string bad[] = {upper, flipped, std::string(good) + "0", "abcd", "0011zz",
                               std::string(174, 'a')};
    for (const std::string &h : bad) {
        std::strcpy(out, "junk");
        EXPECT_EQ(pref_decrypt(out, h.c_str()), 1) << h;
        EXPECT_STREQ(out, "");
    }
}
