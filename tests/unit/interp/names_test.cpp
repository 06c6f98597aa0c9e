#include "engine/interp/names.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "engine/data/dsa_store.h"
#include "engine/syntax/parse_record.h"
#include "tests/unit/interp/output_capture.h"

using output_capture::Capture;

namespace {

std::string repeat(const std::string &s, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

struct NameCase {
    std::string name;
    int check;        // name_check
    int nospace;      // name_check_nospace
    int ascii;        // name_check_ascii
    const char *shown;  // what noisy name_check shows
};

TEST(Names, NameRules)
{
    const NameCase cases[] = {
        {"x", 0, 0, 0, ""},
        {"_", 0, 0, 0, ""},
        {"_1", 0, 0, 0, ""},
        {"élan", 0, 0, 198, ""},
        {"Δx", 0, 0, 198, ""},
        {repeat("a", 32), 0, 0, 0, ""},
        {repeat("a", 33), 198, 198, 198, ""},
        {repeat("é", 32), 0, 0, 198, ""},
        {repeat("é", 33), 198, 198, 198, ""},
        {"a b", 0, 198, 0, ""},
        {"1a", 198, 198, 198, "1a invalid name"},
        {"a.b", 198, 198, 198, "a.b invalid name"},
        {"a-b", 198, 198, 198, "a-b invalid name"},
        {"a$", 198, 198, 198, "a$ invalid name"},
        {" a", 198, 198, 198, " a invalid name"},
        {"", 198, 198, 198, "nothing found where name expected"},
    };
    for (const NameCase &c : cases) {
        const char *n = c.name.c_str();
        EXPECT_EQ(name_check(n, false), c.check) << n;
        EXPECT_EQ(name_check_nospace(n, false), c.nospace) << n;
        EXPECT_EQ(name_check_ascii(n, false), c.ascii) << n;
        Capture cap;
        EXPECT_EQ(name_check(n, true), c.check) << n;
        if (c.check == 198 && *c.shown) {
            EXPECT_EQ(cap.text(), c.shown) << n;
        }
        if (c.check == 0) {
            EXPECT_EQ(cap.text(), "") << n;
        }
    }
    // Every forbidden character fails wherever it stands.
    EXPECT_EQ(std::string(name_forbidden_chars), "\\!@#$%^&*()-+=[]{}:;,'\"~<>?/|.");
    for (const char *p = name_forbidden_chars; *p; ++p) {
        std::string name = std::string("a") + *p + "b";
        EXPECT_EQ(name_check(name.c_str(), false), 198) << name;
    }
}

TEST(Names, SilentChecksPrintNothing)
{
    Capture cap;
    name_check("1a", false);
    name_check_nospace("a b", false);
    name_check_ascii("", false);
    reserved_word_test("if");
    cls_ident_check(true, "new", false);
    double v;
    level_parse(&v, "abc", false);
    EXPECT_EQ(cap.text(), "");
}

TEST(Names, LocalMacroKeys)
{
    struct KeyCase {
        std::string name;
        int rc;
        const char *key;
        std::string shown;
    };
    const KeyCase cases[] = {
        {"1", 0, "_1", ""},
        {"x", 0, "_x", ""},
        {repeat("k", 31), 0, nullptr, ""},
        {repeat("k", 32), 198, nullptr, "local macro name " + repeat("k", 32) + " too long"},
        {"", 198, nullptr, "nothing found where local macro name expected"},
        {"a.b", 198, nullptr, "_a.b invalid name"},
    };
    for (const KeyCase &c : cases) {
        Capture cap;
        char key[LOCAL_KEY_SIZE];
        EXPECT_EQ(local_macro_key(key, c.name.c_str()), c.rc) << c.name;
        if (c.key) {
            EXPECT_STREQ(key, c.key);
        }
        EXPECT_EQ(cap.text(), c.shown) << c.name;
        EXPECT_EQ(local_macro_key(nullptr, c.name.c_str()), c.rc) << c.name;
    }
    // Invalid UTF-8 counts one character per unit but must still fit the key.
    Capture cap;
    std::string junk(200, '\x80');
    EXPECT_EQ(local_macro_key(nullptr, junk.c_str()), 198);
}

TEST(Names, TextFitsChars)
{
    EXPECT_TRUE(text_fits_chars("abc", 3));
    EXPECT_FALSE(text_fits_chars("abcd", 3));
    EXPECT_TRUE(text_fits_chars("ééé", 3));
    EXPECT_TRUE(text_fits_chars("", 0));
}

TEST(Names, ReservedWords)
{
    struct ReservedCase {
        const char *name;
        int test;   // reserved_word_test / reserved_word_check
        int names;  // reserved_name_check
    };
    const ReservedCase cases[] = {
        {"with", 198, 0}, {"using", 198, 0}, {"if", 198, 0},    {"in", 198, 0},
        {"%", 198, 0},    {"=", 198, 0},     {",", 198, 0},     {"_pred", 198, 198},
        {"_b", 198, 198}, {"_n", 198, 198},  {"_N", 198, 198},  {"float", 198, 198},
        {"double", 198, 198}, {"int", 198, 198}, {"long", 198, 198},
        {"_uniform", 198, 198}, {"_coef", 198, 198}, {"_rc", 198, 198},
        {"_pi", 198, 198}, {"byte", 198, 198}, {"strL", 198, 198},
        {"Byte", 0, 0},   {"strl", 0, 0},    {"IF", 0, 0},      {"x", 0, 0},
    };
    for (const ReservedCase &c : cases) {
        Capture cap;
        EXPECT_EQ(reserved_word_test(c.name), c.test) << c.name;
        EXPECT_EQ(cap.text(), "");
        EXPECT_EQ(reserved_name_check(c.name), c.names) << c.name;
        EXPECT_EQ(cap.text(), c.names ? std::string(c.name) + " invalid name (reserved word)" : "");
        cap.clear();
        EXPECT_EQ(reserved_word_check(c.name), c.test) << c.name;
        EXPECT_EQ(cap.text(), c.test ? std::string(c.name) + " invalid name (reserved word)" : "");
    }
}

TEST(Names, ClassIdentifiers)
{
    for (const char *id : {"Arrdropall", "Arrdropel", "Arrpop", "Arrpush", "Declare", "Global",
                           "Local", "Super", "_cls", "array", "arrnels", "arrindexof",
                           "classmv", "classname", "copy", "double", "dynamicmv", "exit",
                           "instancemv", "isa", "isofclass", "objkey", "objtype", "ref",
                           "ref_n", "string", "superclass", "uname"}) {
        EXPECT_EQ(cls_ident_check(false, id, false), 198) << id;
        EXPECT_EQ(cls_ident_check(true, id, false), 198) << id;
    }
    EXPECT_EQ(cls_ident_check(false, "Array", false), 0);
    EXPECT_EQ(cls_ident_check(false, "new", false), 0);
    Capture cap;
    EXPECT_EQ(cls_ident_check(true, "new", true), 198);
    EXPECT_EQ(cap.text(), "new invalid member variable identifier");
    cap.clear();
    EXPECT_EQ(cls_ident_check(false, "isa", true), 198);
    EXPECT_EQ(cap.text(), "isa invalid object identifier");
}

TEST(Names, ConfidenceLevels)
{
    struct LevelCase {
        const char *text;
        int rc;
        double value;
        const char *shown;  // level_parse, noisy
    };
    const LevelCase cases[] = {
        {"95", 0, 95, ""},
        {"99.9", 0, 99.9, ""},
        {"99.99", 0, 99.99, ""},
        {"10.", 0, 10, ""},
        {"10", 0, 10, ""},
        {"+095", 0, 95, ""},
        {"  90.5  ", 0, 90.5, ""},
        {"000050.25", 0, 50.25, ""},
        {"99.999", 198, 0, "level() must be between 10 and 99.99 inclusive"},
        {"100", 198, 0, "level() must be between 10 and 99.99 inclusive"},
        {"9.5", 198, 0, "level() must be between 10 and 99.99 inclusive"},
        {"-95", 198, 0, "level() must be between 10 and 99.99 inclusive"},
        {"50.125", 198, 0, "level() can have at most two digits after the decimal point"},
        {"abc", 198, 0, "abc found where number expected"},
        {"9 5", 198, 0, "9 5 found where number expected"},
        {"1e2", 198, 0, "1e2 found where number expected"},
        {"95.5.", 198, 0, "95.5. found where number expected"},
    };
    for (const LevelCase &c : cases) {
        double v = -1;
        EXPECT_EQ(level_parse(&v, c.text, false), c.rc) << c.text;
        if (c.rc == 0) {
            EXPECT_EQ(v, c.value) << c.text;
        }
        Capture cap;
        EXPECT_EQ(level_parse(&v, c.text, true), c.rc) << c.text;
        EXPECT_EQ(cap.text(), c.shown) << c.text;
    }
    // The exact nearest double of two-decimal levels.
    double v;
    ASSERT_EQ(level_parse(&v, "99.99", false), 0);
    EXPECT_EQ(v, 99.99);

    Capture cap;
    EXPECT_EQ(clevel_parse(&v, "99.999", true), 198);
    EXPECT_EQ(cap.text(), "clevel() must be between 10 and 99.99 inclusive");

    std::string long_text(LEVEL_TEXT_MAX + 1, '9');
    cap.clear();
    EXPECT_EQ(level_parse(&v, long_text.c_str(), true), 198);
    EXPECT_EQ(cap.text(), "level too long");
    cap.clear();
    EXPECT_EQ(clevel_parse(&v, long_text.c_str(), true), 198);
    EXPECT_EQ(cap.text(), "clevel too long");
    // Leading blanks do not count toward the length.
    std::string padded = std::string(200, ' ') + "95";
    EXPECT_EQ(level_parse(&v, padded.c_str(), false), 0);
}

TEST(Names, SortOrderMaintenance)
{
    DsaStore store{};
    int16_t srt[6] = {3, 1, 2, 0, 0, 0};
    store.srt = srt;
    store.srt_alloc = 6;
    DsaStore *saved = dsa_current;
    dsa_current = &store;

    EXPECT_EQ(sortorder_pos(3), 0);
    EXPECT_EQ(sortorder_pos(2), 2);
    EXPECT_EQ(sortorder_pos(5), -1);
    sortorder_cut(7);   // out of range: nothing
    sortorder_cut(-1);
    EXPECT_EQ(sortorder_pos(2), 2);
    sortorder_cut(2);
    EXPECT_EQ(sortorder_pos(2), -1);
    EXPECT_EQ(sortorder_pos(1), 1);

    srt[2] = 2;
    ParseRecord pr{};
    int32_t vars[2] = {2, 1};
    pr.vl_vr = vars;
    pr.nvars = 2;
    sortorder_drop_vars(&pr);   // variable 1 sits earliest, at position 1
    EXPECT_EQ(srt[0], 3);
    EXPECT_EQ(srt[1], 0);

    dsa_current = nullptr;
    EXPECT_EQ(sortorder_pos(3), -1);
    sortorder_cut(0);
    dsa_current = saved;
}

TEST(Names, NumberTextKinds)
{
    struct KindCase {
        const char *text;
        int kind;
        int dpos;
    };
    const KindCase cases[] = {
        {"1", 0, -1},          {"-1.5", 0, -1},       {"+.5", 0, -1},
        {"1.", 0, -1},         {"  12e-3", 0, -1},    {"1E+7", 0, -1},
        {"1d3", 0, 1},         {" -1.5D3", 0, 5},     {".", 2, -1},
        {"", 2, -1},           {"1e", 2, -1},         {"1.5 ", 2, -1},
        {"1.5x", 2, -1},       {"e5", 2, -1},         {"--1", 2, -1},
        {"+1.0000000000000X+000", 1, -1},
        {"-1.8000000000000X+001", 1, -1},
        {"1.8x-1", 1, -1},     {"1.fX+3ff", 1, -1},   {"1.8X+400", 2, -1},
        {"1.8X+0000", 2, -1},  {"1.X+0", 2, -1},      {"1.8X0", 2, -1},
        {"1.00000000000000X+0", 2, -1},
        {"0.0000000000000X-3ff", 1, -1},
        {"-0.0x-3FF", 1, -1},  {"0.0X+3ff", 2, -1},   {"0.X-3ff", 2, -1},
        {"1.8X+1 ", 2, -1},
    };
    for (const KindCase &c : cases) {
        int dpos = 99;
        EXPECT_EQ(number_text_kind(c.text, &dpos), c.kind) << c.text;
        EXPECT_EQ(dpos, c.dpos) << c.text;
    }
    EXPECT_EQ(number_text_kind("5", nullptr), 0);
}

TEST(Names, HexadecimalForm)
{
    struct HexCase {
        const char *text;
        double value;
    };
    const HexCase cases[] = {
        {"+1.0000000000000X+000", 1.0},
        {"-1.8000000000000X+001", -3.0},
        {"1.8X+1", 3.0},
        {"1.0X-1", 0.5},
        {"1.921fb54442d18X+001", 3.141592653589793},
        {"1.fffffffffffffX+3fe", 0x1.fffffffffffffp+1022},
    };
    for (const HexCase &c : cases) {
        double v = 0;
        hexnum_to_double(&v, c.text);
        EXPECT_EQ(v, c.value) << c.text;
    }
    double z = 1;
    hexnum_to_double(&z, "-0.0000000000000X-3ff");
    EXPECT_EQ(z, 0.0);
    EXPECT_TRUE(std::signbit(z));
}

TEST(Names, IntegerTexts)
{
    struct IntCase {
        const char *text;
        int kind;
    };
    const IntCase cases[] = {
        {"12", 0}, {"  -3", 0}, {"+0", 0}, {"12a", 1}, {"12 ", 1}, {"1.0", 1},
        {"", 2},   {"+", 2},    {"a1", 2}, {"- 1", 2}, {" ", 2},
    };
    for (const IntCase &c : cases)
        EXPECT_EQ(check_int_text(c.text), c.kind) << c.text;
}

}  // namespace
