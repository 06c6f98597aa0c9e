#include "engine/system/utf8.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

int L(const std::string &s) { return static_cast<int>(s.size()); }

// Characters, display columns and well-formed characters of byte texts.
TEST(Utf8, CountsAndWidths) {
    struct Row { std::string text; int chars, width, valid, invalid; };
    const Row rows[] = {
        {"", 0, 0, 0, 0},
        {"abc", 3, 3, 3, 0},
        {"\xE4\xB8\xAD", 1, 2, 1, 0},             // U+4E2D
        {"\xE2\xB9\xBF", 1, 1, 1, 0},             // U+2E7F
        {"\xE2\xBA\x80", 1, 2, 1, 0},             // U+2E80
        {"\xEF\xBF\xBD", 1, 1, 1, 0},             // U+FFFD
        {"\xF0\x9F\x98\x80", 1, 2, 1, 0},         // emoji
        {"\xC3\xA9t\xC3\xA9", 3, 3, 3, 0},        // été
        {"\xE2\x82" "A", 2, 2, 1, 1},             // ill-formed E2 82, then A
        {"\xC0\x80", 1, 1, 0, 1},                 // overlong NUL
        {"\xED\xA0\x80", 1, 1, 0, 1},             // surrogate
        {"\xF4\x90\x80\x80", 1, 1, 0, 1},         // above U+10FFFF
        {"\xF8\x88\x80\x80\x80" "a", 2, 2, 1, 1}, // five-byte form
        {"\x80\x80", 2, 2, 0, 2},                 // stray continuation bytes
        {"\xFF" "a\xFE", 3, 3, 1, 2},
        {"\xE4\xB8", 1, 1, 0, 1},                 // cut at the end
        {"\xEF\xBF\xBE", 1, 2, 1, 0},             // noncharacter U+FFFE
        {std::string("a\0b", 3), 3, 3, 3, 0},
    };
    for (const Row &r : rows) {
        int invalid = -5;
        EXPECT_EQ(utf8_char_count(r.text.data(), L(r.text)), r.chars) << r.text;
        EXPECT_EQ(utf8_display_width(r.text.data(), L(r.text)), r.width) << r.text;
        EXPECT_EQ(utf8_count_valid(r.text.data(), L(r.text), &invalid), r.valid) << r.text;
        EXPECT_EQ(invalid, r.invalid) << r.text;
    }
    EXPECT_EQ(utf8_display_width(nullptr, 3), 0);
    EXPECT_EQ(utf8_char_count(nullptr, 3), -1);
    EXPECT_EQ(utf8_char_count("a\xE4\xB8\xAD", -1), 2);  // up to the NUL
    EXPECT_EQ(utf8_display_width_nul2("a\0b", 3, 1), 4);
    EXPECT_EQ(utf8_display_width_nul2("a\0b", 3, 0), 3);
}

TEST(Utf8, IsAscii) {
    EXPECT_EQ(utf8_is_ascii("plain text", -1), 1);
    EXPECT_EQ(utf8_is_ascii("caf\xC3\xA9", -1), 0);
    EXPECT_EQ(utf8_is_ascii("caf\xC3\xA9", 3), 1);
    EXPECT_EQ(utf8_is_ascii(nullptr, -1), -1);
}

TEST(Utf8, CharacterOffsets) {
    const std::string t = "a\xE4\xB8\xAD" "b\xE2\x82" "c";  // a, U+4E2D, b, ill E2 82, c
    struct Row { int n, off; };
    const Row rows[] = {{0, 0}, {1, 1}, {2, 4}, {3, 5}, {4, 7}, {5, 8}, {9, 8}, {-1, -1}};
    for (const Row &r : rows) EXPECT_EQ(utf8_char_offset(t.data(), L(t), r.n), r.off) << r.n;

    struct Pos { int pos, start, last; };
    const Pos pos[] = {{0, 0, 0}, {1, 1, 3}, {2, 1, 3}, {3, 1, 3}, {4, 4, 4},
                       {5, 5, 5}, {6, 5, 5}, {7, 7, 7}, {8, -1, -1}, {-1, -1, -1}};
    for (const Pos &p : pos) {
        EXPECT_EQ(utf8_char_start(t.data(), p.pos, L(t)), p.start) << p.pos;
        EXPECT_EQ(utf8_char_last_byte(t.data(), p.pos, L(t)), p.last) << p.pos;
    }
    EXPECT_EQ(utf8_char_end_at_or_before(t.data(), 2, L(t)), 0);
    EXPECT_EQ(utf8_char_end_at_or_before(t.data(), 3, L(t)), 3);
    EXPECT_EQ(utf8_char_end_at_or_before(t.data(), 5, L(t)), 5);
    EXPECT_EQ(utf8_char_end_at_or_before(t.data(), 20, L(t)), L(t) - 1);
    EXPECT_EQ(utf8_char_end_at_or_before("\xE4\xB8\xAD", 1, 3), -1);
    // A continuation byte far from any first byte stands alone.
    const std::string run = "\xC3\x80\x80\x80\x80\x80\x80\x80";
    EXPECT_EQ(utf8_char_start(run.data(), 1, L(run)), 0);
    EXPECT_EQ(utf8_char_start(run.data(), 2, L(run)), 2);
    EXPECT_EQ(utf8_char_start(run.data(), 7, L(run)), 7);
}

TEST(Utf8, ColumnOffsets) {
    const std::string t = "ab\xE4\xB8\xAD";  // 4 columns, 5 bytes
    struct Row { int ncols, offset, reach_start, reach_end, tail; };
    const Row rows[] = {
        {1, 1, 0, 0, 5}, {2, 2, 1, 1, 2}, {3, 2, 2, 4, 1}, {4, 5, 2, 4, 0},
        {9, 5, 5, 5, 0}, {0, -1, -1, -1, -1}, {-3, -1, -1, -1, -1},
    };
    for (const Row &r : rows) {
        EXPECT_EQ(utf8_column_offset(t.data(), L(t), r.ncols), r.offset) << r.ncols;
        EXPECT_EQ(utf8_column_offset_ex(t.data(), L(t), r.ncols, 0), r.offset) << r.ncols;
        EXPECT_EQ(utf8_column_reach_start(t.data(), L(t), r.ncols, 0), r.reach_start) << r.ncols;
        EXPECT_EQ(utf8_column_reach_end(t.data(), L(t), r.ncols, 0), r.reach_end) << r.ncols;
        EXPECT_EQ(utf8_tail_offset(t.data(), L(t), r.ncols, 0), r.tail) << r.ncols;
    }
    EXPECT_EQ(utf8_column_offset_nul2(t.data(), L(t), 0, 0), 0);
    EXPECT_EQ(utf8_column_offset_nul2("a\0b", 3, 2, 1), 1);
    EXPECT_EQ(utf8_chars_for_columns("ab\xE4\xB8\xAD", 3), 3);
    EXPECT_EQ(utf8_chars_for_columns("ab\xE4\xB8\xAD", 2), 2);
    EXPECT_EQ(utf8_chars_for_columns("ab", 3), -1);
    EXPECT_EQ(utf8_chars_for_columns("", 1), -1);
    EXPECT_EQ(utf8_chars_for_columns("ab", 0), -1);
}

TEST(Utf8, FirstAndLastCharacters) {
    int cp = 0, n = 0;
    EXPECT_EQ(utf8_decode_first("\xE4\xB8\xAD" "x", -1, &cp, &n), 0);
    EXPECT_EQ(cp, 0x4E2D);
    EXPECT_EQ(n, 3);
    EXPECT_EQ(utf8_decode_first("\xC0\x80", 2, &cp, &n), -1);
    EXPECT_EQ(cp, -1);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(utf8_decode_first(nullptr, 2, &cp, &n), -1);
    EXPECT_EQ(n, 0);

    int invalid = 0;
    EXPECT_EQ(utf8_first_char_len("\xC0\x80z", -1, &invalid), 2);
    EXPECT_EQ(invalid, 1);
    EXPECT_EQ(utf8_first_char_len("", 0, &invalid), 0);
    EXPECT_EQ(utf8_first_char_len(nullptr, 0, &invalid), -1);

    int w = 0;
    EXPECT_EQ(utf8_first_char_info("\xF0\x9F\x98\x80", -1, &n, &w), 0);
    EXPECT_EQ(n, 4);
    EXPECT_EQ(w, 2);
    EXPECT_EQ(utf8_first_char_info("", 0, &n, &w), -1);
    EXPECT_EQ(n, -1);

    struct Last { std::string text; int cp, nbytes; };
    const Last last[] = {
        {"ab", 'b', 1},
        {"a\xE4\xB8\xAD", 0x4E2D, 3},
        {"a\xE4\xB8", -1, 2},        // cut sequence at the end
        {"a\xED\xA0\x80", -1, 3},    // surrogate
        {"a\xC3", -1, 1},            // first byte at the end
        {"a\x80\x80", -1, 1},        // stray continuation byte
    };
    for (const Last &l : last) {
        EXPECT_EQ(utf8_decode_last(l.text.data(), L(l.text), &cp, &n), 0) << l.text;
        EXPECT_EQ(cp, l.cp) << l.text;
        EXPECT_EQ(n, l.nbytes) << l.text;
    }
    EXPECT_EQ(utf8_decode_last("", 0, &cp, &n), -1);
    EXPECT_EQ(n, 0);

    const std::string t = "a\xE4\xB8\xAD\xFF";
    EXPECT_EQ(utf8_char_at(t.data(), L(t), 0), 'a');
    EXPECT_EQ(utf8_char_at(t.data(), L(t), 1), 0x4E2D);
    EXPECT_EQ(utf8_char_at(t.data(), L(t), 2), 0xFFFD);
    EXPECT_EQ(utf8_char_at(t.data(), L(t), 3), -1);  // n = count, last ill formed
    EXPECT_EQ(utf8_char_at("ab", 2, 2), 'b');
    EXPECT_EQ(utf8_char_at("ab", 2, 3), -1);
    EXPECT_EQ(utf8_char_at("", 0, 0), -1);
}

TEST(Utf8, LetterAndDigitClasses) {
    struct Row { const char *text; int letter, digit; };
    const Row rows[] = {
        {"a", 1, 0}, {"Z", 1, 0}, {"\xC3\xA9", 1, 0}, {"\xE4\xB8\xAD", 1, 0},
        {"7", 0, 1}, {"\xD9\xA3", 0, 1},  // ARABIC-INDIC DIGIT THREE
        {"_", 0, 0}, {" ", 0, 0}, {"\xE2\x85\xA0", 0, 0},  // ROMAN NUMERAL ONE (Nl)
        {"\xC0\x80", -1, -1},
    };
    for (const Row &r : rows) {
        EXPECT_EQ(utf8_first_is_letter(r.text, -1), r.letter) << r.text;
        EXPECT_EQ(utf8_first_is_digit(r.text, -1), r.digit) << r.text;
    }
    EXPECT_EQ(utf8_first_is_letter("a", 0), 0);
    EXPECT_EQ(utf8_first_is_letter(nullptr, 1), -1);
    EXPECT_TRUE(unicode_char_class(0x4E2D, UCC_ALPHA));
    EXPECT_FALSE(unicode_char_class(0x4E2D, UCC_DIGIT));
    EXPECT_TRUE(unicode_char_class('5', UCC_ALNUM));
    EXPECT_FALSE(unicode_char_class('-', UCC_ALNUM));
    EXPECT_FALSE(unicode_char_class(-1, UCC_ALNUM));
}

TEST(Utf8, EncodeCodePoint) {
    struct Row { int cp; const char *bytes; };
    const Row rows[] = {{'A', "A"}, {0xE9, "\xC3\xA9"}, {0x4E2D, "\xE4\xB8\xAD"},
                        {0x1F600, "\xF0\x9F\x98\x80"}};
    for (const Row &r : rows) {
        char buf[8] = {};
        EXPECT_EQ(utf8_encode_cp(r.cp, buf, 4), 0);
        EXPECT_STREQ(buf, r.bytes);
    }
    char buf[8] = {};
    EXPECT_EQ(utf8_encode_cp(0xD800, buf, 4), -1);
    EXPECT_EQ(utf8_encode_cp(0x110000, buf, 4), -1);
    EXPECT_EQ(utf8_encode_cp(0x4E2D, buf, 2), -1);
}

TEST(Utf8, TrimAndPad) {
    EXPECT_EQ(utf8_rtrim_len("ab \t\xE3\x80\x80", -1), 2);  // ideographic space
    EXPECT_EQ(utf8_rtrim_len("ab\xFF ", -1), 3);  // stops at the ill-formed byte
    EXPECT_EQ(utf8_rtrim_len("", 0), 0);
    EXPECT_EQ(utf8_rtrim_len(nullptr, 0), -1);
    EXPECT_EQ(utf8_ltrim_offset(" \t\xC2\xA0x", -1), 4);
    EXPECT_EQ(utf8_ltrim_offset("   ", -1), 3);

    char dst[16];
    EXPECT_EQ(utf8_pad("\xE4\xB8\xAD", -1, 4, dst, sizeof dst, 1), 0);
    EXPECT_STREQ(dst, "  \xE4\xB8\xAD");
    EXPECT_EQ(utf8_pad("ab", -1, 4, dst, sizeof dst, 0), 0);
    EXPECT_STREQ(dst, "ab  ");
    EXPECT_EQ(utf8_pad("abcdef", -1, 3, dst, sizeof dst, 0), 0);
    EXPECT_STREQ(dst, "abcdef");
    EXPECT_EQ(utf8_pad("ab", -1, 4, dst, 4, 0), -1);  // 4 bytes and the NUL
    EXPECT_EQ(utf8_pad("ab", -1, 4, dst, 5, 0), 0);
    EXPECT_EQ(utf8_pad("abcd", -1, 2, dst, 4, 0), -1);
}

TEST(Utf8, Abbreviate) {
    char dst[64];
    EXPECT_EQ(utf8_abbreviate("abcdefghijklmnopqrst", -1, dst, sizeof dst, 9, '~'), 0);
    EXPECT_STREQ(dst, "abcd~qrst");
    EXPECT_EQ(utf8_abbreviate("short", -1, dst, sizeof dst, 9, '~'), 0);
    EXPECT_STREQ(dst, "short");
    EXPECT_EQ(utf8_abbreviate("short", -1, dst, sizeof dst, 4, '~'), -1);
    // A small destination: head, separator and a tail cut to whole characters.
    EXPECT_EQ(utf8_abbreviate("abcdefghijklmnopqrst", -1, dst, 8, 9, '~'), 0);
    EXPECT_STREQ(dst, "abcd~qr");
    // The head alone does not fit.
    EXPECT_EQ(utf8_abbreviate("\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD", -1,
                              dst, 6, 8, '~'), 0);
    EXPECT_STREQ(dst, "\xE4\xB8\xAD~");
}

TEST(Utf8, CopyChars) {
    char dst[8];
    utf8_copy_chars(dst, sizeof dst, "a\xE4\xB8\xAD" "bc", 2);
    EXPECT_STREQ(dst, "a\xE4\xB8\xAD");
    utf8_copy_chars(dst, sizeof dst, "abc", 0);
    EXPECT_STREQ(dst, "");
    utf8_copy_chars(dst, sizeof dst, "abc", -1);
    EXPECT_STREQ(dst, "abc");
    utf8_copy_chars(dst, 4, "ab\xE4\xB8\xAD", -1);  // the ideograph does not fit
    EXPECT_STREQ(dst, "ab");
}

TEST(Utf8, Escapes) {
    char dst[32];
    int next, width, kind;
    EXPECT_EQ(utf8_escape_char("\t", 0, -1, dst, sizeof dst, &next, &width, &kind), 0);
    EXPECT_STREQ(dst, "\\u9");
    EXPECT_EQ(kind, 1);
    EXPECT_EQ(width, 3);
    EXPECT_EQ(utf8_escape_char("\xFF", 0, -1, dst, sizeof dst, &next, &width, &kind), 0);
    EXPECT_STREQ(dst, "\\xff");
    EXPECT_EQ(kind, 2);
    EXPECT_EQ(width, 4);
    EXPECT_EQ(utf8_escape_char("x\xE4\xB8\xAD", 1, -1, dst, sizeof dst, &next, &width, &kind), 0);
    EXPECT_STREQ(dst, "\xE4\xB8\xAD");
    EXPECT_EQ(kind, 0);
    EXPECT_EQ(width, 2);
    EXPECT_EQ(next, 4);
    EXPECT_EQ(utf8_escape_char("\xC0\x80", 0, -1, dst, 4, &next, &width, &kind), 8);
    EXPECT_EQ(utf8_escape_char("a", 1, -1, dst, sizeof dst, &next, &width, &kind), -1);
    EXPECT_EQ(kind, -1);

    dst[0] = '\0';
    EXPECT_EQ(utf8_escape_text("a\tb", -1, dst, sizeof dst, 80), 0);
    EXPECT_STREQ(dst, "a\\u9b");
    dst[0] = '\0';
    EXPECT_EQ(utf8_escape_text("a\tb", -1, dst, sizeof dst, 3), 0);
    EXPECT_STREQ(dst, "a");
    dst[0] = '\0';
    EXPECT_EQ(utf8_escape_text("a\tb", -1, dst, 4, 80), 0);
    EXPECT_STREQ(dst, "a");
    EXPECT_EQ(utf8_escaped_width("a\t\xFF", -1), 8);

    EXPECT_EQ(utf8_to_hex_escapes("A", -1, 1, dst, sizeof dst, 1), 0);
    EXPECT_STREQ(dst, "\\u0041");
    EXPECT_EQ(utf8_to_hex_escapes("a\xF0\x9F\x98\x80\xFF", -1, 2, dst, sizeof dst, 5), 0);
    EXPECT_STREQ(dst, "\\U0001f600\\ufffd");
    EXPECT_EQ(utf8_to_hex_escapes("abc", -1, 4, dst, sizeof dst, 1), -1);
    EXPECT_EQ(utf8_to_hex_escapes("abc", -1, 1, dst, 30, 3), -1);  // 3 x 10 reaches dstsize
    EXPECT_EQ(utf8_to_hex_escapes("abc", -1, 1, dst, sizeof dst, 0), 0);
    EXPECT_STREQ(dst, "");
}

}  // namespace

namespace {

// On random byte texts, stepping back from any byte must land where the
// forward walk put the start of that byte's character, and the counts must
// agree with the forward walk.
TEST(Utf8, BackwardStepsAgreeWithForwardWalk) {
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0xFF;
    };
    // Bytes biased towards first and continuation bytes, where faults hide.
    const unsigned char pool[] = {0x41, 0x80, 0x8F, 0xBF, 0xC0, 0xC2, 0xDF, 0xE0, 0xE2, 0xED,
                                  0xEF, 0xF0, 0xF4, 0xF5, 0xF8, 0xFC, 0xFE, 0xFF, 0xA0, 0x90};
    for (int round = 0; round < 3000; round++) {
        int len = static_cast<int>(next() % 12) + 1;
        std::string t;
        for (int i = 0; i < len; i++) t += static_cast<char>(pool[next() % sizeof pool]);
        std::vector<int> start_of_byte(static_cast<size_t>(len));
        int chars = 0;
        for (int off = 0; off < len; chars++) {
            int invalid = 0;
            int n = utf8_first_char_len(t.data() + off, len - off, &invalid);
            ASSERT_GT(n, 0);
            for (int j = off; j < off + n; j++) start_of_byte[static_cast<size_t>(j)] = off;
            EXPECT_EQ(utf8_char_offset(t.data(), len, chars), off);
            off += n;
        }
        EXPECT_EQ(utf8_char_count(t.data(), len), chars);
        for (int pos = 0; pos < len; pos++)
            EXPECT_EQ(utf8_char_start(t.data(), pos, len), start_of_byte[static_cast<size_t>(pos)])
                << "round " << round << " pos " << pos;
        int cp, nbytes;
        ASSERT_EQ(utf8_decode_last(t.data(), len, &cp, &nbytes), 0);
        EXPECT_GE(nbytes, 1);
        if (cp >= 0) {
            EXPECT_EQ(start_of_byte[static_cast<size_t>(len - 1)], len - nbytes);
        }
    }
}

}  // namespace
