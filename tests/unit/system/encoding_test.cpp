#include "engine/system/encoding.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Encoding, Windows1252ToUtf8) {
    struct Row { std::string in; std::string out; };
    const Row rows[] = {
        {"plain", "plain"},
        {"\x80", "\xE2\x82\xAC"},          // euro sign
        {"caf\xE9", "caf\xC3\xA9"},        // Latin-1 range
        {"\x93q\x94", "\xE2\x80\x9Cq\xE2\x80\x9D"},
        {"\x81", "\xC2\x81"},              // undefined: kept as its C1 code
        {"\xFF", "\xC3\xBF"},
        {"", ""},
    };
    for (const Row &r : rows) {
        char out[32];
        int n = windows1252_to_utf8(r.in.data(), static_cast<int>(r.in.size()), out, sizeof out);
        EXPECT_EQ(n, static_cast<int>(r.out.size()));
        EXPECT_EQ(std::string(out), r.out);
    }
    // Length -1: up to the terminator.
    char out[8];
    EXPECT_EQ(windows1252_to_utf8("ab\x80", -1, out, sizeof out), 5);
    // A result that does not fit is refused whole, never written past out.
    char small[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(windows1252_to_utf8("a\x80", 2, small, 4), -1);
    EXPECT_EQ(small[0], '\0');
    EXPECT_EQ(windows1252_to_utf8("a\x80", 2, out, 5), 4);
}

}  // namespace
