// Character names of {c name}, their plain conversion and graph text widths.
#include <gtest/gtest.h>

#include <string>

#include "engine/output/char_names.h"

namespace {

TEST(TaglCharNames, Codes)
{
    struct Case {
        const char *name;
        int code;
    } cases[] = {
        {"A'g", 192}, {"e:", 235},  {"y:", 255},  {"O/", 216}, {"C=", 128}, {"ss", 223},
        {"$|", 36},   {"'g", 96},   {"TLC", 43},  {"-", 45},   {"RT", 124}, {"0x41", 65},
        {"0x4a", 74}, {"65", 65},   {"255", 255}, {"0", 0},    {"256", 0},  {"0x4", 0},
        {"0x414", 0}, {"e", 0},     {"-(", 0},    {"", 0},     {"Y'", 221}, {"y'", 253},
    };
    for (const Case &c : cases) EXPECT_EQ(c_name_code(c.name), c.code) << c.name;
}

TEST(TaglCharNames, PlainConversion)
{
    struct Case {
        const char *in;
        const char *out;
    } cases[] = {
        {"{c A'g}", "\xc3\x80"},
        {"x{c C=}y", "x\xe2\x82\xac" "y"},
        {"{c 0x41}{c 65}", "AA"},
        {"{c   e'  }", "\xc3\xa9"},
        {"{c abcdefghijkl}", "{c abcdefghijkl}"},
        {"{c TLC}{c |}", "+|"},
        {"{c -(}", "{c -(}"},
        {"{c 0}{c 256}{c 0x4}{c 0x414}", "{c 0}{c 256}{c 0x4}{c 0x414}"},
        {"{c e'", "{c e'"},
        {"{c {c e'}}", "{c \xc3\xa9}"},
    };
    for (const Case &c : cases) {
        char out[C_TEXT_OUT_MIN];
        char *end = c_directives_to_text(out, c.in);
        EXPECT_STREQ(out, c.out) << c.in;
        EXPECT_EQ(*end, '\0');
    }
    // The output stops one byte short of its minimum size.
    std::string many;
    for (int i = 0; i < 3000; i++) many += "{c C=}";
    char out[C_TEXT_OUT_MIN];
    char *end = c_directives_to_text(out, many.c_str());
    EXPECT_LE(end - out, C_TEXT_OUT_MIN - 1);
    EXPECT_EQ((end - out) % 3, 0);  // whole euro signs only
}

TEST(TaglCharNames, WidthEstimate)
{
    EXPECT_EQ(text_width_estimate("iW"), 118);
    EXPECT_EQ(text_width_estimate(""), 0);
    EXPECT_EQ(text_width_estimate(" 0AMWaimw"), 29 + 54 + 65 + 80 + 95 + 53 + 23 + 80 + 71);
    EXPECT_EQ(text_width_estimate("\xc3\x80\xc3\x8d"), 65 + 30);  // accented A and I
    EXPECT_EQ(text_width_estimate("\xe4\xb8\xad"), 106);          // U+4E2D
    EXPECT_EQ(text_width_estimate("\xce\xb1"), 77);               // U+03B1
    EXPECT_EQ(text_width_estimate("\xff"), 66);                   // cannot be decoded
    EXPECT_EQ(tagl_text_graph_width("{c A'g}"), 65);
    EXPECT_EQ(tagl_text_length("iW"), 118);
}

}  // namespace
