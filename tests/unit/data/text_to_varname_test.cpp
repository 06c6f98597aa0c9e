// Headings turned into variable names, as spreadsheet readers call it: the
// result must be a valid name or be reported as not one, never longer than
// a name may be, and never a broken UTF-8 character.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/data/insheet_cmd.h"

namespace {

struct Case {
    const char *heading;
    bool keep_case;
    const char *name;
    int valid;
};

constexpr Case CASES[] = {
    {"First Name", false, "firstname", 1},
    {"First Name", true, "FirstName", 1},
    {"2019 sales ($)", false, "sales", 1},
    {"123", false, "", 0},
    {"a-b.c", false, "abc", 1},
    {"_x_", false, "_x_", 1},
    {"", false, "", 0},
    {"Größe", false, "Größe", 1},
    {"  9 Ärger", false, "Ärger", 1},
    {"abcdefghijklmnopqrstuvwxyzabcdefghij", false, "abcdefghijklmnopqrstuvwxyzabcdef", 1},
};

TEST(TextToVarname, HeadingsBecomeNames)
{
    for (const Case &c : CASES) {
        char buf[128];
        std::strcpy(buf, c.heading);
        const int valid = text_to_varname(buf, c.keep_case);
        EXPECT_STREQ(buf, c.name) << c.heading;
        EXPECT_EQ(valid, c.valid) << c.heading;
    }
}

TEST(TextToVarname, LongUtf8HeadingIsCutOnACharacter)
{
    std::string h;
    for (int i = 0; i < 40; ++i) h += "é";
    char buf[128];
    std::strcpy(buf, h.c_str());
    text_to_varname(buf, false);
    // 32 characters of two bytes each, nothing half kept.
    EXPECT_EQ(std::strlen(buf), 64u);
}

}  // namespace
